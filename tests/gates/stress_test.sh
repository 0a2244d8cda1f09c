#!/usr/bin/env bash
# stress_test.sh STRESS ALLOWED-CORES: the stress run loads, and runs its
# tests on, the two cores its caller allows, never others, with and without
# --windows. It runs, pinned to the last two cores of this test's own
# affinity, in a tree of its own with stand-ins for cmake, ctest, taskset
# and the test programs, which record what they are asked to do; it skips
# where this test may run on one core alone.
set -euo pipefail
stress=$1
allowed_cores=$2
# shellcheck source=tests/skips.sh
source "$(dirname "$0")/../skips.sh"
if ! pinned=$(bash "$allowed_cores" 2 2>/dev/null); then
    echo "skipped: this test may run on one core alone, and the stress run needs two"
    exit "$skip_status"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

tree=$scratch/tree
mkdir -p "$tree/.ci" "$tree/fakes" "$tree/build/dev/tests"
cp "$stress" "$tree/.ci/stress"
cp "$allowed_cores" "$tree/.ci/allowed-cores"
printf '#!/usr/bin/env bash\n' | tee "$tree/fakes/cmake" "$tree/fakes/ctest" \
    "$tree/build/dev/tests/stack-array-unit-tests" "$tree/build/dev/tests/stack-array-end-to-end-tests" >/dev/null
# taskset -c CORES COMMAND...: records the cores and the command, and runs
# nothing, as a busy loop would never end; the affinity that allowed-cores
# asks for with -pc is the real one's. The run starts its busy loops in the
# background: a command of its own, which a real run would make while they
# ran, is recorded once both loops are, or after a minute without them.
real_taskset=$(command -v taskset)
cat >"$tree/fakes/taskset" <<FAKE
#!/usr/bin/env bash
[[ "\$1" != -pc ]] || exec "$real_taskset" "\$@"
if [[ "\$3" != bash ]]; then
    for ((tries = 0; tries < 600; ++tries)); do
        (("\$(grep -c ' bash -c ' "\$CALLS" 2>/dev/null)" < 2)) || break
        sleep 0.1
    done
fi
echo "\$2 \${*:3}" >>"\$CALLS"
FAKE
chmod +x "$tree/fakes"/* "$tree/build/dev/tests"/*

failures=0
# row NAME ARGUMENT...: the stress run, pinned, with the arguments given,
# must pin every command it runs to the pinned cores, and load each of them.
row() {
    local name=$1 calls=$scratch/$1.calls
    shift
    if ! CALLS=$calls PATH="$tree/fakes:$PATH" "$real_taskset" -c "$pinned" bash "$tree/.ci/stress" "$@" \
        >"$scratch/$name.log" 2>&1; then
        echo "$name: the stress run failed:"
        cat "$scratch/$name.log"
        failures=$((failures + 1))
        return
    fi
    local core
    for core in ${pinned//,/ }; do
        grep -q -x "$core bash -c while :; do :; done" "$calls" ||
            { echo "$name: core $core was not loaded"; failures=$((failures + 1)); }
    done
    if grep -v -E "^(${pinned//,/|}) bash -c|^$pinned " "$calls"; then
        echo "$name: the stress run pinned the commands above to cores other than $pinned"
        failures=$((failures + 1))
    fi
}
row the_dev_suite 1
row the_windows_suite --windows 1
((failures == 0)) || exit 1
echo "stress: the run loads and runs on the cores its caller allows, $pinned here"
