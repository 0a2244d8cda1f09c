#!/usr/bin/env bash
# named_skips_test.sh CTEST BUILD CHECK-SKIPS: on a machine that refuses a
# process a reservation of 8 GiB, as a limit of 4 GiB on the address space
# makes this one, the end-to-end cases of a capacity of 2000000000 skip, and
# the build names each of those skips. They run in a folder of their own,
# which holds ctest's results and the build's named skips.
set -euo pipefail
ctest_command=$1
build=$2
check_skips=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$build"/expected-skips*.txt "$scratch/"

(
    ulimit -v $((4 << 20))
    "$ctest_command" --test-dir "$build" -R '^e2e\.Golden/EndToEnd\.MatchesGolden/capacity_2000000000_' \
        --output-junit "$scratch/test-results.xml" >"$scratch/ctest.log" 2>&1
) || { cat "$scratch/ctest.log"; echo "the cases of a large capacity failed"; exit 1; }
skipped=$(grep -c 'status="notrun"' "$scratch/test-results.xml" || true)
[[ "$skipped" == 3 ]] || { cat "$scratch/ctest.log"; echo "$skipped of the 3 cases skipped, not all"; exit 1; }
bash "$check_skips" "$scratch"
