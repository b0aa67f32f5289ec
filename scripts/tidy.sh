#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over src/ and fails on any finding. It
# uses the compile commands of a configured build folder (default build/ci, made by
# `cmake --preset ci`) and runs JOBS files at once (default: one per core). clang-tidy 19,
# because clang 14 cannot read GCC 12's <source_location>.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
if ! command -v clang-tidy-19 >/dev/null; then
  echo "clang-tidy-19 is missing: scripts/setup.sh --lint installs it" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "$build/compile_commands.json is missing: configure first (cmake --preset ci)" >&2
  exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
find src -name '*.cpp' -print0 | sort -z |
  xargs -0 -P "${JOBS:-$(nproc)}" -n 1 clang-tidy-19 -p "$build" --quiet >"$log" 2>&1 || status=$?
# clang's count of the warnings it left out (those of system headers) is no finding.
grep -vE '^[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$|^\[[0-9]+/[0-9]+\] Processing file ' "$log" || true
if [ "$status" -eq 0 ]; then echo "clang-tidy: no findings in src/"; fi
exit "$status"
