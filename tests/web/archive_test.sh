#!/usr/bin/env bash
# archive_test.sh CPACK BUILD NAME EPOCH: builds the web ZIP as another machine
# would, checks that it holds the site, its own README and the licence and
# nothing else, each member as a reproducible archive must have it, timed at
# EPOCH, that it packs alike again, and that the README names the ZIP.
set -euo pipefail
cpack_command=$1
build_dir=$2
name=$3
epoch=$4
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# shellcheck source=tests/packing.sh
source "$(dirname "$0")/../packing.sh"

pack_reproducibly "$cpack_command" "$build_dir/CPackConfig.cmake" "$out" "$name.zip" "$epoch" \
    '/stack-array\.js$'
archive=$packed

contents=$(zipinfo -1 "$archive")
expected=$(printf "$name/%s\n" "" LICENSE README.txt app.js drawing.js index.html run_worker.js stack-array.js \
    stack-array.wasm steps.js style.css)
if [[ "$contents" != "$expected" ]]; then
    printf 'the archive holds:\n%s\ninstead of:\n%s\n' "$contents" "$expected"
    exit 1
fi
unzip -p "$archive" "$name/README.txt" | grep -qF "$name.zip: OK" ||
    { echo "the archive's README does not say how to check $name.zip"; exit 1; }
echo "archive: $name.zip holds the page, the program's module, its README and the licence, reproducibly"
