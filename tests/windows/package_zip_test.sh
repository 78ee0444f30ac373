#!/usr/bin/env bash
# The zip that a Windows user unpacks: one folder holding simeq.exe, a
# README.txt and LICENSE.txt with CR LF line ends (for Notepad), and the
# program run from that folder under wine on the README's example.
#
# Usage: package_zip_test.sh BUILD_DIR SOURCE_DIR TRANSCRIPT_RUNNER VERSION EMULATOR...
set -uo pipefail
build=$1
source=$2
runner=$3
version=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
for tool in cpack unzip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

(cd "$work" && cpack -G ZIP --config "$build/CPackConfig.cmake" >log 2>&1) ||
  { cat "$work/log"; exit 1; }
zip=$work/simeq-$version-win64.zip
[ -f "$zip" ] || { echo "FAIL: no simeq-$version-win64.zip among: $(ls "$work")"; exit 1; }
mkdir "$work/unpacked" && unzip -q "$zip" -d "$work/unpacked" || exit 1
folder=$work/unpacked/simeq-$version-win64
files=$(cd "$work/unpacked" && find . -type f | sed 's|^\./||' | sort)
expected=$(printf "simeq-$version-win64/%s\n" LICENSE.txt README.txt simeq.exe)
[ "$files" = "$expected" ] || fail "the zip holds: $(tr '\n' ' ' <<<"$files")"

# Every line of the two texts ends in CR LF, the last one too.
for text in README.txt LICENSE.txt; do
  lines=$(wc -l <"$folder/$text")
  [ "$lines" -gt 0 ] && [ "$(grep -c $'\r$' "$folder/$text")" = "$lines" ] &&
    [ "$(tail -c 2 "$folder/$text" | od -An -c | tr -d ' ')" = '\r\n' ] ||
    fail "$text has line ends other than CR LF"
done
tr -d '\r' <"$folder/LICENSE.txt" | cmp -s - "$source/LICENSE" || fail "LICENSE.txt is not LICENSE"
grep -q "^simeq $version for Windows"$'\r$' "$folder/README.txt" ||
  fail "README.txt names no version $version"
grep -q 'simeq\.exe' "$folder/README.txt" || fail "README.txt does not name simeq.exe"
grep -qn 'build/\|cmake\|@' "$folder/README.txt" && fail "README.txt speaks of the build"

# simeq.exe started in its own folder, as a user starts it there.
printf '#!/bin/sh\ncd "%s" || exit 1\nexec' "$folder" >"$work/simeq-unpacked"
printf ' "%s"' "$@" ./simeq.exe >>"$work/simeq-unpacked"
printf ' "$@"\n' >>"$work/simeq-unpacked"
chmod +x "$work/simeq-unpacked"
"$runner" "$work/simeq-unpacked" "$source/tests/transcripts/two_equations.keys" \
  "$source/tests/transcripts/two_equations.screen" || fail "the unpacked simeq.exe on the example"
exit $failed
