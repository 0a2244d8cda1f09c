#!/usr/bin/env bash
# skips_test.sh SOURCE SKIP_RETURN_CODE: a test that runs a GoogleTest
# program within it skips, with the status that ctest is told means a skip,
# where a case of it skipped and none failed, fails where any failed, and
# passes where all passed. Each case is a stand-in for such a program.
set -euo pipefail
# shellcheck source=tests/skips.sh
source "$1/tests/skips.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
# expect STATUS NAME OUTPUT EXIT: a program that prints OUTPUT and exits with
# EXIT must make the test end with STATUS.
expect() {
    local status=0
    # shellcheck disable=SC2016 # the arguments of the shell it starts
    run_reporting_skips "$scratch/$2.log" bash -c 'printf "%s" "$0"; exit "$1"' "$3" "$4" >/dev/null || status=$?
    if [[ "$status" != "$1" ]]; then
        echo "a program that $2 made the test end with $status, not $1"
        failures=$((failures + 1))
    fi
    if ! cmp -s <(printf '%s' "$3") "$scratch/$2.log"; then
        echo "the log of a program that $2 is not its output"
        failures=$((failures + 1))
    fi
}

passed=$'[==========] 2 tests from 1 test suite ran.\n[  PASSED  ] 2 tests.\n'
skipped=$'[==========] 2 tests from 1 test suite ran.\n[  PASSED  ] 1 test.\n[  SKIPPED ] 1 test.\n'
failed_beside_a_skip=$'[  PASSED  ] 0 tests.\n[  SKIPPED ] 1 test.\n[  FAILED  ] 1 test.\n'
expect 0 passed "$passed" 0
expect "$2" skipped_a_case "$skipped" 0
expect 1 failed_a_case_beside_a_skip "$failed_beside_a_skip" 1
expect 1 failed_silently "" 3
((failures == 0)) || exit 1
echo "skips: a case that skipped makes a skip, and never hides one that failed"
