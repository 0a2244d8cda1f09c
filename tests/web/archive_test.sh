#!/usr/bin/env bash
# archive_test.sh CPACK BUILD NAME EPOCH: builds the web ZIP as another machine
# would, checks that it holds the site (BUILD/site), its own README and the
# licence and nothing else, each member as a reproducible archive must have it, timed at
# EPOCH, that it packs alike again, and that the README names the ZIP. Then
# unzips it and serves it as its README says, from where its reader stands,
# and fails unless the server gives the page at /.
set -euo pipefail
cpack_command=$1
build_dir=$2
name=$3
epoch=$4
out=$(mktemp -d)
server=
trap '[[ -z "$server" ]] || kill "$server"; rm -rf "$out"' EXIT
# shellcheck source=tests/packing.sh
source "$(dirname "$0")/../packing.sh"

pack_reproducibly "$cpack_command" "$build_dir/CPackConfig.cmake" "$out" "$name.zip" "$epoch" \
    '/stack-array\.js$'
archive=$packed

# The archive holds the site as the build made it, which the page's one
# list of its files gave, and its README and licence.
contents=$(zipinfo -1 "$archive")
expected=$({ echo; ls "$build_dir/site"; echo LICENSE; echo README.txt; } | LC_ALL=C sort | sed "s|^|$name/|")
if [[ "$contents" != "$expected" ]]; then
    printf 'the archive holds:\n%s\ninstead of:\n%s\n' "$contents" "$expected"
    exit 1
fi
readme=$(unzip -p "$archive" "$name/README.txt")
grep -qF "$name.zip: OK" <<<"$readme" ||
    { echo "the archive's README does not say how to check $name.zip"; exit 1; }

# The README's command, run in the folder as it says, on a port the system
# picks rather than its 8000, which another test may hold.
grep -qF 'in it, where this README is, run' <<<"$readme" ||
    { echo "the archive's README no longer says where to serve it from"; exit 1; }
serve=$(grep -m1 '^    python3 -m http.server' <<<"$readme" | sed 's/^ *//') ||
    { echo "the archive's README gives no command to serve it"; exit 1; }
unzip -q "$archive" -d "$out/unpacked"
cd "$out/unpacked/$name"
# The file is there before the server starts: the shell in the background
# may open it only after the first look.
: >"$out/served"
# shellcheck disable=SC2086 # the command is split as a shell splits it
PYTHONUNBUFFERED=1 $serve 0 >>"$out/served" 2>/dev/null &
server=$!
for _ in $(seq 600); do
    port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$out/served")
    [[ -z "$port" ]] || break
    sleep 0.1
done
[[ -n "$port" ]] || { echo "'$serve' did not say its port"; exit 1; }
page=$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1], timeout=60).read().decode())' \
    "http://127.0.0.1:$port/")
[[ "$page" == "$(cat index.html)" ]] || { echo "'$serve' in the archive's folder does not give the page at /"; exit 1; }
echo "archive: $name.zip holds the page, the program's module, its README and the licence, reproducibly;" \
    "served as its README says, it gives the page"
