#!/usr/bin/env bash
# allowed_cores_test.sh ALLOWED-CORES: the cores the script gives are the
# last of those its caller allows, whichever they are, and it fails where
# too few are allowed. Each row pins it to cores of this test's own
# affinity, so that it runs on any machine of two cores or more, and skips
# where it may run on one alone, as a build held to one core runs it.
set -euo pipefail
allowed_cores=$1
# shellcheck source=tests/skips.sh
source "$(dirname "$0")/../skips.sh"
if ! mine=$(bash "$allowed_cores" 2 2>/dev/null); then
    echo "skipped: this test may run on one core alone, and its rows pin the script to two"
    exit "$skip_status"
fi
first=${mine%,*}
last=${mine#*,}
failures=0

# row NAME PINNED COUNT EXPECTED: run under taskset -c PINNED, it gives
# EXPECTED, or fails where EXPECTED is "fails".
row() {
    local name=$1 pinned=$2 count=$3 expected=$4 given status=0
    given=$(taskset -c "$pinned" bash "$allowed_cores" "$count" 2>&1) || status=$?
    if [[ "$expected" == fails ]]; then
        [[ $status -ne 0 && "$given" == *"may run on $pinned alone"* ]] && return
    elif [[ $status -eq 0 && "$given" == "$expected" ]]; then
        return
    fi
    printf '%s: under taskset -c %s, %s core(s) gave (status %d):\n%s\ninstead of %s\n' "$name" "$pinned" \
        "$count" "$status" "$given" "$expected"
    failures=$((failures + 1))
}

row two_cores_pinned_are_the_two_given "$first,$last" 2 "$first,$last"
row one_of_two_is_the_last "$first,$last" 1 "$last"
row a_range_is_read_whole "$first-$last" 2 "$((last - 1)),$last"
row one_core_pinned_is_too_few_for_two "$last" 2 fails

((failures == 0)) || exit 1
echo "allowed-cores: the last cores of the caller's, and too few refused"
