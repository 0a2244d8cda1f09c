#!/usr/bin/env bash
# timeout_test.sh CMAKE CTEST SOURCE GENERATOR MAKE_PROGRAM: the limit that
# cmake/testing.cmake gives every test fails one that hangs, naming it as a
# timeout, whether ctest runs it from a preset or not, while a test that sets
# a limit of its own keeps it. The fixture is a project whose tests sleep
# longer than a limit of two seconds, configured with the generator and build
# program of the build that runs the test: CMake's default, make, may not be
# on the machine.
set -euo pipefail
cmake_command=$1
ctest_command=$2
source_dir=$3
generator=$4
make_program=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/project"
cat >"$scratch/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(hangs NONE)
set(STACK_ARRAY_TEST_TIMEOUT 2 CACHE STRING "")
include($source_dir/cmake/testing.cmake)
add_test(NAME hangs COMMAND sleep 30)
add_test(NAME takes_its_own_time COMMAND sleep 3)
set_tests_properties(takes_its_own_time PROPERTIES TIMEOUT 20)
CMAKE
cat >"$scratch/project/CMakePresets.json" <<'PRESETS'
{
  "version": 6,
  "configurePresets": [{"name": "fixture", "binaryDir": "${sourceDir}/build"}],
  "testPresets": [{"name": "fixture", "configurePreset": "fixture"}]
}
PRESETS
configured=$("$cmake_command" -S "$scratch/project" --preset fixture -G "$generator" \
    -DCMAKE_MAKE_PROGRAM="$make_program" 2>&1) || { echo "cannot configure the fixture:"; echo "$configured"; exit 1; }

failures=0
# expect HOW COMMAND...: ctest, run as HOW says, must fail hangs as a timeout
# and pass the test with a limit of its own.
expect() {
    local how=$1 output status=0
    shift
    output=$(cd "$scratch/project" && "$@" 2>&1) || status=$?
    if ((status == 0)) || ! grep -q -E 'hangs .*\*\*\*Timeout' <<<"$output" ||
        ! grep -q -E 'takes_its_own_time .*Passed' <<<"$output"; then
        echo "ctest $how did not fail the hanging test as a timeout, passing the other:"
        echo "$output"
        failures=$((failures + 1))
    fi
}
expect "without a preset" "$ctest_command" --test-dir build -j 2
expect "from a preset" "$ctest_command" --preset fixture -j 2
((failures == 0)) || exit 1
echo "timeout: a test that hangs fails as a timeout, with or without a preset; one with its own limit keeps it"
