#!/usr/bin/env bash
# wine_rerun_test.sh RUN-UNDER-WINE PREFIX SHIM SETARCH PROGRAM: the wrapper
# that runs the unit tests under wine runs a program again only when wine
# could not start it. With wine made to fail every start, it runs the program
# three times more, saying so each time, and then gives wine's failure; a
# program that fails much as wine does, with status 1 and one line on
# stderr, runs once.
set -euo pipefail
wrapper=$1
prefix=$2
shim=$3
setarch=$4
program=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
LD_PRELOAD=$shim "$setarch" -R "$wrapper" --again-when-wine-fails "$prefix" "$program" </dev/null \
    >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
reruns=$(grep -c '^run-under-wine: wine could not start the program: running it again, [123] of 3$' \
    "$scratch/stderr" || true)
if [[ "$status" != 1 || "$reruns" != 3 ]] || ! grep -q 'failed to map the shared user data' "$scratch/stderr"; then
    echo "with every start failing, the program was run again $reruns times and ended with status $status:"
    cat "$scratch/stderr"
    exit 1
fi

status=0
"$wrapper" --again-when-wine-fails "$prefix" "$program" </dev/null >"$scratch/stdout" 2>"$scratch/stderr" ||
    status=$?
if [[ "$status" != 1 || "$(tr -d '\r' <"$scratch/stderr")" != 'stack-array: capacity: end of input' ]]; then
    echo "the program's own failure ended with status $status and stderr:"
    cat "$scratch/stderr"
    exit 1
fi
echo "wine's failures to start a program are run again, three times at most; the program's own are not"
