#!/usr/bin/env bash
# archive_test.sh CPACK BUILD NAME EPOCH [EMULATOR...]: builds the portable
# archive as another machine would and checks that it holds its top folder,
# its own README, the program, its man page and the licence, and nothing
# else, each member as a reproducible archive must have it, and that it
# packs alike again; that its README names it; and that the program needs no dynamic loader, so it runs on any
# Linux of its architecture. EPOCH is the time of the members; the emulator
# runs the program of another machine.
set -euo pipefail
cpack_command=$1
build_dir=$2
name=$3
epoch=$4
emulator=("${@:5}")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# shellcheck source=tests/packing.sh
source "$(dirname "$0")/packing.sh"

pack_reproducibly "$cpack_command" "$build_dir/CPackConfig.cmake" "$out" "$name.tar.gz" "$epoch" \
    '/bin/stack-array$'
archive=$packed

contents=$(tar -tzf "$archive")
expected=$(printf "$name/%s\n" "" README.txt bin/ bin/stack-array share/ share/doc/ share/doc/stack-array/ \
    share/doc/stack-array/LICENSE share/man/ share/man/man1/ share/man/man1/stack-array.1.gz)
if [[ "$contents" != "$expected" ]]; then
    printf 'the archive holds:\n%s\ninstead of:\n%s\n' "$contents" "$expected"
    exit 1
fi

tar -xzf "$archive" -C "$out"
grep -qF "$name.tar.gz: OK" "$out/$name/README.txt" ||
    { echo "the archive's README does not say how to check $name.tar.gz"; exit 1; }
program="$out/$name/bin/stack-array"
if readelf -l "$program" | grep -q INTERP; then
    echo "the archived program asks for a dynamic loader:"
    readelf -l "$program" | grep -A1 INTERP
    exit 1
fi
output=$(echo '1 7 8 9 10 11 12 13 14 15 16' | "${emulator[@]}" "$program")
[[ "${output%%$'\n'*}" == 'Stack [ 0 ]= 7' ]] || { echo "the archived program printed '$output'"; exit 1; }
echo "archive: $name.tar.gz holds its README, the static program, its man page and the licence, reproducibly"
