#!/usr/bin/env bash
# Checks of the simeq binary that need a shell: the command line, an input
# file named on it, and output that cannot be written. Each check is one
# ctest test.
#
# Usage: command_line_test.sh CHECK SIMEQ [VERSION]
set -uo pipefail
check=$1
simeq=$2
version=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# A problem that ends at line 3 with ILLEGAL CHARACTER.
printf '2\n1\n0\n1,1,3\n1,-1,1\nX\n' >keys

# Runs simeq with the arguments "$@" on `keys`; sets rc, and leaves out, err,
# and rest (what standard input still held when simeq ended).
run() {
  { "$simeq" "$@" >out 2>err.raw; rc=$?; cat >rest; } <keys
  tr -d '\r' <err.raw >err  # a Windows build ends its lines on standard error in CR LF
}

check_help() {
  for option in --help -h; do
    run "$option"
    [ "$rc" = 0 ] || fail "$option: exit status $rc"
    [ -s err ] && fail "$option: wrote to standard error: $(cat err)"
    head -1 out | grep -qxF 'Usage: simeq [--debug | NAME.? | [--] FILE]' || fail "$option: usage line $(head -1 out)"
    for word in -d, --debug NAME.? FILE 'simeq < FILE' '  --  ' -h, --help -V, --version 'Exit status'; do
      grep -qF -- "$word" out || fail "$option: says nothing of $word"
    done
    cp out "help$option"
  done
  cmp -s help--help help-h || fail "-h and --help differ"
}

check_version() {
  for option in --version -V; do
    run "$option"
    [ "$rc" = 0 ] || fail "$option: exit status $rc"
    [ "$(cat out)" = "simeq $version" ] || fail "$option: printed '$(cat out)'"
    [ -s err ] && fail "$option: wrote to standard error: $(cat err)"
  done
}

# A wrong command line: nothing read, nothing on standard output, exit status
# 2, and two lines on standard error: what is wrong, and where to look.
check_wrong_command_lines() {
  while IFS='|' read -r args message; do
    # shellcheck disable=SC2086
    run $args
    [ "$rc" = 2 ] || fail "[$args]: exit status $rc"
    [ -s out ] && fail "[$args]: wrote to standard output"
    cmp -s rest keys || fail "[$args]: read standard input"
    [ "$(sed -n 1p err)" = "$message" ] || fail "[$args]: said '$(sed -n 1p err)'"
    [ "$(sed -n 2p err)" = "Try 'simeq --help'." ] || fail "[$args]: second line '$(sed -n 2p err)'"
    [ "$(wc -l <err)" = 2 ] || fail "[$args]: $(wc -l <err) lines on standard error"
  done <<'CASES'
--bogus|simeq: unknown option '--bogus'
-x|simeq: unknown option '-x'
--- x|simeq: unknown option '---'
-D|simeq: unknown option '-D'
--debugging|simeq: unknown option '--debugging'
-dV|simeq: unknown option '-dV'
x.? y|simeq: unexpected argument 'y'
--debug x.?|simeq: unexpected argument 'x.?'
--help --version|simeq: unexpected argument '--version'
- -|simeq: unexpected argument '-'
-- x y|simeq: unexpected argument 'y'
-- -d -d|simeq: unexpected argument '-d'
-d --|simeq: unexpected argument '--'
-- -- x|simeq: unexpected argument 'x'
CASES
}

# The debugging option, by its options and the older file-name form (after
# "--" too, and whether or not such a file exists); any other name that is
# not a regular file (and "-") changes nothing.
check_debugging_option() {
  run
  [ "$rc" = 255 ] || fail "no argument: exit status $rc"
  cp out plain
  grep -q $'Runtime error: ILLEGAL CHARACTER\r$' plain || fail "no argument: report '$(grep -a Runtime plain)'"
  printf '1\n1\n0\n1,1\n' >exists.?
  for args in --debug -d 'x.?' 'PROBLEM.?AB' 'dir/x.*' '-- x.?' 'exists.?'; do
    # shellcheck disable=SC2086
    run $args
    [ "$rc" = 255 ] || fail "[$args]: exit status $rc"
    grep -q 'Runtime error: ILLEGAL CHARACTER, called from 0[0-9A-F]\{3\}H' out ||
      fail "[$args]: report '$(grep -a Runtime out)'"
    [ -s err ] && fail "[$args]: wrote to standard error"
  done
  mkdir folder
  mkfifo fifo
  for args in notes.txt - x.txt 'x?' -- '-- -d' '-- -' folder fifo /dev/null; do
    # shellcheck disable=SC2086
    run $args
    [ "$rc" = 255 ] || fail "[$args]: exit status $rc"
    cmp -s out plain || fail "[$args]: not the same run as without an argument"
  done
}

# A first argument naming a regular file is the input, exactly as if it were
# redirected to standard input, which is then left unread: "--" lets the name
# begin with "-", and a link to a file counts as the file.
check_input_file() {
  printf '1\n1\n0\n2,4\n\x1a' >problem
  "$simeq" <problem >expected 2>err.raw
  expected_rc=$?
  grep -q 'A( 1, 2)' expected || fail "the problem is not solved: $(cat expected)"
  cp problem ./-d
  ln -s problem link
  for args in problem ./problem "$work/problem" '-- problem' '-- -d' link; do
    # shellcheck disable=SC2086
    run $args
    [ "$rc" = "$expected_rc" ] || fail "[$args]: exit status $rc, $expected_rc expected"
    cmp -s out expected || fail "[$args]: not the screen of simeq < problem: $(cat out)"
    cmp -s rest keys || fail "[$args]: read standard input"
    [ -s err ] && fail "[$args]: wrote to standard error: $(cat err)"
  done
}

# Standard output that cannot be written ends the run with 255 and one line
# on standard error: a full disk, and a reader that has gone away (SIGPIPE
# must not kill the run).
check_stdout_full() {
  "$simeq" </dev/null >/dev/full 2>err
  rc=$?
  [ "$rc" = 255 ] || fail "exit status $rc"
  [ "$(wc -l <err)" = 1 ] || fail "standard error: $(cat err)"
}

check_stdout_closed_pipe() {
  yes 1 | "$simeq" 2>err | head -c 100 >/dev/null
  rc=${PIPESTATUS[1]}
  [ "$rc" = 255 ] || fail "exit status $rc"
  [ "$(wc -l <err)" = 1 ] || fail "standard error: $(cat err)"
}

# The file size limit (ulimit -f) is a full disk too: it must not kill the
# run silently by SIGXFSZ. The limit is 1 KiB; the output is far larger.
check_file_size_limit() {
  yes 1 | head -n 20000 | (ulimit -f 1 && exec "$simeq" >big 2>err)
  rc=${PIPESTATUS[2]}
  [ "$rc" = 255 ] || fail "exit status $rc"
  [ "$(wc -l <err)" = 1 ] || fail "standard error: $(cat err)"
  grep -q '^simeq: cannot write standard output: ' err || fail "standard error: $(cat err)"
  [ "$(wc -c <big)" -le 1024 ] || fail "$(wc -c <big) bytes written beyond the limit"
}

"check_$check"
exit $failed
