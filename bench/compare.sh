#!/usr/bin/env bash
# Times the whole program, listing to a file printer and to a pipe, side by side with the
# floor program (bench/floor_copy.cpp: reads the file in 64 KiB blocks, the lister's read
# size, into a page-aligned buffer, looks for each CR with memchr and writes the blocks
# out) and `cat`, each to a file and to a pipe (read by `cat > /dev/null`), with
# `expand -t8 FILE | pr -l66 -w96 > OUT`, and the text printer (--lpt1=text:OUT) beside
# the raw listing, on generated data:
#   TYPICAL.BAS  100 MB of typical BASIC text: lines of 68 bytes on average (CR LF
#                included), one in ten indented with tabs, one in twenty longer than the
#                page width 96
#   NOCR.BAS     200 MB of the same lines ended by LF only (read the unix way, as the
#                first 64 KiB tell)
#   LINE10M.BAS  one line of 10 MB;  LINE1G.BAS  one line of 1 GB
# The commands run one after the other in each round (paired runs), each after a sync (so that
# no data written by the one before is still going to the disk); the script prints
# the medians of their CPU times (user and system, of the command alone, not of the
# pipe's reader) and wall times, the medians of the ratios per round, the program's peak
# memory and the machine's load. Then it measures only the program's peak memory for NOCR.BAS read
# the DOS way (one line of 200 MB) and for an endless source (/dev/zero, stopped after a
# few seconds); and the start-up: a one-line file in a folder of 5,000 files against
# the same in an empty folder, paired, with the folders the program reads (by strace,
# when it is there).
# The program runs in batch mode (no screens, no keys) with page width 96, page length 66
# and page format control on, drive C: the data folder. ROUNDS (default 7) sets the
# rounds; SKIP_1G=1 leaves out LINE1G.BAS; STELVAN=PATH times that program instead of the
# one built here (another build with batch mode, for figures before and after a change).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/compare
program=${STELVAN:-$build/stelvan}
if [ -z "${STELVAN:-}" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSTELVAN_TESTS=OFF >/dev/null
  cmake --build "$build" -j 4 >/dev/null
fi
mkdir -p "$build"
c++ -O2 -o "$build/floor_copy" bench/floor_copy.cpp
data=$build/data
mkdir -p "$data"
exec python3 - "$program" "$data" "${ROUNDS:-7}" "${SKIP_1G:-0}" "$build/floor_copy" <<'PY'
import os, random, shutil, statistics, subprocess, sys, tempfile, time

binary, data, rounds, skip_1g = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4] == "1"
binary = os.path.abspath(binary)
data = os.path.abspath(data)
floor = os.path.abspath(sys.argv[5])

def typical(path, size, line_end):
    """Typical BASIC lines: the same bytes on every run (a fixed seed)."""
    if os.path.exists(path) and os.path.getsize(path) >= size:
        return
    rnd = random.Random(7)
    words = ("PRINT LOCATE IF THEN ELSE END FOR NEXT TO STEP GOSUB RETURN DIM AS INTEGER "
             "STRING CALL SUB FUNCTION Row% Col% A$ B$ I J K = + - * / ; , : ( ) \"Done\" "
             "CHR$(27) LEN(A$) MID$(A$, I, 1) 100 1 0 ' REM WHILE WEND DO LOOP").split()
    out = bytearray()
    with open(path + ".part", "wb") as f:
        written = 0
        while written < size:
            tabs = rnd.randint(1, 2) if rnd.random() < 0.10 else 0
            # One line in twenty is longer than 96; a tab at the start takes 8 columns,
            # so that the other lines still fit the page width.
            n = rnd.randint(100, 200) if rnd.random() < 0.05 else rnd.randint(29, 96 - 7 * tabs)
            line = "\t" * tabs
            while len(line) < n:
                line += rnd.choice(words) + " "
            out += line[:n].encode() + line_end
            if len(out) >= 1 << 20:
                f.write(out)
                written += len(out)
                out = bytearray()
    os.replace(path + ".part", path)

def one_line(path, size):
    if os.path.exists(path) and os.path.getsize(path) >= size:
        return
    chunk = b"PRINT A, B; C + D - E: REM long long line "
    with open(path + ".part", "wb") as f:
        f.write(chunk * (size // len(chunk) + 1) + b"\r\n")
    os.replace(path + ".part", path)

def run(argv, stdin=b"", stdout=None, pipe=False):
    """Wall time and CPU time of one command, which starts with no written data of the
    commands before it still waiting to go to the disk (the system's writing of that back
    would fall into its time, more or less at random). With pipe, its output goes to a
    pipe read by `cat > /dev/null` (whose time is not counted as the command's CPU time)."""
    os.sync()
    start = time.perf_counter()
    reader = None
    if pipe:
        reader = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        stdout = reader.stdin
    p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=stdout or subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    if reader:
        reader.stdin.close()
    p.stdin.write(stdin)
    p.stdin.close()
    _, _, usage = os.wait4(p.pid, 0)
    p.returncode = 0
    if reader:
        reader.wait()
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime

def peak_mib(argv, stdin=b"", seconds=None):
    """Peak memory of one command, from GNU time (which starts it from a small process of
    its own, so that the figure is the command's); stopped after `seconds` when given."""
    report = os.path.join(data, "time.txt")
    p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report, *argv],
                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    p.stdin.write(stdin)
    p.stdin.flush()
    if seconds is not None:
        time.sleep(seconds)  # the input is left open: the program goes on meanwhile
        subprocess.run(["pkill", "-TERM", "-P", str(p.pid)])
    p.stdin.close()
    p.wait()
    with open(report) as f:
        return int(f.read().split()[-1]) / 1024

def fresh(path):
    if os.path.exists(path):
        os.unlink(path)
    return path

def line_ends_option():
    return ["--line-ends=dos"]

# A batch run: the layout given, no screens, no progress line.
layout = ["-q", "--fixed-clock=1992-09-23T10:15:00", "--width=96", "--length=66", "--lpi=6",
          "--page-format=on"]

def lister(name, out, extra=()):
    return [binary, *layout, "--drive=C:" + data, *extra, "-o", out, os.path.join(data, name)]

keys = b""
out = os.path.join(data, "out.prn")
files = [("TYPICAL.BAS", 100 << 20), ("NOCR.BAS", 200 << 20), ("LINE10M.BAS", 10 << 20)]
typical(os.path.join(data, "TYPICAL.BAS"), 100 << 20, b"\r\n")
typical(os.path.join(data, "NOCR.BAS"), 200 << 20, b"\n")
one_line(os.path.join(data, "LINE10M.BAS"), 10 << 20)
if not skip_1g:
    one_line(os.path.join(data, "LINE1G.BAS"), 1 << 30)
    files.append(("LINE1G.BAS", 1 << 30))

with open(os.path.join(data, "TYPICAL.BAS"), "rb") as f:
    lines = f.read().split(b"\r\n")[:-1]
average = sum(map(len, lines)) / len(lines) + 2
tabbed = sum(b"\t" in l for l in lines) / len(lines)
long_ones = sum(len(l.expandtabs(8)) > 96 for l in lines) / len(lines)
print(f"TYPICAL.BAS: {len(lines)} lines of {average:.1f} bytes on average with CR LF,"
      f" {tabbed:.1%} with tabs, {long_ones:.1%} longer than 96")
del lines
one = os.path.join(data, "ONE.BAS")
with open(one, "wb") as f:
    f.write(b"PRINT 1\r\n")
start_up = statistics.median(run(lister("ONE.BAS", fresh(out)), keys)[1] for _ in range(rounds))
load = os.getloadavg()
print(f"{os.uname().machine}, {os.cpu_count()} processors, load {load[0]:.1f} {load[1]:.1f}"
      f" {load[2]:.1f} (1, 5, 15 minutes); {rounds} rounds (3 for LINE1G.BAS);"
      f" a one-line file takes {start_up * 1000:.1f} ms of CPU time")
print("CPU times (user and system) and wall times in seconds, medians; ratios: medians of the"
      " ratios per round")
print(f"{'file':12} {'to':5} {'lister cpu':>10} {'wall':>6} {'floor cpu':>9} {'wall':>6}"
      f" {'cat cpu':>7} {'wall':>6} {'x floor cpu':>11} {'wall':>5} {'x cat cpu':>9} {'wall':>5}")

def ratio(a, b):
    return statistics.median(x / y for x, y in zip(a, b))

extras = []
for name, _ in files:
    path = os.path.join(data, name)
    size = os.path.getsize(path)
    times = {k: [] for k in ("lister", "floor", "cat", "lister|", "floor|", "cat|", "pipe", "text")}
    with_text = name == "TYPICAL.BAS"
    for _ in range(3 if name == "LINE1G.BAS" else rounds):
        times["lister"].append(run(lister(name, fresh(out)), keys))
        times["floor"].append(run([floor, path, fresh(out)]))
        with open(fresh(out), "wb") as o:
            times["cat"].append(run(["cat", path], stdout=o))
        times["lister|"].append(run(lister(name, "-"), keys, pipe=True))
        times["floor|"].append(run([floor, path, "-"], pipe=True))
        times["cat|"].append(run(["cat", path], pipe=True))
        with open(fresh(out), "wb") as o:
            os.sync()
            start = time.perf_counter()
            e = subprocess.Popen(["expand", "-t8", path], stdout=subprocess.PIPE)
            p = subprocess.Popen(["pr", "-l66", "-w96"], stdin=e.stdout, stdout=o)
            e.stdout.close()
            p.wait()
            e.wait()
            times["pipe"].append((time.perf_counter() - start, 0))
        if with_text:
            times["text"].append(run(lister(name, "text:" + fresh(out)), keys))
    peak = peak_mib(lister(name, fresh(out)), keys)
    col = lambda k, i: [t[i] for t in times[k]]
    med = lambda k, i: statistics.median(col(k, i))
    for to, suffix in (("file", ""), ("pipe", "|")):
        l, f, c = "lister" + suffix, "floor" + suffix, "cat" + suffix
        print(f"{name:12} {to:5} {med(l, 1):10.3f} {med(l, 0):6.3f} {med(f, 1):9.3f}"
              f" {med(f, 0):6.3f} {med(c, 1):7.3f} {med(c, 0):6.3f}"
              f" {ratio(col(l, 1), col(f, 1)):10.2f}x {ratio(col(l, 0), col(f, 0)):4.2f}x"
              f" {ratio(col(l, 1), col(c, 1)):8.2f}x {ratio(col(l, 0), col(c, 0)):4.2f}x")
    text = (f", text printer {med('text', 1):.3f} s CPU, {ratio(col('text', 1), col('lister', 1)):.2f}x"
            f" the raw listing's CPU time ({ratio(col('text', 0), col('lister', 0)):.2f}x wall)"
            if with_text else "")
    extras.append(f"  {name}: {size / 2**20:.0f} MiB, peak {peak:.1f} MiB,"
                  f" {(med('lister', 1) - start_up) / size * 1e9:.2f} ns CPU a byte beyond the"
                  f" start-up, expand | pr {med('pipe', 0):.3f} s wall"
                  f" ({ratio(col('pipe', 0), col('lister', 0)):.1f}x the lister){text}")
print("\n".join(extras))
fresh(out)

print("\npeak memory only:")
nocr = os.path.join(data, "NOCR.BAS")
m = peak_mib(lister("NOCR.BAS", fresh(out), line_ends_option()), keys)
print(f"  NOCR.BAS, {os.path.getsize(nocr) / 2**20:.0f} MiB without CR, read the DOS way"
      f" (one line): {m:.1f} MiB")
if not skip_1g:
    m = peak_mib(lister("LINE1G.BAS", fresh(out)), keys)
    print(f"  LINE1G.BAS, one line of 1 GiB: {m:.1f} MiB")
if os.path.exists("/dev/zero"):
    argv = [binary, *layout, "-o", "/dev/null", "/n=c:\\dev\\zero"]
    m = peak_mib(argv, keys, seconds=10)
    print(f"  /dev/zero (a line that never ends), listed for 10 s to /dev/null: {m:.1f} MiB")
fresh(out)

# Start-up: a one-line file given by its host path (so that the program finds its folder
# by reading the folders on the way), in a folder of 5,000 files and in an empty one. The
# folders are made once and left unchanged since; the listing goes to another folder.
startup = os.path.join(data, "startup")
crowded, empty, printed = (os.path.join(startup, d) for d in ("crowded", "empty", "out"))
if not os.path.isdir(crowded):
    shutil.rmtree(startup, ignore_errors=True)
    for d in (crowded, empty, printed):
        os.makedirs(d)
    for i in range(5000):
        open(os.path.join(crowded, f"module_{i:04d}.bas"), "wb").close()
    for d in (crowded, empty):
        with open(os.path.join(d, "prog.bas"), "wb") as f:
            f.write(b"PRINT 1\r\n")
    time.sleep(3)  # the folders are then older than the program's check for changes
def start(folder):
    return [binary, *layout, "-o", os.path.join(printed, "o.prn"), os.path.join(folder, "prog.bas")]

times = {"empty": [], "crowded": []}
for _ in range(max(rounds, 21)):
    times["empty"].append(run(start(empty), keys)[0])
    times["crowded"].append(run(start(crowded), keys)[0])
print(f"\nstart-up, prog.bas by its host path ({max(rounds, 21)} paired rounds):"
      f" in an empty folder {statistics.median(times['empty']) * 1000:.1f} ms, in a folder of"
      f" 5,000 files {statistics.median(times['crowded']) * 1000:.1f} ms:"
      f" {ratio(times['crowded'], times['empty']):.2f}x")
if shutil.which("strace"):
    # The trace goes to a file of its own outside the folders the program reads, so that
    # strace writing it changes none of them just before the run.
    handle, trace = tempfile.mkstemp(prefix="stelvan-strace-", suffix=".txt", dir="/tmp")
    os.close(handle)
    try:
        subprocess.run(["strace", "-f", "-e", "trace=openat", "-o", trace, *start(crowded)],
                       input=keys, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        reads = {}
        with open(trace) as f:
            for line in f:
                if "O_DIRECTORY" in line and '"' in line:
                    folder = line.split('"')[1]
                    reads[folder] = reads.get(folder, 0) + 1
    finally:
        os.unlink(trace)
    print(f"  folders read in one run (strace): {len(reads)}, the most times one was read:"
          f" {max(reads.values(), default=0)}")
    for folder, n in sorted(reads.items()):
        print(f"    {n}x {folder}")
load = os.getloadavg()
print(f"load at the end: {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}")
PY
