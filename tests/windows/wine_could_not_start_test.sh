#!/usr/bin/env bash
# wine_could_not_start_test.sh CHECKER: the checker that run-under-wine asks
# says 0 for a run that wine could not start, 1 for any other, and 2, saying
# why, when it is not given a status and two files it can read.
set -euo pipefail
checker=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
: >"$scratch/empty"
echo 'err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018' >"$scratch/wine"
echo 'stack-array: capacity: end of input' >"$scratch/own"

failures=0
# expect VERDICT WHAT ARGUMENT...: the checker, given the arguments, must
# give the verdict, and say why where it cannot tell.
expect() {
    local verdict=$1 what=$2 status=0
    shift 2
    "$checker" "$@" >/dev/null 2>"$scratch/said" || status=$?
    if [[ "$status" != "$verdict" ]] || [[ "$verdict" == 2 && ! -s "$scratch/said" ]]; then
        echo "for $what the checker gave $status, not $verdict"
        cat "$scratch/said"
        failures=$((failures + 1))
    fi
}
expect 0 "wine's line alone, with status 1" 1 "$scratch/empty" "$scratch/wine"
expect 1 "the program's own line" 1 "$scratch/empty" "$scratch/own"
expect 1 "output beside wine's line" 1 "$scratch/own" "$scratch/wine"
expect 2 "a status that is no number" 1x "$scratch/empty" "$scratch/wine"
expect 2 "a file that is not there" 1 "$scratch/empty" "$scratch/missing"
expect 2 "a missing file" 1 "$scratch/empty"
((failures == 0)) || exit 1
echo "wine-could-not-start tells wine's failure to start from the rest, and says when it cannot tell"
