#!/usr/bin/env bash
# Builds the portable archive and checks that it holds the program, its man
# page, the README and the licence, and that the program needs no dynamic
# loader, so it runs on any Linux of its architecture. Any arguments after the
# archive's name are the emulator that runs the program of another machine.
set -euo pipefail
cpack_command=$1
build_dir=$2
name=$3
emulator=("${@:4}")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$cpack_command" --config "$build_dir/CPackConfig.cmake" -B "$out" >/dev/null
archive="$out/$name.tar.gz"
test -f "$archive" || { echo "no $name.tar.gz was built"; ls "$out"; exit 1; }

contents=$(tar -tzf "$archive")
for path in bin/stack-array share/man/man1/stack-array.1.gz share/doc/stack-array/README.md \
    share/doc/stack-array/LICENSE; do
    grep -qx "$name/$path" <<<"$contents" || { echo "the archive lacks $name/$path"; echo "$contents"; exit 1; }
done

tar -xzf "$archive" -C "$out"
program="$out/$name/bin/stack-array"
if readelf -l "$program" | grep -q INTERP; then
    echo "the archived program asks for a dynamic loader:"
    readelf -l "$program" | grep -A1 INTERP
    exit 1
fi
output=$(echo '1 7 8 9 10 11 12 13 14 15 16' | "${emulator[@]}" "$program")
[[ "${output%%$'\n'*}" == 'Stack [ 0 ]= 7' ]] || { echo "the archived program printed '$output'"; exit 1; }
echo "archive: $name.tar.gz holds the static program, its man page, README and licence"
