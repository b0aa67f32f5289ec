#!/usr/bin/env bash
# Times the PDF printer: the whole program listing 10 MB of typical BASIC text to a PDF
# file in batch mode (letter paper, page width 96, page length 66, page format control
# on), in paired
# rounds beside cups-filters' texttopdf making a PDF of the same text (its bytes above
# 127 made "?", as texttopdf stops at the first byte that is not UTF-8). The two run in
# turn, the first of each round alternating; the script prints the medians of their
# times (wall and CPU) and of the ratio per round, the bytes per page, the size of a
# 3-page listing, the program's peak memory for PDFs of 34 MB (about 10,000 pages) and
# 100 MB of the same kind of text, and the CPU time of a raw run of a one-line file.
# ROUNDS (default 7) sets the rounds. Needs cups-filters (apt-get install cups-filters)
# and GNU time.
set -euo pipefail
cd "$(dirname "$0")/.."
texttopdf=/usr/lib/cups/filter/texttopdf
[ -x "$texttopdf" ] || {
  echo "pdf_compare: $texttopdf is missing: apt-get install cups-filters" >&2
  exit 1
}
build=build/pdf_compare
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSTELVAN_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target stelvan >/dev/null
data=$build/data
mkdir -p "$data"
exec python3 - "$build/stelvan" "$data" "$texttopdf" "${ROUNDS:-7}" <<'PY'
import os, random, resource, statistics, subprocess, sys, time

binary, data, texttopdf, rounds = sys.argv[1:5]
binary, data, rounds = os.path.abspath(binary), os.path.abspath(data), int(rounds)

def make_source(path, size):
    """BASIC lines of 29 to 96 columns, one in ten indented with a tab, one in twenty
    with code page 437 boxes, CR LF ends; the same bytes each time (a fixed seed)."""
    if os.path.exists(path) and os.path.getsize(path) >= size:
        return
    rnd = random.Random(11)
    words = (b"PRINT LOCATE IF THEN ELSE END FOR NEXT TO GOSUB RETURN DIM AS INTEGER "
             b"CALL SUB A$ B$ I J = + - * ; , : ( ) \"Done\" LEN(A$) 100 ' REM").split()
    with open(path + ".part", "wb") as f:
        written = 0
        while written < size:
            block = bytearray()
            while len(block) < 1 << 20:
                line = b"\t" if rnd.random() < 0.1 else b""
                if rnd.random() < 0.05:
                    line += b"PRINT \"\xc9\xcd\xcd\xbb \xb0\xb1\xb2\xdb\" "
                n = rnd.randint(29, 88)
                while len(line) < n:
                    line += rnd.choice(words) + b" "
                block += line[:n] + b"\r\n"
            f.write(block)
            written += len(block)
    os.replace(path + ".part", path)

def as_utf8_safe(source, path):
    if not os.path.exists(path):
        with open(source, "rb") as f, open(path, "wb") as out:
            out.write(bytes(b if b < 128 else 63 for b in f.read()))

def stelvan(source, pdf):
    """A batch run: no screens, the layout given."""
    return [binary, "-q", "--width=96", "--length=66", "--lpi=6", "--page-format=on",
            "--paper=letter", "-o", "pdf:" + pdf, source]

def timed(argv, stdout=None):
    """The wall and CPU (user and system) times of a command."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    with open(stdout or os.devnull, "wb") as out:
        subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

def peak_mib(argv):
    report = os.path.join(data, "time.txt")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, *argv], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(report) as f:
        return int(f.read().split()[-1]) / 1024

def pages(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    return next((l.split()[-1] for l in info.splitlines() if l.startswith("Pages:")), "?")

src, txt = os.path.join(data, "TEXT10M.BAS"), os.path.join(data, "text10m.txt")
make_source(src, 10_000_000)
as_utf8_safe(src, txt)
ours, theirs = os.path.join(data, "stelvan.pdf"), os.path.join(data, "texttopdf.pdf")
walls = {"stelvan": [], "texttopdf": []}
cpus = {"stelvan": [], "texttopdf": []}
ratios, cpu_ratios = [], []
for r in range(rounds):
    order = ["stelvan", "texttopdf"] if r % 2 == 0 else ["texttopdf", "stelvan"]
    t = {}
    for who in order:
        if who == "stelvan":
            t[who] = timed(stelvan(src, ours))
        else:
            t[who] = timed([texttopdf, "1", "bench", "text10m", "1", "", txt], stdout=theirs)
        walls[who].append(t[who][0])
        cpus[who].append(t[who][1])
    ratios.append(t["stelvan"][0] / t["texttopdf"][0])
    cpu_ratios.append(t["stelvan"][1] / t["texttopdf"][1])
med = statistics.median
print(f"10 MB of text, {rounds} paired rounds (medians, wall and CPU):")
for who, name in (("stelvan", "stelvan to PDF"), ("texttopdf", "texttopdf")):
    pdf = ours if who == "stelvan" else theirs
    n = pages(pdf)
    per_page = os.path.getsize(pdf) / int(n) if n.isdigit() else 0
    print(f"  {name:15s} {med(walls[who]):.3f} s  CPU {med(cpus[who]):.3f} s  ({n} pages,"
          f" {per_page / 1000:.1f} KB a page)")
print(f"  ratio           {med(ratios):.2f}x  CPU {med(cpu_ratios):.2f}x  (wall per round: "
      + " ".join(f"{x:.2f}" for x in ratios) + ")")
three = os.path.join(data, "THREE.BAS")
with open(src, "rb") as f, open(three, "wb") as out:
    out.write(b"\r\n".join(f.read().split(b"\r\n")[:110]) + b"\r\n")
three_pdf = os.path.join(data, "three.pdf")
timed(stelvan(three, three_pdf))
print(f"  a {pages(three_pdf)}-page listing: {os.path.getsize(three_pdf) / 1000:.1f} KB")
for size, name in ((34_000_000, "TEXT34M.BAS"), (100_000_000, "TEXT100M.BAS")):
    big = os.path.join(data, name)
    make_source(big, size)
    big_pdf = os.path.join(data, name + ".pdf")
    print(f"  peak memory, {size // 1_000_000} MB to PDF: {peak_mib(stelvan(big, big_pdf)):.1f} MiB"
          f" ({pages(big_pdf)} pages)")
one = os.path.join(data, "ONE.BAS")
with open(one, "wb") as f:
    f.write(b"10 PRINT 1\r\n")
raw = [binary, "-q", "--page-format=on", "-o", os.path.join(data, "one.prn"), one]
print(f"  a raw run of a one-line file: CPU {med([timed(raw)[1] for _ in range(41)]) * 1000:.1f} ms"
      " (median of 41)")
PY
