#!/usr/bin/env bash
# Checks that the Windows program imports from no DLL but those every Windows
# has, so that it runs unpacked, with nothing else installed.
set -euo pipefail
objdump=$1
program=$2
imports=$("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p' | sort)
expected=$'KERNEL32.dll\nmsvcrt.dll'
if [[ "$imports" != "$expected" ]]; then
    echo "the program imports from:"
    echo "$imports"
    echo "instead of only:"
    echo "$expected"
    exit 1
fi
echo "imports: only KERNEL32.dll and msvcrt.dll"
