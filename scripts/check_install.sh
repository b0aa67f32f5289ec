#!/usr/bin/env bash
# Checks the install rules and the Debian package of a built tree (default build/release):
# installs into a temporary prefix, runs the installed program, and builds the package
# and looks at its control fields and files.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/release}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "check_install: $*" >&2
  exit 1
}

prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/stelvan share/man/man1/stelvan.1 share/doc/stelvan/README.md \
  share/doc/stelvan/examples/demo.bas; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
version=$(sed -n 's/^project(stelvan VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
"$prefix/bin/stelvan" --version | grep -qF "$version" ||
  fail "the installed program does not answer --version with $version"
# The installed copy lists the installed example (its settings go to a configuration
# folder of its own).
mkdir "$tmp/home"
(cd "$tmp" && printf 'n\r\r\r' | HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/config" \
  "$prefix/bin/stelvan" --fixed-clock=1992-09-23T10:15:00 --lpt1="$tmp/listing.prn" \
  "/n=c:$prefix/share/doc/stelvan/examples/demo.bas" >/dev/null) ||
  fail "the installed program did not list the installed example"
grep -aq "END LISTING" "$tmp/listing.prn" || fail "the listing of the example is incomplete"

out=$(cd "$build" && cpack -G DEB -B "$tmp/package" 2>&1) || fail "cpack failed: $out"
deb=$(ls "$tmp"/package/stelvan_"$version"-1_*.deb) || fail "no stelvan_$version-1 package"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libncursesw6 libstdc++6 fonts-dejavu-core; do
  [[ "$depends" == *"$package"* ]] || fail "the package does not depend on $package: $depends"
done
for field in Maintainer Description Section Priority; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
done
files=$(dpkg-deb -c "$deb")
for file in ./usr/bin/stelvan ./usr/share/man/man1/stelvan.1 \
  ./usr/share/doc/stelvan/examples/demo.bas; do
  [[ "$files" == *" $file"* ]] || fail "the package lacks $file"
done
echo "check_install: the install rules and $(basename "$deb") are complete"
