#!/usr/bin/env bash
# Checks the install rules of a built tree (default build/release): installs into a
# temporary prefix, runs the installed program, looks at the installed documentation and
# tries the bash completion. The Debian package, built through the same rules, is
# checked by scripts/check_deb.sh.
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
version=$(sed -n 's/^project(stelvan VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
installed=(bin/stelvan share/man/man1/stelvan.1.gz share/doc/stelvan/README
  share/doc/stelvan/copyright share/doc/stelvan/changelog.gz
  share/doc/stelvan/examples/demo.bas share/bash-completion/completions/stelvan)
for file in "${installed[@]}"; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
doc="$prefix/share/doc/stelvan"
# The installed documentation speaks of the installed program.
if grep -nE 'build/|scripts/|cmake' "$doc/README"; then
  fail "the installed README speaks of the source tree"
fi
out=$(gzip -dc "$prefix/share/man/man1/stelvan.1.gz" | groff -man -ww -z 2>&1) &&
  [ -z "$out" ] || fail "the installed man page does not read cleanly: $out"
# The copyright file in the machine-readable form: its header, and the Expat licence for
# the files, with its text.
head -1 "$doc/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file does not open with the Format line of the machine-readable form"
for field in Upstream-Name Files Copyright License; do
  grep -q "^$field: ." "$doc/copyright" || fail "the copyright file has no $field field"
done
grep -qx 'License: Expat' "$doc/copyright" && grep -q '^ Permission is hereby granted' "$doc/copyright" ||
  fail "the copyright file does not give the Expat licence and its text"
gzip -dc "$doc/changelog.gz" | head -1 | grep -q "^stelvan ($version) " ||
  fail "changelog.gz does not open with version $version"

# The bash completion, as bash calls it: the words broken at blanks, "=", ":" and "|".
completes() {
  local line=$1 expected=$2
  local got
  got=$(cd "$tmp/completion" && bash -c '
    source "$1"
    COMP_LINE=$2
    COMP_POINT=${#2}
    read -ra COMP_WORDS <<<"$(printf "%s" "$2" | sed "s/\([=:|]\)/ \1 /g")"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    compopt() { :; }  # only when bash runs a completion itself
    _stelvan
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
  ' completion "$prefix/share/bash-completion/completions/stelvan" "$line")
  [ "$got" = "$expected" ] || fail "completing '$line' gives '$got', not '$expected'"
}
mkdir -p "$tmp/completion/listings"
touch "$tmp/completion/prog.bas" "$tmp/completion/plan.pdf" "$tmp/completion/my prog.bas"
completes "stelvan --pap" "--paper= "
completes "stelvan --paper=le" "ledger legal letter "
completes "stelvan --paper co" "continuous "
completes "stelvan --lpt2=" "\\| listings/ my\\ prog.bas pdf: plan.pdf prog.bas text: "
# What is inserted is quoted: a "|" would make a pipe, a blank two words.
completes "stelvan -o pdf:" "\\| listings/ my\\ prog.bas plan.pdf prog.bas "
completes "stelvan -o pdf:\\|gzi" "gzip "
completes "stelvan my" "my\\ prog.bas "
completes "stelvan --lpt1=pdf:p" "plan.pdf prog.bas "
completes "stelvan --com1 text:l" "listings/ "
completes "stelvan -o pdf:pl" "plan.pdf "
completes "stelvan --output=|gzi" "gzip "
completes "stelvan --line-ends=" "auto dos unix "
completes "stelvan --qb" "--qb-includes "
completes "stelvan --no" "--no-includes "
completes "stelvan pr" "prog.bas "
# Every option that opens a line of the help is completed.
offered=" $(bash -c 'source "$1"; echo $_stelvan_options' completion \
  "$prefix/share/bash-completion/completions/stelvan") "
for option in $("$prefix/bin/stelvan" --help | grep -oE -- '^ +(-[a-z], )?--[a-z0-9-]+' |
  grep -oE -- '--?[a-z][a-z0-9-]*' | sort -u); do
  [[ $offered == *" $option "* || $offered == *" $option= "* ]] ||
    fail "the bash completion does not offer $option"
done
"$prefix/bin/stelvan" --version | grep -qF "$version" ||
  fail "the installed program does not answer --version with $version"
# The installed copy lists the installed example in batch mode, the scripts' way (its
# settings go to a configuration folder of its own).
mkdir "$tmp/home"
(cd "$tmp" && HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/config" \
  "$prefix/bin/stelvan" -q --fixed-clock=1992-09-23T10:15:00 -o "$tmp/listing.prn" \
  --drive="D:$doc/examples" '/n=d:\demo.bas' </dev/null 2>/dev/null) ||
  fail "the installed program did not list the installed example"
grep -aq "END LISTING" "$tmp/listing.prn" || fail "the listing of the example is incomplete"

"$prefix/bin/stelvan" --version | grep -q '^License MIT: ' ||
  fail "the installed program does not state its licence"
echo "check_install: the install rules are complete"
