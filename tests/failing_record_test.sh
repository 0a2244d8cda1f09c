#!/usr/bin/env bash
# failing_record_test.sh PROGRAM [WRAPPER...]: the program built with a record
# of its run that throws std::bad_alloc (failing_record.cpp), run on the
# example. Each row names where the record fails and what the program must
# have written to stdout by then: no more, no diagnostic of its own taking
# the record's failure for the stack's, and an exit status that is not one
# of its own, 0 or 1, but that of an abort, as of an exception no one caught,
# which the runtime names on stderr, with no sanitizer's report.
set -euo pipefail
program=$1
shift
wrapper=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
# An uncaught exception ends a program by abort().
aborted=$((128 + 6))

# row NAME STEP STDOUT: a library the caller preloads stays the caller's, as
# it may hold descriptors or allocate in the program.
row() {
    local name=$1 step=$2 expected=$3 status=0
    env -u LD_PRELOAD STACK_ARRAY_FAILING_RECORD="$step" "${wrapper[@]}" "$program" <<<"3 1 2 3 4 5 6 7 8 9 10" \
        >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
    if [[ "$(cat "$scratch/stdout")" != "$expected" ]] || grep -q '^stack-array:' "$scratch/stderr" ||
        ! grep -q "std::bad_alloc" "$scratch/stderr" || grep -qE 'Sanitizer|runtime error:' "$scratch/stderr" ||
        ((status != aborted)); then
        printf '%s: exit status %d, stdout:\n%s\nstderr:\n%s\n' "$name" "$status" "$(cat "$scratch/stdout")" \
            "$(cat "$scratch/stderr")"
        failures=$((failures + 1))
    fi
}

row record_failing_once_the_stack_is_made capacity ''
row record_failing_once_a_full_stack_is_emptied emptied $'Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3'

((failures == 0)) || exit 1
echo "failing record: the run ends where the record fails, and its failure is not told as the program's"
