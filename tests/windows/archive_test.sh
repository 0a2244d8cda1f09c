#!/usr/bin/env bash
# archive_test.sh CPACK BUILD NAME EPOCH HARNESS HARNESS-ARGUMENT...: builds the
# Windows ZIP as another machine would, checks that it holds the program, its
# own README and the licence and nothing else, each member as a reproducible
# archive must have it, timed at EPOCH, and that it packs alike again; that
# the text files end their lines with CR LF, as Windows writes them, and the
# README names the ZIP; and runs the end-to-end harness, with the arguments
# given, on the program unpacked from it. Exits with 77, a skip, where a
# golden case skipped and none failed.
set -euo pipefail
cpack_command=$1
build_dir=$2
name=$3
epoch=$4
harness=$5
harness_arguments=("${@:6}")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# shellcheck source=tests/packing.sh
source "$(dirname "$0")/../packing.sh"
# shellcheck source=tests/skips.sh
source "$(dirname "$0")/../skips.sh"

pack_reproducibly "$cpack_command" "$build_dir/CPackConfig.cmake" "$out" "$name.zip" "$epoch" '\.exe$'
archive=$packed

mkdir "$out/unpacked"
(cd "$out/unpacked" && cmake -E tar xf "$archive")
contents=$(cd "$out/unpacked" && find . -mindepth 1 | LC_ALL=C sort)
expected=$(printf "./%s\n" "$name" "$name/LICENSE.txt" "$name/README.txt" "$name/stack-array.exe")
if [[ "$contents" != "$expected" ]]; then
    printf 'the archive holds:\n%s\ninstead of:\n%s\n' "$contents" "$expected"
    exit 1
fi
for text in LICENSE.txt README.txt; do
    if grep -n -v $'\r$' "$out/unpacked/$name/$text"; then
        echo "$text holds the lines above, which do not end with CR LF"
        exit 1
    fi
done
grep -qF "Get-FileHash $name.zip" "$out/unpacked/$name/README.txt" ||
    { echo "the archive's README does not say how to check $name.zip"; exit 1; }
status=0
run_reporting_skips "$out/harness.log" "$harness" --gtest_brief=1 "--program=$out/unpacked/$name/stack-array.exe" \
    "${harness_arguments[@]}" || status=$?
if ((status == skip_status)); then
    echo "archive: a golden case skipped, so the program from $name.zip did not pass them all"
fi
((status == 0)) || exit "$status"
echo "archive: $name.zip holds the program, its README and the licence, reproducibly, and the program passes the golden cases"
