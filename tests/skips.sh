# shellcheck shell=bash
# Sourced by the tests that run a GoogleTest program within them: a case that
# skipped makes the whole test a skip, but a skip never hides a case that
# failed.

# The status that tells ctest the test skipped, its SKIP_RETURN_CODE.
skip_status=77

# run_reporting_skips LOG COMMAND...: runs the command, showing its output and
# keeping it in LOG. Returns 1 when the command failed, skip_status when it
# passed but a case of it skipped, and 0 when it passed whole.
run_reporting_skips() {
    local log=$1 status=0
    shift
    set -o pipefail
    "$@" | tee "$log" || status=$?
    if ((status != 0)); then
        return 1
    fi
    if grep -q -F '[  SKIPPED ]' "$log"; then
        return "$skip_status"
    fi
    return 0
}

# skip_unless_on_path COMMAND WHY: ends the test as a skip, saying that
# COMMAND is missing and why it is needed, where it is not on the PATH.
skip_unless_on_path() {
    command -v "$1" >/dev/null || {
        echo "skipped: $1 is missing, $2"
        exit "$skip_status"
    }
}
