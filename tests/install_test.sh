#!/usr/bin/env bash
# Checks of what a user installs: the install tree, the Debian package and the
# tarball, and the man page. A check whose tool is missing says so and is
# skipped (exit status 77).
#
# Usage: install_test.sh CHECK BUILD_DIR SOURCE_DIR TRANSCRIPT_RUNNER VERSION
set -uo pipefail
check=$1
build=$2
source=$3
runner=$4
version=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

# The README's example through the installed program, as the transcript test
# runs it; the transcript's keys are the README's.
run_example() {
  keys=$(sed -n "s/^printf '\\(.*\\)' > problem.txt\$/\\1/p" "$source/README.md")
  # shellcheck disable=SC2059
  printf "$keys" | cmp -s - "$source/tests/transcripts/two_equations.keys" ||
    fail "the README's example is not tests/transcripts/two_equations.keys"
  "$runner" "$1" "$source/tests/transcripts/two_equations.keys" \
    "$source/tests/transcripts/two_equations.screen" || fail "$1 on the README's example"
}

# The files of the tree under a prefix, one per line, sorted.
tree_of() {
  (cd "$1" && find . -type f | sed 's|^\./||' | sort)
}

expected_tree() {
  printf '%s\n' bin/simeq "share/doc/simeq/README.md" share/man/man1/simeq.1
}

check_install_tree() {
  cmake --install "$build" --prefix "$work/prefix" >"$work/log" || { cat "$work/log"; exit 1; }
  [ "$(tree_of "$work/prefix")" = "$(expected_tree)" ] ||
    fail "installed tree: $(tree_of "$work/prefix" | tr '\n' ' ')"
  cmp -s "$work/prefix/share/doc/simeq/README.md" "$source/README.md" || fail "README differs"
  grep -q "^\.TH SIMEQ 1 .*\"simeq $version\"" "$work/prefix/share/man/man1/simeq.1" ||
    fail "man page without the version $version"
  run_example "$work/prefix/bin/simeq"
}

check_package_deb() {
  need cpack dpkg-deb dpkg-shlibdeps file objdump
  (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >log 2>&1) ||
    { cat "$work/log"; exit 1; }
  deb=$(ls "$work"/simeq_"$version"_*.deb 2>/dev/null)
  [ -f "$deb" ] || { fail "no simeq_${version}_*.deb among: $(ls "$work")"; exit 1; }
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = simeq ] || fail "Package: $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
  [ "$(field Section)" = math ] || fail "Section: $(field Section)"
  [ -n "$(field Maintainer)" ] || fail "no Maintainer"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture: $(field Architecture)"
  # Depends is computed from the binary: the C library always, the C++
  # runtime only where the program does not hold it.
  field Depends | grep -q '\blibc6\b' || fail "Depends without libc6: $(field Depends)"
  dpkg-deb -x "$deb" "$work/root"
  if objdump -p "$work/root/usr/bin/simeq" | grep -q 'NEEDED *libstdc++'; then
    field Depends | grep -q '\blibstdc++6\b' || fail "Depends without libstdc++6: $(field Depends)"
  else
    field Depends | grep -q '\blibstdc++6\b' && fail "Depends with libstdc++6: $(field Depends)"
  fi
  description=$(field Description)
  [ "$(printf '%s\n' "$description" | wc -l)" -gt 2 ] ||
    fail "no long description: $description"
  dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '/$' | sed 's|^\./||' | sort >"$work/files"
  printf '%s\n' usr/bin/simeq "usr/share/doc/simeq/README.md" usr/share/man/man1/simeq.1 \
    >"$work/expected"
  diff "$work/expected" "$work/files" >/dev/null || fail "package holds: $(tr '\n' ' ' <"$work/files")"
  run_example "$work/root/usr/bin/simeq"
}

check_package_tgz() {
  need cpack tar
  (cd "$work" && cpack -G TGZ --config "$build/CPackConfig.cmake" >log 2>&1) ||
    { cat "$work/log"; exit 1; }
  tarball=$(ls "$work"/simeq-"$version"-*.tar.gz 2>/dev/null)
  [ -f "$tarball" ] || { fail "no simeq-${version}-*.tar.gz among: $(ls "$work")"; exit 1; }
  mkdir "$work/unpacked" && tar -xzf "$tarball" -C "$work/unpacked"
  top=$(ls "$work/unpacked")
  [ "$(tree_of "$work/unpacked/$top")" = "$(expected_tree)" ] ||
    fail "tarball: $(tree_of "$work/unpacked/$top" | tr '\n' ' ')"
  run_example "$work/unpacked/$top/bin/simeq"
}

# groff's own checks print nothing, and the page fits 80 columns.
check_man_page() {
  need groff
  page="$build/simeq.1"
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff: $warnings"
  width=$(groff -man -Tutf8 -rLL=80n -rLT=80n -P-cbou "$page" 2>/dev/null | wc -L)
  [ "$width" -le 80 ] || fail "lines of $width columns"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS 'EXIT STATUS' EXAMPLES DIAGNOSTICS \
    CAVEATS 'SEE ALSO'; do
    grep -q "^\.SH \"\?$section\"\?\$" "$page" || fail "no section $section"
  done
  # Every fault the solver can meet is explained.
  for text in 'INPUT/OUTPUT ERROR' 'ILLEGAL CHARACTER' 'INPUT ERROR' 'LINE LENGTH > 131' \
    'CONSOLE ABORT' 'INTEGER OUT OF RANGE' 'NUMBER TOO LARGE (OVERFLOW)' 'DIVIDE BY ZERO'; do
    grep -qxF ".B $text" "$page" || fail "DIAGNOSTICS without $text"
  done
}

"check_$check"
exit $failed
