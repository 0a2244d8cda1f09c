#!/usr/bin/env bash
# wine_rerun_test.sh SHIM SETARCH PROGRAM WRAPPER...: the wrapper that runs
# the unit tests under wine runs a program again only when wine could not
# start it. With wine made to fail every start, it runs the program three
# times more, saying so each time, and then gives wine's failure. A program
# that fails much as wine does, with status 1 and one line on stderr, runs
# once: its input, a pipe, holds one item, which only a first run can read.
# wine may still fail to start it by itself before that run, which the
# wrapper then rightly runs again, saying so. WRAPPER is run-under-wine
# --again-when-wine-fails CHECKER PREFIX; a checker that cannot tell how a
# run ended stops it.
set -euo pipefail
shim=$1
setarch=$2
program=$3
wrapper=("${@:4}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rerun_line='run-under-wine: wine could not start the program: running it again, [123] of 3'

status=0
LD_PRELOAD=$shim "$setarch" -R "${wrapper[@]}" "$program" </dev/null >"$scratch/stdout" 2>"$scratch/stderr" ||
    status=$?
reruns=$(grep -c -x "$rerun_line" "$scratch/stderr" || true)
if [[ "$status" != 1 || "$reruns" != 3 ]] || ! grep -q 'failed to map the shared user data' "$scratch/stderr"; then
    echo "with every start failing, the program was run again $reruns times and ended with status $status:"
    cat "$scratch/stderr"
    exit 1
fi

status=0
printf 'x\n' | "${wrapper[@]}" "$program" >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
errors=$(tr -d '\r' <"$scratch/stderr")
own=$(grep -v -x "$rerun_line" <<<"$errors" || true)
reruns=$(grep -c -x "$rerun_line" <<<"$errors" || true)
if [[ "$status" != 1 || "$own" != 'stack-array: capacity: not an integer' || "$reruns" -gt 3 ||
    "$errors" != *"$own" ]]; then
    echo "the program's own failure ended with status $status and stderr:"
    cat "$scratch/stderr"
    exit 1
fi
# A checker that cannot tell how a run ended stops the wrapper, which says so.
printf '#!/bin/sh\nexit 2\n' >"$scratch/cannot-tell"
chmod +x "$scratch/cannot-tell"
status=0
"${wrapper[0]}" --again-when-wine-fails "$scratch/cannot-tell" "${wrapper[@]:3}" "$program" </dev/null \
    >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
if [[ "$status" != 1 ]] || ! grep -q -F 'cannot tell how the run ended' "$scratch/stderr"; then
    echo "with a checker that cannot tell, the wrapper ended with status $status and stderr:"
    cat "$scratch/stderr"
    exit 1
fi
echo "wine's failures to start a program are run again, three times at most; the program's own are not"
