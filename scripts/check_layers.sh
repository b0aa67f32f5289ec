#!/usr/bin/env bash
# Fails when a source file includes a folder above its own layer or beside it, a host
# (POSIX) header outside platform/ and main.cpp, or a qpdf, harfbuzz or fontconfig header
# outside printers/. The layers, lowest first:
#   platform < printers, text < runtime < shell < files, output < listing < main
# A file includes only its own folder and folders below it.
set -euo pipefail
cd "$(dirname "$0")/../src"
rank() {
  case "$1" in
    platform) echo 0 ;; printers | text) echo 1 ;; runtime) echo 2 ;; shell) echo 3 ;;
    files | output) echo 4 ;; listing) echo 5 ;; main) echo 6 ;; *) echo -1 ;;
  esac
}
status=0
while IFS= read -r file; do
  own=${file%%/*}
  own_rank=$(rank "$own")
  if [ "$own_rank" -lt 0 ]; then
    echo "$file: folder '$own' has no layer"
    status=1
    continue
  fi
  while IFS= read -r inc; do
    folder=${inc%%/*}
    [ "$folder" = "$own" ] && continue
    r=$(rank "$folder")
    if [ "$r" -lt 0 ] || [ "$r" -ge "$own_rank" ]; then
      echo "$file: includes \"$inc\", which is not below $own/"
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  # The PDF printer's libraries belong to the printers layer alone.
  if [ "$own" != printers ]; then
    drawing=$(grep -nE '^#include <(qpdf/[^>]*|hb[^>]*|harfbuzz/[^>]*|fontconfig/[^>]*)>' "$file" || true)
    if [ -n "$drawing" ]; then
      echo "$file: qpdf, harfbuzz or fontconfig header outside printers/: $drawing"
      status=1
    fi
  fi
  if [ "$own" != platform ] && [ "$file" != main/main.cpp ]; then
    # C++ library headers have no ".h"; a ".h" in angle brackets is a host or C header
    # (the SIMD intrinsics and, in printers/, harfbuzz and fontconfig excepted), and these
    # C++ headers reach the host directly.
    host=$(grep -nE '^#include <([^>]*\.h|filesystem|ctime|csignal|cerrno|fstream|thread)>' "$file" |
      grep -vE '<[a-z]*intrin\.h>' |
      { if [ "$own" = printers ]; then grep -vE '<(hb[^>]*|fontconfig/[^>]*)>'; else cat; fi; } ||
      true)
    if [ -n "$host" ]; then
      echo "$file: host header above platform/: $host"
      status=1
    fi
  fi
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort)
exit $status
