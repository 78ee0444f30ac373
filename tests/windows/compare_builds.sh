#!/usr/bin/env bash
# Feeds the same keys through a pipe to the Linux build and to simeq.exe
# (under wine) and compares what each run shows: standard output byte for
# byte, the exit status, and standard error. The keys are those of every
# transcript (the worked session, the 50-equation problem, every fault that
# ends a run), each once as it stands and once more with the debugging
# option, a few faults that no transcript reaches, and output that cannot
# be written.
# Usage: compare_builds.sh LINUX_SIMEQ WINDOWS_SIMEQ TRANSCRIPTS_DIR
set -uo pipefail
linux=$1
windows=$2
transcripts=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

# One run: standard output, standard error and exit status into $work/$1.*
run() {
  local tag=$1 program=$2 keys=$3
  shift 3
  "$program" "$@" <"$keys" >"$work/$tag.out" 2>"$work/$tag.raw.err"
  echo $? >"$work/$tag.status"
  unix_lines <"$work/$tag.raw.err" >"$work/$tag.err"
}

compare() {
  local name=$1 keys=$2
  shift 2
  cases=$((cases + 1))
  run linux "$linux" "$keys" "$@"
  run windows "$windows" "$keys" "$@"
  local what
  for what in status out err; do
    if ! cmp -s "$work/linux.$what" "$work/windows.$what"; then
      echo "FAIL $name $*: $what differs"
      diff <(od -c "$work/linux.$what") <(od -c "$work/windows.$what") | head -20
      failures=$((failures + 1))
      return
    fi
  done
  echo "same: $name $* (status $(cat "$work/linux.status"), $(wc -c <"$work/linux.out") bytes)"
}

unix_lines() {
  sed 's/\r$//'
}

# A .keys file in the transcripts' notation: "^" and c is the code c XOR 64.
decode() {
  perl -0777 -pe 's/\^(.)/chr(ord($1) ^ 64)/gse' "$1"
}

for file in "$transcripts"/*.keys; do
  name=$(basename "$file" .keys)
  decode "$file" >"$work/keys"
  if [ -f "$transcripts/$name.args" ]; then
    compare "$name" "$work/keys" "$(head -n 1 "$transcripts/$name.args")"
  else
    compare "$name" "$work/keys"
    compare "$name" "$work/keys" "x.?"
  fi
done

# Faults that no transcript reaches.
printf '123456789\n' >"$work/keys"
compare input_error "$work/keys"
printf '2\n1\n0\n1E200,1,1\n' >"$work/keys"
compare exponent_too_large "$work/keys" "x.?"
{ printf '2\n1\n0\n'; printf '1%.0s' $(seq 250); printf '\n'; } >"$work/keys"
compare line_too_long "$work/keys" "x.?"

# Output that cannot be written: a full disk, and a reader that has gone.
printf '2\n1\n0\n1,1,3\n1,-1,1\n' >"$work/keys"
for tag in linux windows; do
  program=$linux
  [ $tag = windows ] && program=$windows
  "$program" <"$work/keys" >/dev/full 2>"$work/$tag.raw.err"
  echo $? >>"$work/$tag.raw.err"
  unix_lines <"$work/$tag.raw.err" >"$work/$tag.full.err"
  yes 1 | "$program" 2>"$work/$tag.raw.err" | head -c 100 >/dev/null
  echo "${PIPESTATUS[1]}" >>"$work/$tag.raw.err"
  unix_lines <"$work/$tag.raw.err" >"$work/$tag.pipe.err"
done
for what in full pipe; do
  cases=$((cases + 1))
  if cmp -s "$work/linux.$what.err" "$work/windows.$what.err"; then
    echo "same: unwritable output ($what): $(paste -sd ' ' "$work/linux.$what.err")"
  else
    echo "FAIL unwritable output ($what)"
    diff "$work/linux.$what.err" "$work/windows.$what.err"
    failures=$((failures + 1))
  fi
done

echo "$cases cases, $failures different"
[ "$failures" -eq 0 ]
