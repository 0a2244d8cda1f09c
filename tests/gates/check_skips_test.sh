#!/usr/bin/env bash
# check_skips_test.sh CHECK-SKIPS: the check of a build's skips fails on any
# skip that the build does not name, and passes on those it names, each by
# a pattern of the test's whole name. Each case is a build folder of its
# own, holding ctest's results, as its JUnit file gives them, and the
# build's named skips, and those that a harness names.
set -euo pipefail
check_skips=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# build NAME PATTERNS TEST...: a build folder whose expected-skips.txt holds
# the patterns, one a line, and whose results hold each TEST, given as
# NAME=run, NAME=notrun, or NAME=failed-notrun for a skip whose output shows
# a failure beside it.
build() {
    local folder=$scratch/$1 patterns test
    read -r -a patterns <<<"$2"
    shift 2
    mkdir "$folder"
    if ((${#patterns[@]} > 0)); then
        printf '%s\tthe reason\n' "${patterns[@]}" >"$folder/expected-skips.txt"
    fi
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<testsuite name="(empty)">'
        for test in "$@"; do
            local status=${test#*=}
            printf '\t<testcase name="%s" classname="%s" time="0.01" status="%s">\n' "${test%=*}" "${test%=*}" \
                "${status#failed-}"
            if [[ "$status" == *notrun ]]; then
                printf '\t\t<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>\n'
                printf '\t\t<system-out>[ RUN      ] a case\n'
                [[ "$status" == failed-* ]] && printf '[  FAILED  ] a case\n'
                printf '[  SKIPPED ] another case\n</system-out>\n'
            fi
            printf '\t</testcase>\n'
        done
        echo '</testsuite>'
    } >"$folder/test-results.xml"
}

failures=0
# expect VERDICT NAME [OFFENDER]: the check of build NAME must pass, or fail
# naming the test that offends.
expect() {
    local status=0
    bash "$check_skips" "$scratch/$2" >"$scratch/$2.log" 2>&1 || status=$?
    if [[ "$1" == pass && "$status" != 0 ]] ||
        [[ "$1" == fail && ("$status" == 0 || -n "${3:-}" && "$(grep -c -x "  $3" "$scratch/$2.log")" != 1) ]]; then
        echo "check-skips did not $1 on $2${3:+, naming $3}:"
        cat "$scratch/$2.log"
        failures=$((failures + 1))
    fi
}

build no_skip 'unit\.a' unit.a=run unit.b=run
build no_skip_and_no_names '' unit.a=run
build one_named_skip 'unit\.a.*' unit.a_32=notrun unit.b=run
build two_named_skips 'unit\.a.* e2e\.b' unit.a_32=notrun e2e.b=notrun
build one_unnamed_skip 'unit\.a' unit.a=run unit.b=notrun
build no_named_skips_at_all '' unit.b=notrun
build a_pattern_matching_part_of_the_name 'unit\.a' unit.ab=notrun
build a_pattern_matching_the_end_of_the_name 'a' unit.a=notrun
build one_named_and_one_unnamed 'unit\.a' unit.a=notrun unit.b=notrun
build a_named_skip_hiding_a_failure 'unit\.a' unit.a=failed-notrun unit.b=run
build named_by_a_harness 'unit\.a' unit.a=notrun e2e.b=notrun
printf 'e2e\\.b\tthe reason\n' >"$scratch/named_by_a_harness/expected-skips-e2e.txt"
mkdir "$scratch/no_results"

expect pass no_skip
expect pass no_skip_and_no_names
expect pass one_named_skip
expect pass two_named_skips
expect fail one_unnamed_skip unit.b
expect fail no_named_skips_at_all unit.b
expect fail a_pattern_matching_part_of_the_name unit.ab
expect fail a_pattern_matching_the_end_of_the_name unit.a
expect fail one_named_and_one_unnamed unit.b
expect fail a_named_skip_hiding_a_failure unit.a
expect pass named_by_a_harness
expect fail no_results
((failures == 0)) || exit 1
echo "check-skips fails on each skip that a build does not name by its whole name, and on any that hides a failure"
