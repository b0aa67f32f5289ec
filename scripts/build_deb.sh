#!/usr/bin/env bash
# Builds the Debian package as Debian builds it (dpkg-buildpackage -us -uc -b, debhelper
# with debian/) from a copy of the source tree in build/deb/ (or the folder given), so
# that the tree stays clean and the package, its .changes and .buildinfo land there
# rather than beside the tree; before it, the source package of the same copy (.dsc, the
# upstream tree without debian/ as .orig.tar.xz, debian/ as .debian.tar.xz), for lintian.
# Extra DEB_BUILD_OPTIONS pass through (nocheck leaves out the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
out=$(realpath -m "${1:-build/deb}")
version=$(dpkg-parsechangelog -S Version)
src="$out/stelvan-${version%-*}"
rm -rf "$out"
mkdir -p "$src"
# The source files as git knows them (uncommitted changes included), or the whole tree
# but its build folders where it is no git checkout.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      [ -e "$file" ] && printf '%s\0' "$file"
    done | tar -c --null -T - | tar -x -C "$src"
else
  tar -c --exclude=./build --exclude=./obj-\* . | tar -x -C "$src"
fi
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
[[ " ${DEB_BUILD_OPTIONS:-} " == *" parallel="* ]] ||
  export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$jobs"
tar -C "$out" --exclude="$(basename "$src")/debian" --sort=name --owner=0 --group=0 \
  --numeric-owner -cJf "$out/stelvan_${version%-*}.orig.tar.xz" "$(basename "$src")"
(cd "$out" && dpkg-source -b "$(basename "$src")")
(cd "$src" && dpkg-buildpackage -us -uc -b)
rm -rf "$src"
ls "$out"/*.deb "$out"/*.dsc
