#!/usr/bin/env bash
# Checks of what a user installs: the install tree, the Debian package (also
# through lintian) and the tarball, and the man page. A check whose tool is
# missing says so and is skipped (exit status 77).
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

# A program linked statically (no interpreter) brings its lintian override.
expected_tree() {
  {
    printf '%s\n' bin/simeq share/doc/simeq/README share/doc/simeq/changelog.gz \
      share/doc/simeq/copyright share/man/man1/simeq.1.gz
    readelf -l "$build/simeq" | grep -q INTERP || echo share/lintian/overrides/simeq
  } | sort
}

# The documents beside the program under a prefix: the README written for the
# installed program, the licence, the man page and a changelog of this version.
check_documents() {
  doc=$1/share/doc/simeq
  cmp -s "$doc/README" "$build/README" || fail "the installed README is not the build's"
  grep -n 'build/\|cmake\|@' "$doc/README" && fail "the installed README speaks of the build"
  grep -q "^simeq $version\$" "$doc/README" || fail "the installed README names no version $version"
  cmp -s "$doc/copyright" "$source/LICENSE" || fail "copyright is not LICENSE"
  gzip -dc "$1/share/man/man1/simeq.1.gz" | cmp -s - "$build/simeq.1" ||
    fail "simeq.1.gz is not the man page"
  [ "$(gzip -dc "$doc/changelog.gz" | head -1)" = "simeq ($version) unstable; urgency=medium" ] ||
    fail "changelog: $(gzip -dc "$doc/changelog.gz" | head -1)"
}

check_install_tree() {
  cmake --install "$build" --prefix "$work/prefix" >"$work/log" || { cat "$work/log"; exit 1; }
  [ "$(tree_of "$work/prefix")" = "$(expected_tree)" ] ||
    fail "installed tree: $(tree_of "$work/prefix" | tr '\n' ' ')"
  check_documents "$work/prefix"
  gzip -dc "$work/prefix/share/man/man1/simeq.1.gz" | grep -q "^\.TH SIMEQ 1 .*\"simeq $version\"" ||
    fail "man page without the version $version"
  run_example "$work/prefix/bin/simeq"
}

# Both packages from one run of cpack, then each checked on its own.
check_packages() {
  need cpack dpkg-deb dpkg-shlibdeps file tar
  (cd "$work" && cpack -G 'DEB;TGZ' --config "$build/CPackConfig.cmake" >log 2>&1) ||
    { cat "$work/log"; exit 1; }
  package_deb
  package_tgz
  if ! command -v lintian >/dev/null; then
    echo "lintian is not installed: the Debian package was not linted"
  elif ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt"; then
    echo "lintian checks the package of a release build only"
  else
    package_lintian
  fi
}

package_deb() {
  deb=$(ls "$work"/simeq_"$version"_*.deb 2>/dev/null)
  [ -f "$deb" ] || { fail "no simeq_${version}_*.deb among: $(ls "$work")"; exit 1; }
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = simeq ] || fail "Package: $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
  [ "$(field Section)" = math ] || fail "Section: $(field Section)"
  [ -n "$(field Maintainer)" ] || fail "no Maintainer"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture: $(field Architecture)"
  # Depends is computed from the binary: the C library, the C++ runtime and
  # libgcc exactly when the program needs them (a static link needs none).
  dpkg-deb -x "$deb" "$work/root"
  needed=$(readelf -d "$work/root/usr/bin/simeq" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  for pair in libc.so.6:libc6 libstdc++.so.6:libstdc++6 libgcc_s.so.1:libgcc-s1; do
    library=${pair%%:*} package=${pair#*:}
    in_binary=no in_depends=no
    grep -qxF "$library" <<<"$needed" && in_binary=yes
    field Depends | grep -qF "$package" && in_depends=yes
    [ "$in_binary" = "$in_depends" ] ||
      fail "needs $library: $in_binary, but Depends: $(field Depends)"
  done
  description=$(field Description)
  [ "$(printf '%s\n' "$description" | wc -l)" -gt 2 ] ||
    fail "no long description: $description"
  dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '/$' | sed 's|^\./||' | sort >"$work/files"
  expected_tree | sed 's|^|usr/|' >"$work/expected"
  diff "$work/expected" "$work/files" >/dev/null || fail "package holds: $(tr '\n' ' ' <"$work/files")"
  check_documents "$work/root/usr"
  run_example "$work/root/usr/bin/simeq"
}

# Debian's own checks of a package, the pedantic ones included: no error, no
# warning, and not even the notes on missing hardening (BIND_NOW, fortified
# functions), which a release build's flags answer.
package_lintian() {
  lintian --pedantic --display-info "$work"/simeq_"$version"_*.deb >"$work/tags" 2>"$work/lintian.err"
  status=$?
  cat "$work/tags"
  [ "$status" = 0 ] || { cat "$work/lintian.err"; fail "lintian exit status $status"; }
  grep -q '^[A-Z]: ' "$work/tags" && fail "lintian has something to say"
}

package_tgz() {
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
