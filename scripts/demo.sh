#!/usr/bin/env bash
# Builds the program and lists examples/demo.bas on letter paper (66 lines, 80 characters,
# page format control on) to LPT1.PRN, and to demo.pdf when the program has the PDF
# printer. The answers: no include files, accept the setup, paper ready.
# The run uses a copy of the program in a folder of its own, with its own settings file
# and configuration folder, so the user's settings stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target stelvan -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp build/release/stelvan "$work/stelvan"
# The settings file beside the copy: device, page length, page width, lines per inch,
# the other lines per inch, the form feed (page format control on); the lines around
# them are only read past. Lines end in CR LF.
printf '%s\r\n' 'C:\$MORWE.NT$' 'Stelvan Full Lister' 'lpt1:' ' 66' ' 80' ' 6' ' 8' $'\f' \
  'Printer Setup 1' 'Q.T.Morwent' "$(date +%m-%d-%Y)" "$(date +%H:%M:%S)" >"$work/\$morwe.nt\$"

# One listing to the target given; the clock starts now and the title screen's wait
# passes at once. The keys come through a FIFO that stays open until the run has ended
# (keys that run out stop a run as Ctrl+Break does). The program's last screen is shown
# only when the run failed.
list_to() {
  rm -f "$work/keys"
  mkfifo "$work/keys"
  XDG_CONFIG_HOME="$work/config" "$work/stelvan" --fixed-clock="$(date +%Y-%m-%dT%H:%M:%S)" \
    --lpt1="$1" '/n=c:examples\demo.bas' <"$work/keys" >"$work/screen" &
  local pid=$! status=0
  exec 3>"$work/keys"
  printf 'n\r\r\r' >&3
  wait "$pid" || status=$?
  exec 3>&-
  if [ "$status" -ne 0 ]; then
    cat "$work/screen"
    exit 1
  fi
}

list_to "$root/LPT1.PRN"
echo "The listing is in $root/LPT1.PRN (read it with: iconv -f CP437 LPT1.PRN | less)"
if "$work/stelvan" --help | grep -q 'pdf:'; then
  list_to "pdf:$root/demo.pdf"
  echo "The same listing as a PDF document: $root/demo.pdf"
fi
