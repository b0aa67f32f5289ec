#!/usr/bin/env bash
# Builds the program and lists examples/demo.bas on letter paper (66 lines, 80 characters,
# page format control on) to LPT1.PRN, and to demo.pdf on letter sheets when the program
# has the PDF printer. It runs in batch mode: no screens, the main file only.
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
# The PDF printer's module is looked for beside the program.
cp build/release/stelvan build/release/stelvan-pdf.so "$work/"
# The settings file beside the copy: device, page length, page width, lines per inch,
# the other lines per inch, the form feed (page format control on); the lines around
# them are only read past. Lines end in CR LF.
printf '%s\r\n' 'C:\$MORWE.NT$' 'Stelvan Full Lister' 'lpt1:' ' 66' ' 80' ' 6' ' 8' $'\f' \
  'Printer Setup 1' 'Q.T.Morwent' "$(date +%m-%d-%Y)" "$(date +%H:%M:%S)" >"$work/\$morwe.nt\$"

# One listing to the target given (options may follow it), the clock starting now. What the program says on
# standard error is shown only when the run failed.
list_to() {
  local screen
  if ! screen=$(XDG_CONFIG_HOME="$work/config" "$work/stelvan" -q -o "$@" \
    --fixed-clock="$(date +%Y-%m-%dT%H:%M:%S)" '/n=c:examples\demo.bas' 2>&1); then
    echo "$screen"
    exit 1
  fi
}

list_to "$root/LPT1.PRN"
echo "The listing is in $root/LPT1.PRN, the printer's own bytes; read it with:"
echo "  iconv -f CP437 -t UTF-8 LPT1.PRN | tr -d '\r\021' | less"
if "$work/stelvan" --help | grep -q 'pdf:'; then
  list_to "pdf:$root/demo.pdf" --paper=letter
  echo "The same listing as a PDF document: $root/demo.pdf"
fi
