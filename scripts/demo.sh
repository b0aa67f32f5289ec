#!/usr/bin/env bash
# Builds the program and lists examples/demo.bas to the file printer LPT1.PRN
# (answers: no include files, accept the setup, paper ready).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
printf 'n\r\r\r' | build/release/stelvan '/n=c:examples\demo.bas'
echo "The listing is in $(pwd)/LPT1.PRN"
