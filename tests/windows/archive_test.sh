#!/usr/bin/env bash
# archive_test.sh CPACK BUILD NAME HARNESS HARNESS-ARGUMENT...: builds the
# Windows ZIP, checks that it holds the program, the README and the licence
# and nothing else, and runs the end-to-end harness, with the arguments
# given, on the program unpacked from it.
set -euo pipefail
cpack_command=$1
build_dir=$2
name=$3
harness=$4
harness_arguments=("${@:5}")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$cpack_command" --config "$build_dir/CPackConfig.cmake" -B "$out" >/dev/null
archive="$out/$name.zip"
test -f "$archive" || { echo "no $name.zip was built"; ls "$out"; exit 1; }

mkdir "$out/unpacked"
(cd "$out/unpacked" && cmake -E tar xf "$archive")
contents=$(cd "$out/unpacked" && find . -type f | LC_ALL=C sort)
expected=$(printf './%s/%s\n' "$name" LICENSE "$name" README.md "$name" stack-array.exe)
if [[ "$contents" != "$expected" ]]; then
    echo "the archive holds:"
    echo "$contents"
    echo "instead of:"
    echo "$expected"
    exit 1
fi
"$harness" --gtest_brief=1 "--program=$out/unpacked/$name/stack-array.exe" "${harness_arguments[@]}"
echo "archive: $name.zip holds the program, README and licence, and the program passes the golden cases"
