#!/usr/bin/env bash
# coverage_search_test.sh TREE GCOVR-COMMAND...: gcovr, as the coverage report
# runs it, searches TREE alone for its data. From the source tree it would
# walk every build tree beside this one and the links out of them, such as a
# wine prefix's link to /, where a file can go between its listing and its
# look.
set -euo pipefail
tree=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# gcovr names each folder it searches as the working folder leads to it. Its
# report goes to a file of its own: gcovr replaces the file it writes, so
# that given /dev/null it would put a plain file in the device's place.
searched=$("$@" --verbose --output "$scratch/report.txt" 2>&1 |
    sed -n 's|^(DEBUG) Scanning directory \(.*\) for gcda/gcno files\.\.\.$|\1|p' |
    while read -r folder; do (cd "$folder" && pwd -P); done)
if [[ "$searched" != "$(cd "$tree" && pwd -P)" ]]; then
    printf 'gcovr searched:\n%s\ninstead of %s alone\n' "${searched:-nothing}" "$tree"
    exit 1
fi
echo "gcovr searches $tree alone"
