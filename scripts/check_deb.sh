#!/usr/bin/env bash
# Checks the Debian package that scripts/build_deb.sh made (default build/deb): its
# control fields and files, lintian on the binary and source packages with every tag
# shown, then installs it with dpkg -i, runs its autopkgtest with the null runner on this
# host (debian/tests) and removes it again unless it was installed before.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath "${1:-build/deb}")
fail() {
  echo "check_deb: $*" >&2
  exit 1
}
version=$(dpkg-parsechangelog -S Version)
deb=$(ls "$out"/stelvan_"$version"_*.deb) || fail "no stelvan_$version package in $out"
changes=$(ls "$out"/stelvan_"$version"_*.changes) || fail "no .changes file in $out"
dsc="$out/stelvan_$version.dsc"
[ -f "$dsc" ] || fail "no source package $dsc"

depends=$(dpkg-deb -f "$deb" Depends)
for package in libncursesw6 libstdc++6 libpaper1 fonts-dejavu-core; do
  [[ "$depends" == *"$package"* ]] || fail "the package does not depend on $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Suggests)" = "cups-bsd | lpr" ] ||
  fail "the package does not suggest a print client: $(dpkg-deb -f "$deb" Suggests)"
for field in Maintainer Description Section Priority; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
done
files=$(dpkg-deb -c "$deb")
for file in bin/stelvan share/man/man1/stelvan.1.gz share/doc/stelvan/README \
  share/doc/stelvan/copyright share/doc/stelvan/changelog.gz \
  share/doc/stelvan/changelog.Debian.gz share/doc/stelvan/examples/demo.bas \
  share/bash-completion/completions/stelvan; do
  [[ "$files" == *" ./usr/$file"* ]] || fail "the package lacks /usr/$file"
done

# Every tag counts, the pedantic, informational and experimental ones too. A first
# upload closes its ITP bug, which only a real upload to the archive has: that tag is
# let through. The tags the source overrides are named with their reason in
# debian/source/lintian-overrides.
lint=(lintian --pedantic --display-info --display-experimental --info
  --fail-on error,warning,info,pedantic,experimental
  --suppress-tags initial-upload-closes-no-bugs)
command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh --lint)"
status=0
out_lint=$("${lint[@]}" "$changes" "$dsc" 2>&1) || status=$?
out_lint=$(grep -v '^running with root privileges' <<<"$out_lint" || true)
[ "$status" -eq 0 ] && [ -z "$out_lint" ] || fail "lintian reports (status $status): $out_lint"
echo "check_deb: lintian (pedantic, info, experimental) finds nothing in $(basename "$changes") and $(basename "$dsc")"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
installed_before=$(dpkg-query -W -f='${Status}' stelvan 2>/dev/null || true)
remove() {
  [[ $installed_before == *" installed" ]] || $sudo dpkg -r stelvan >/dev/null
}
trap remove EXIT
$sudo dpkg -i "$deb" >/dev/null || fail "dpkg -i $(basename "$deb") failed"
/usr/bin/stelvan --version | grep -q '^License MIT: ' ||
  fail "the installed program does not state its licence: $(/usr/bin/stelvan --version)"
grep -qx 'License: Expat' /usr/share/doc/stelvan/copyright ||
  fail "the installed copyright file does not state the Expat licence"
command -v autopkgtest >/dev/null || fail "autopkgtest is not installed (scripts/setup.sh --lint)"
rm -rf "$out/autopkgtest"
$sudo autopkgtest --output-dir="$out/autopkgtest" "$deb" "$dsc" -- null \
  >"$out/autopkgtest.log" 2>&1 || {
  tail -40 "$out/autopkgtest.log" >&2
  fail "the autopkgtest failed (its log: $out/autopkgtest.log)"
}
sed 's/^/check_deb: autopkgtest: /' "$out/autopkgtest/summary"
echo "check_deb: $(basename "$deb") installs, states its licence and passes its autopkgtest"
