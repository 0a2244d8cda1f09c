#!/usr/bin/env bash
# reproducible_test.sh REPRODUCIBLE: the gate that builds a release twice
# fails when the two builds differ in any way that the path of the clone, the
# time zone, the umask or the locale can make, naming the file that
# differs, and passes when they are alike. Each case runs the gate in a small
# repository of its own, whose .ci/dist stands in for the release's: it
# writes one file alike in every build, and one that holds what the case
# varies.
set -euo pipefail
gate=$1
# A distribution's build of the package may have no git.
# shellcheck source=tests/skips.sh
source "${BASH_SOURCE[0]%/*}/../skips.sh"
skip_unless_on_path git "and the gate clones the tree with it"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fixture=$scratch/fixture
mkdir -p "$fixture/.ci"
cp "$gate" "$fixture/.ci/reproducible"
cat >"$fixture/.ci/dist" <<'DIST'
# dist --without-tests FOLDER: the release of the fixture, in FOLDER.
set -euo pipefail
[[ "$1" == --without-tests ]] || { echo "dist: the gate must leave the tests out"; exit 1; }
mkdir -p "$2"
echo "the same in every build" >"$2/alike.txt"
case $VARIED in
nothing) echo "the same here too" ;;
path) pwd ;;
time_zone) date +%z ;;
umask) umask ;;
locale) locale charmap ;;
esac >"$2/varied.txt"
(cd "$2" && sha256sum alike.txt varied.txt >SHA256SUMS)
DIST
git -C "$fixture" init --quiet
git -C "$fixture" add .ci
git -C "$fixture" -c user.name=fixture -c user.email=fixture@example.invalid commit --quiet -m fixture

failures=0
# expect VERDICT VARIED: the gate must pass or fail when the builds differ
# only in what VARIED names; failing, it must name the file that differs.
expect() {
    local status=0
    VARIED=$2 bash "$fixture/.ci/reproducible" >"$scratch/$2.log" 2>&1 || status=$?
    if [[ "$1" == pass && "$status" != 0 ]] ||
        [[ "$1" == fail && ("$status" == 0 || "$(grep '^differs: ' "$scratch/$2.log")" != "differs: varied.txt") ]]; then
        echo "the gate did not $1, naming what differs, when the builds vary in $2:"
        cat "$scratch/$2.log"
        failures=$((failures + 1))
    fi
}

expect pass nothing
expect fail path
expect fail time_zone
expect fail umask
expect fail locale
((failures == 0)) || exit 1
echo "reproducible: the gate fails on a build that its path, time zone, umask or locale changes, and names the file"
