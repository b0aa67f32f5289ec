#!/usr/bin/env bash
# Times the whole program on a generated 100 MB file and a 10 MB line, side by side with
# `expand -t8 FILE | pr -l66 -w96 > OUT` and `cat FILE > OUT`, and reports peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/compare -DCMAKE_BUILD_TYPE=Release -DSTELVAN_TESTS=OFF >/dev/null && cmake --build build/compare -j "$(nproc)" >/dev/null
bin=$(pwd)/build/compare/stelvan
work=$(mktemp -d /tmp/stelvan-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import random, sys
d = sys.argv[1]
random.seed(7)
samples = ["\tFOR I = 1 TO 100: PRINT USING \"###\"; I;: NEXT I",
           "\t\tIF A$ = CHR$(27) THEN GOTO Finish ' leave on Escape",
           "SUB DrawBox (Row%, Col%, Wide%, High%)",
           "' " + "-" * 63,
           "\tLOCATE Row%, Col%: PRINT CHR$(218); STRING$(Wide% - 2, 196); CHR$(191)",
           "END SUB", ""]
with open(d + "/TYPICAL.BAS", "wb") as f:
    n = 0
    while n < 100 << 20:
        r = random.randrange(100)
        if r < 3:
            line = "".join(" " if i % 9 == 7 else "x" for i in range(150 + random.randrange(300)))
        else:
            line = samples[r % 7]
        b = (line + "\r\n").encode()
        f.write(b)
        n += len(b)
with open(d + "/LONGLINE.BAS", "wb") as f:
    chunk = b"PRINT A, B; C + D - E: REM long long line "
    f.write(chunk * ((10 << 20) // len(chunk) + 1) + b"\r\n")
PY
measure() {  # label, command...: the best of three runs (seconds, peak KiB)
  local label=$1; shift
  local best="" i
  for i in 1 2 3; do
    /usr/bin/time -o "$work/time.txt" -f '%e %M' "$@" >/dev/null 2>&1
    read -r t m < <(tail -n 1 "$work/time.txt")
    if [ -z "$best" ] || awk "BEGIN{exit !($t < ${best%% *})}"; then best="$t $m"; fi
  done
  echo "$label $best"
}
run_lister() {
  printf 'n\r\r\r' | "$bin" --fixed-clock=1992-09-23T10:15:00 --drive=C:"$work" \
    --lpt1="$work/out.prn" "/n=c:$1"
}
export -f run_lister; export bin work
for f in TYPICAL.BAS LONGLINE.BAS; do
  size=$(stat -c %s "$work/$f")
  read -r _ ts tm < <(measure lister bash -c "run_lister $f")
  read -r _ te _ < <(measure pipe bash -c "expand -t8 '$work/$f' | pr -l66 -w96 > '$work/pr.out'")
  read -r _ tc _ < <(measure cat bash -c "cat '$work/$f' > '$work/cat.out'")
  python3 - "$f" "$size" "$ts" "$tm" "$te" "$tc" <<'PY'
import sys
f, size, ts, tm, te, tc = sys.argv[1], int(sys.argv[2]), *map(float, sys.argv[3:])
print(f"{f}: {size/2**20:.1f} MiB  lister {ts:.2f}s ({size/2**20/max(ts,1e-3):.0f} MiB/s, peak {tm/1024:.1f} MiB)"
      f"  expand|pr {te:.2f}s  cat {tc:.2f}s  speed-up over expand|pr x{te/max(ts,1e-3):.1f}"
      f"  vs cat x{ts/max(tc,1e-3):.1f}")
PY
done
