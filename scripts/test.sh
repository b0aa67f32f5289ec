#!/usr/bin/env bash
# Builds the program and its tests and runs all tests, with the release preset or the
# preset named (scripts/test.sh ci: warnings are errors).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
scripts/setup.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset"
