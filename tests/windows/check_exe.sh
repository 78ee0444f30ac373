#!/usr/bin/env bash
# simeq.exe is a 64-bit console program whose DLLs are all Windows' own, so
# that it runs from any folder with nothing beside it.
# Usage: check_exe.sh OBJDUMP SIMEQ.EXE
set -euo pipefail
objdump=$1
exe=$2

headers=$("$objdump" -p "$exe")
grep -q 'file format pei-x86-64' <<<"$headers" || { echo "not a 64-bit Windows program"; exit 1; }
# Subsystem 3 is the console (2 would be a window program without one).
grep -Eq '^Subsystem[[:space:]]+0*3[[:space:]]' <<<"$headers" || {
  grep '^Subsystem' <<<"$headers"
  echo "not a console program"
  exit 1
}

# The DLLs of Windows itself that a mingw-w64 program may use.
system='^(kernel32|msvcrt|user32|advapi32|ntdll|ws2_32|shell32|bcrypt)\.dll$'
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
[ -n "$dlls" ] || { echo "no DLL list found"; exit 1; }
status=0
while read -r dll; do
  if ! tr '[:upper:]' '[:lower:]' <<<"$dll" | grep -Eq "$system"; then
    echo "needs $dll, which is not part of Windows"
    status=1
  fi
done <<<"$dlls"
echo "DLLs:" $dlls
exit $status
