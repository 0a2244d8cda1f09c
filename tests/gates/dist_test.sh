#!/usr/bin/env bash
# dist_test.sh DIST: the script that makes a release builds, tests and packs
# each of its seven artifacts, the portable archives for x86-64, aarch64 and
# riscv64, the Windows ZIP, the web ZIP, and the two Debian packages of the
# source package, built from a copy of the tree as it is; writes the record
# of how they were built, and lists them all in SHA256SUMS, clearing the
# flags that the environment would give the compilers and dpkg's tools; it
# fails when a build's tests fail or its packing gives no artifact, and
# leaves the tests out when asked. Each case runs it in a repository of its
# own, with stand-ins for cmake, ctest, cpack, dpkg-parsechangelog and
# dpkg-buildpackage on the PATH and for the scripts it calls, which record
# what they are asked to do.
set -euo pipefail
dist_script=$1
# The release's time is the packaging's unless a case sets its own, and the
# caller's own dpkg variables, as dpkg-buildpackage exports them to the
# tests it runs, are none of the cases'.
unset SOURCE_DATE_EPOCH
mapfile -t callers_dpkg < <(compgen -e | grep -E '^(DEB|DPKG)_' || true)
((${#callers_dpkg[@]} == 0)) || unset "${callers_dpkg[@]}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fakes=$scratch/fakes
mkdir -p "$fakes"
# Every name whose value would reach the compilers, linkers and dpkg's tools,
# in the order that dist clears them; a packer's environment may hold any
# of them.
export REACHING_THE_COMPILERS="CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS EMCC_CFLAGS EMCC_FORCE_STDLIBS
    CMAKE_TOOLCHAIN_FILE CMAKE_BUILD_TYPE CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
    DEB_BUILD_PROFILES DEB_CXXFLAGS_APPEND DPKG_DEB_COMPRESSOR_TYPE"
# The stand-ins log each call to $CALLS. cpack --preset P -B FOLDER packs
# P's artifact, but none where P is $PACKING_NOTHING and another beside it
# where P is $PACKING_TWO; ctest fails for $FAILING_TESTS, and
# dpkg-buildpackage where that is debian and the tests are not left out.
# dpkg-buildpackage builds in the tree it runs in, and writes its packages
# and its own records of them beside it.
cat >"$fakes/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "cmake $*" >>"$CALLS"
for name in $REACHING_THE_COMPILERS; do
    [[ ! -v $name ]] || echo "cmake saw $name=${!name}" >>"$CALLS"
done
if [[ "$1" == --preset ]]; then
    mkdir -p "build/$2"
fi
FAKE
cat >"$fakes/dpkg-parsechangelog" <<'FAKE'
#!/usr/bin/env bash
case $2 in
Version) echo 9.9.9-1 ;;
Timestamp) echo 1798070400 ;;
esac
FAKE
cat >"$fakes/dpkg-buildpackage" <<'FAKE'
#!/usr/bin/env bash
echo "dpkg-buildpackage $* in ${PWD##*/} with DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS" >>"$CALLS"
echo "dpkg-buildpackage saw $(find . -type f | LC_ALL=C sort | tr '\n' ' ')" >>"$CALLS"
for name in $REACHING_THE_COMPILERS; do
    [[ ! -v $name ]] || echo "dpkg-buildpackage saw $name=${!name}" >>"$CALLS"
done
[[ "${FAILING_TESTS:-}" != debian || "$DEB_BUILD_OPTIONS" == *nocheck* ]] || exit 2
mkdir -p obj-x86_64-linux-gnu
for file in stack-array_9.9.9-1_amd64.deb libstack-array-dev_9.9.9-1_all.deb stack-array_9.9.9-1_amd64.buildinfo \
    stack-array_9.9.9-1_amd64.changes; do
    echo "$file" >"../$file"
done
FAKE
cat >"$fakes/ctest" <<'FAKE'
#!/usr/bin/env bash
echo "ctest $*" >>"$CALLS"
[[ "$2" != "${FAILING_TESTS:-}" ]]
FAKE
cat >"$fakes/cpack" <<'FAKE'
#!/usr/bin/env bash
echo "cpack $*" >>"$CALLS"
mkdir -p "$4"
[[ "$2" != "${PACKING_NOTHING:-}" ]] || exit 0
[[ "$2" != "${PACKING_TWO:-}" ]] || echo "$2" >"$4/another.zip"
case $2 in
portable) name=stack-array-9.9.9-linux-x86_64.tar.gz ;;
portable-aarch64) name=stack-array-9.9.9-linux-aarch64.tar.gz ;;
portable-riscv64) name=stack-array-9.9.9-linux-riscv64.tar.gz ;;
cross-mingw64) name=stack-array-9.9.9-windows-x86_64.zip ;;
web) name=stack-array-9.9.9-web.zip ;;
*) name=unknown-preset.zip ;;
esac
echo "$2" >"$4/$name"
FAKE
chmod +x "$fakes"/*
expected_sums=$(printf '%s\n' libstack-array-dev_9.9.9-1_all.deb stack-array-9.9.9-linux-aarch64.tar.gz \
    stack-array-9.9.9-linux-riscv64.tar.gz stack-array-9.9.9-linux-x86_64.tar.gz stack-array-9.9.9-web.zip \
    stack-array-9.9.9-windows-x86_64.zip stack-array-9.9.9.buildinfo stack-array_9.9.9-1_amd64.deb)
presets='portable portable-aarch64 portable-riscv64 cross-mingw64 web'

# release NAME ARGUMENT...: runs the script in a repository of its own,
# NAME, as `dist ARGUMENT... NAME/dist`; gives its status, and leaves the
# calls it made in NAME/calls and what it said in NAME/log. The tree holds
# debian/rules, committed, a file committed and then deleted, one not yet
# added, and one that git ignores, as it ignores what the case leaves.
release() {
    local tree=$scratch/$1 status=0
    shift
    mkdir -p "$tree/.ci" "$tree/cmake" "$tree/debian"
    echo rules >"$tree/debian/rules"
    echo deleted >"$tree/deleted"
    git -C "$tree" init --quiet
    git -C "$tree" add debian/rules deleted
    git -C "$tree" -c user.name=fixture -c user.email=fixture@example.invalid commit --quiet -m fixture
    rm "$tree/deleted"
    echo new >"$tree/not-yet-added"
    printf '%s\n' /ignored /calls /log /dist >"$tree/.git/info/exclude"
    echo ignored >"$tree/ignored"
    cp "$dist_script" "$tree/.ci/dist"
    cp "$(dirname "$dist_script")/../cmake/presets.py" "$tree/cmake/"
    # shellcheck disable=SC2016 # the stand-in's own arguments
    printf '#!/usr/bin/env bash\necho "install-packages $*" >>"$CALLS"\n' >"$tree/.ci/install-packages"
    # shellcheck disable=SC2016 # the stand-ins' own variables
    printf '#!/usr/bin/env bash\necho "check-skips $*" >>"$CALLS"\n' >"$tree/.ci/check-skips"
    # shellcheck disable=SC2016 # the stand-in's own arguments
    printf '#!/usr/bin/env bash\necho "the record of $1 at $2"\n' >"$tree/.ci/buildinfo"
    CALLS=$tree/calls PATH=$fakes:$PATH bash "$tree/.ci/dist" "$@" "$tree/dist" >"$tree/log" 2>&1 || status=$?
    return "$status"
}

failures=0
fail() {
    echo "$1"
    cat "$scratch/$2/log"
    failures=$((failures + 1))
}

# with_every_flag_set COMMAND...: the command, in an environment that sets
# every name that reaches the compilers.
with_every_flag_set() {
    local name
    for name in $REACHING_THE_COMPILERS; do
        export "$name=set by the packer"
    done
    "$@"
}
if (with_every_flag_set release whole); then
    sums=$(cut -d ' ' -f 3 "$scratch/whole/dist/SHA256SUMS")
    [[ "$sums" == "$expected_sums" ]] || fail "SHA256SUMS lists, in order, not the seven artifacts but: $sums" whole
    (cd "$scratch/whole/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS gives other sums" whole
    [[ "$(cat "$scratch/whole/dist/stack-array-9.9.9.buildinfo")" == "the record of 9.9.9 at 1798070400" ]] ||
        fail "the build record is not of the version and time of the release" whole
    ! grep -E '^(cmake|dpkg-buildpackage) saw [A-Z]' "$scratch/whole/calls" ||
        fail "the flags of the environment reached cmake or dpkg-buildpackage" whole
    read -r -d '' -a cleared <<<"$REACHING_THE_COMPILERS" || true
    grep -q -x "dist: cleared ${cleared[*]}, which would reach the compilers, linkers and dpkg's tools" \
        "$scratch/whole/log" ||
        fail "dist did not say which flags it cleared" whole
    for preset in $presets; do
        if ! grep -q -x "ctest --preset $preset" "$scratch/whole/calls" ||
            ! grep -q -x "check-skips build/$preset" "$scratch/whole/calls"; then
            fail "$preset was not tested, its skips checked" whole
        fi
    done
    grep -q -x 'dpkg-buildpackage -b -us -uc in stack-array-9.9.9 with DEB_BUILD_OPTIONS=noautodbgsym parallel=[0-9]*' \
        "$scratch/whole/calls" || fail "the Debian packages were not built, with their tests, in a copy of the tree" whole
    copied='./.ci/buildinfo ./.ci/check-skips ./.ci/dist ./.ci/install-packages ./cmake/presets.py ./debian/rules'
    grep -q -x -F "dpkg-buildpackage saw $copied ./not-yet-added " "$scratch/whole/calls" ||
        fail "the Debian packages were built from other files than the tree's, less the deleted and the ignored" whole
    grep -q -x 'install-packages build tests gates cross page web debian' "$scratch/whole/calls" ||
        fail "the packages of every build were not asked for" whole
    grep -q -x 'check-skips .*/stack-array-9.9.9/obj-x86_64-linux-gnu' "$scratch/whole/calls" ||
        fail "the skips of the Debian packages' tests were not checked" whole
else
    fail "a release in which everything works failed" whole
fi
if release without-tests --without-tests; then
    ! grep -E '^(ctest|check-skips) ' "$scratch/without-tests/calls" ||
        fail "--without-tests ran the tests above" without-tests
    ! grep 'dist: cleared' "$scratch/without-tests/log" || fail "dist said it cleared flags that were not set" without-tests
    grep -q -x 'dpkg-buildpackage -b -us -uc -Pnocheck in .* with DEB_BUILD_OPTIONS=noautodbgsym parallel=[0-9]* nocheck' \
        "$scratch/without-tests/calls" || fail "--without-tests built the Debian packages with their tests" without-tests
    grep -q -x 'cmake --preset web -DSTACK_ARRAY_BUILD_TESTS=OFF' "$scratch/without-tests/calls" ||
        fail "--without-tests configured the tests" without-tests
else
    fail "a release without the tests failed" without-tests
fi
for preset in $presets; do
    if PACKING_NOTHING=$preset release "$preset-packs-nothing" ||
        ! grep -q -x "dist: $preset packed 0 artifacts rather than one" "$scratch/$preset-packs-nothing/log"; then
        fail "a release without $preset's artifact did not fail, saying so" "$preset-packs-nothing"
    fi
done
if PACKING_TWO=web release web-packs-two || ! grep -q -x 'dist: web packed 2 artifacts rather than one' \
    "$scratch/web-packs-two/log"; then
    fail "a release whose web build packed two artifacts did not fail, saying so" web-packs-two
fi
for failing in portable debian; do
    ! FAILING_TESTS=$failing release "$failing-tests-fail" || fail "a release whose $failing tests fail passed" \
        "$failing-tests-fail"
done
if ! SOURCE_DATE_EPOCH=1234567890 release packers-epoch ||
    [[ "$(cat "$scratch/packers-epoch/dist/stack-array-9.9.9.buildinfo")" != "the record of 9.9.9 at 1234567890" ]]; then
    fail "the build record is not of the SOURCE_DATE_EPOCH that the packer set" packers-epoch
fi
((failures == 0)) || exit 1
echo "dist: the release holds the seven artifacts, each tested, and fails without any of them"
