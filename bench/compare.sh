#!/usr/bin/env bash
# Times the whole program, listing to a file printer, side by side with
# `expand -t8 FILE | pr -l66 -w96 > OUT` and `cat FILE > OUT`, on generated data:
#   TYPICAL.BAS  100 MB of typical BASIC text: lines of 68 bytes on average (CR LF
#                included), one in ten indented with tabs, one in twenty longer than the
#                page width 96
#   LINE10M.BAS  one line of 10 MB;  LINE1G.BAS  one line of 1 GB
# The three commands run one after the other in each round (paired runs); the script
# prints the medians of their times and of the ratios per round, and the program's peak
# memory. Then it measures only the program's peak memory for a 200 MB file without
# carriage returns read the DOS way, and for an endless source (/dev/zero, stopped after
# a few seconds).
# Settings: page width 96, page length 66, page format control on (written beside the
# program built here). ROUNDS (default 7) sets the rounds; SKIP_1G=1 leaves out LINE1G.BAS.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/compare
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSTELVAN_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 >/dev/null
printf '%s\r\n' 'C:\$morwe.nt$' 'Stelvan Full Lister' 'lpt1:' ' 66' ' 96' ' 6' ' 8' $'\f' \
  'Printer Setup 1' 'Q.T.Morwent' '09-23-1992' '10:15:30' >"$build/\$morwe.nt\$"
data=$build/data
mkdir -p "$data"
exec python3 - "$build/stelvan" "$data" "${ROUNDS:-7}" "${SKIP_1G:-0}" <<'PY'
import os, random, statistics, subprocess, sys, time

binary, data, rounds, skip_1g = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4] == "1"
binary = os.path.abspath(binary)
data = os.path.abspath(data)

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

def run(argv, stdin=b"", stdout=None):
    """Wall time of one command."""
    start = time.perf_counter()
    p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=stdout or subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    p.stdin.write(stdin)
    p.stdin.close()
    p.wait()
    return time.perf_counter() - start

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
    help_text = subprocess.run([binary, "--help"], capture_output=True, text=True).stdout
    return ["--line-ends=dos"] if "--line-ends" in help_text else []

def lister(name, out, extra=()):
    return [binary, "--fixed-clock=1992-09-23T10:15:00", "--drive=C:" + data, "--lpt1=" + out,
            *extra, "/n=c:" + name]

keys = b"n\r\r\r"
out = os.path.join(data, "out.prn")
files = [("TYPICAL.BAS", 100 << 20), ("LINE10M.BAS", 10 << 20)]
typical(os.path.join(data, "TYPICAL.BAS"), 100 << 20, b"\r\n")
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
start_up = statistics.median(run(lister("ONE.BAS", fresh(out)), keys) for _ in range(rounds))
print(f"{os.uname().machine}, {os.cpu_count()} processors; {rounds} rounds (3 for LINE1G.BAS);"
      f" a one-line file takes {start_up * 1000:.1f} ms")
print(f"{'file':12} {'MiB':>6} {'lister s':>9} {'ns/byte':>8} {'peak MiB':>9} {'expand|pr s':>12}"
      f" {'cat s':>7} {'faster than expand|pr':>22} {'times cat':>10}")
print("  (ns/byte: the lister's time beyond that of a one-line file, per byte of the file)")
for name, _ in files:
    path = os.path.join(data, name)
    size = os.path.getsize(path)
    times = {"lister": [], "pipe": [], "cat": []}
    for _ in range(3 if name == "LINE1G.BAS" else rounds):
        times["lister"].append(run(lister(name, fresh(out)), keys))
        with open(fresh(out), "wb") as o:
            start = time.perf_counter()
            e = subprocess.Popen(["expand", "-t8", path], stdout=subprocess.PIPE)
            p = subprocess.Popen(["pr", "-l66", "-w96"], stdin=e.stdout, stdout=o)
            e.stdout.close()
            p.wait()
            e.wait()
            times["pipe"].append(time.perf_counter() - start)
        with open(fresh(out), "wb") as o:
            times["cat"].append(run(["cat", path], stdout=o))
    peak = peak_mib(lister(name, fresh(out)), keys)
    med = {k: statistics.median(v) for k, v in times.items()}
    speedup = statistics.median(p / l for p, l in zip(times["pipe"], times["lister"]))
    vs_cat = statistics.median(l / c for l, c in zip(times["lister"], times["cat"]))
    print(f"{name:12} {size / 2**20:6.0f} {med['lister']:9.3f}"
          f" {(med['lister'] - start_up) / size * 1e9:8.2f}"
          f" {peak:9.1f} {med['pipe']:12.3f} {med['cat']:7.3f} {speedup:21.1f}x"
          f" {vs_cat:9.2f}x")
fresh(out)

print("\npeak memory only:")
nocr = os.path.join(data, "NOCR.BAS")
typical(nocr, 200 << 20, b"\n")
m = peak_mib(lister("NOCR.BAS", fresh(out), line_ends_option()), keys)
print(f"  NOCR.BAS, {os.path.getsize(nocr) / 2**20:.0f} MiB without CR, read the DOS way"
      f" (one line): {m:.1f} MiB")
if not skip_1g:
    m = peak_mib(lister("LINE1G.BAS", fresh(out)), keys)
    print(f"  LINE1G.BAS, one line of 1 GiB: {m:.1f} MiB")
if os.path.exists("/dev/zero"):
    argv = [binary, "--fixed-clock=1992-09-23T10:15:00", "--lpt1=/dev/null", "/n=c:\\dev\\zero"]
    m = peak_mib(argv, keys, seconds=10)
    print(f"  /dev/zero (a line that never ends), listed for 10 s to /dev/null: {m:.1f} MiB")
fresh(out)
PY
