#!/usr/bin/env bash
# packing_test.sh CMAKE SOURCE: what makes every package and archive rebuild
# to the byte, and the checks that the package and archive tests make of it,
# each on small fixtures:
# - the release's time is the changelog's date, to the second, in any offset;
# - a SOURCE_DATE_EPOCH that the packer sets wins over it;
# - staged files owned by someone else, under any umask and at any time,
#   are packed as tarballs and ZIPs whose members are sorted, timed at the
#   release, owned by root and of mode 0755 or 0644;
# - the check of members fails on one with another owner or group, timed a
#   second off, of another mode, or out of order;
# - the check that packs again fails when the umask, the time zone or the
#   locale change what is packed.
set -euo pipefail
cmake_command=$1
source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=tests/packing.sh
source "$source_dir/tests/packing.sh"
epoch=1798070400 # Thu, 24 Dec 2026 00:00:00 +0000

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

# The release's time, as cmake/release.cmake reads it from a changelog whose
# top entry has the date given, against date's reading of the same date.
release_time_of() {
    local project=$scratch/project
    mkdir -p "$project/debian"
    printf 'stack-array (1.2.3-1) unstable; urgency=medium\n\n  * A change.\n\n -- A Developer <dev@example.invalid>  %s\n' \
        "$1" >"$project/debian/changelog"
    # shellcheck disable=SC2016 # CMake's own variable
    printf 'include(%s)\nmessage(STATUS "${CPACK_STACK_ARRAY_RELEASE_TIME}")\n' "$source_dir/cmake/release.cmake" \
        >"$scratch/release-time.cmake"
    "$cmake_command" -DPROJECT_SOURCE_DIR="$project" -P "$scratch/release-time.cmake" | sed -n 's/^-- //p'
}
for date in 'Thu, 24 Dec 2026 00:00:00 +0000' 'Thu, 01 Jan 1970 00:00:01 +0000' 'Tue, 29 Feb 2028 23:59:59 +0000' \
    'Wed, 01 Mar 2028 00:00:00 -0130' 'Sat, 31 Dec 2033 12:34:56 +1400' 'Mon, 28 Feb 2000 18:00:00 +0530'; do
    [[ "$(release_time_of "$date")" == "$(date -u -d "$date" +%s)" ]] ||
        fail "the release time of '$date' is $(release_time_of "$date"), not $(date -u -d "$date" +%s)"
done

# What CPack's runs take for SOURCE_DATE_EPOCH, given the packer's own.
epoch_packed_with() {
    # shellcheck disable=SC2016 # CMake's own variable
    printf 'include(%s)\nmessage(STATUS "$ENV{SOURCE_DATE_EPOCH}")\n' "$source_dir/cmake/cpack-project-config.cmake" \
        >"$scratch/epoch.cmake"
    env "$@" "$cmake_command" -DCPACK_STACK_ARRAY_RELEASE_TIME=$epoch -P "$scratch/epoch.cmake" | sed -n 's/^-- //p'
}
[[ "$(epoch_packed_with -u SOURCE_DATE_EPOCH)" == "$epoch" ]] || fail "without SOURCE_DATE_EPOCH, the packing is not timed at the release"
[[ "$(epoch_packed_with SOURCE_DATE_EPOCH=)" == "$epoch" ]] || fail "with an empty SOURCE_DATE_EPOCH, the packing is not timed at the release"
[[ "$(epoch_packed_with SOURCE_DATE_EPOCH=1234567890)" == 1234567890 ]] ||
    fail "the packer's own SOURCE_DATE_EPOCH was not kept"

# staged GENERATOR: a staged folder as CPack leaves it, with files of
# someone else's, under umask 077, timed now, normalized and packed by the
# project's scripts as GENERATOR packs; gives the package's path.
staged() {
    local staging=$scratch/staging-$1 top=stack-array-1.2.3 extension=tar.gz
    [[ "$1" == ZIP ]] && extension=zip
    mkdir -p "$staging/$top/bin" "$staging/$top/share/doc"
    (
        umask 077
        echo program >"$staging/$top/bin/stack-array"
        chmod u+x "$staging/$top/bin/stack-array"
        echo licence >"$staging/$top/share/doc/LICENSE"
        echo readme >"$staging/$top/README.txt"
    )
    if ((EUID == 0)); then
        chown -R 1234:5678 "$staging"
    fi
    echo "an archive of CPack's" >"$staging/$top.$extension"
    SOURCE_DATE_EPOCH=$epoch "$cmake_command" -DCPACK_TEMPORARY_DIRECTORY="$staging/$top" \
        -P "$source_dir/cmake/normalize-staging.cmake"
    "$cmake_command" -DCPACK_GENERATOR="$1" -DCPACK_PACKAGE_FILES="$staging/$top.$extension" \
        -DCPACK_TEMPORARY_DIRECTORY="$staging/$top" -DCPACK_INCLUDE_TOPLEVEL_DIRECTORY=1 \
        -P "$source_dir/cmake/reproducible-archive.cmake"
    echo "$staging/$top.$extension"
}
for generator in TGZ ZIP; do
    archive=$(staged $generator)
    (expect_normalized_members "$archive" $epoch '/bin/stack-array$') ||
        fail "the $generator archive of someone else's files is not normalized"
done

# tarball NAME TAR-OPTION...: a tarball of a folder and a file in it, made
# with the options given after those of a normalized one.
tarball() {
    local folder=$scratch/$1
    mkdir -p "$folder/top"
    echo text >"$folder/top/file"
    chmod 0644 "$folder/top/file"
    chmod 0755 "$folder/top"
    shift
    tar -C "$(dirname "$folder/top")" -czf "$folder.tar.gz" --format=gnu --sort=name --owner=0 --group=0 \
        --numeric-owner --mtime=@$epoch "$@" top
    echo "$folder.tar.gz"
}
(expect_normalized_members "$(tarball normalized)" $epoch '^$' >/dev/null) ||
    fail "a normalized tarball fails the check"
for odd in 'another_owner --owner=1234' 'another_group --group=5678' "a_second_late --mtime=@$((epoch + 1))" \
    "a_second_early --mtime=@$((epoch - 1))" 'another_mode --mode=go+w' 'out_of_order --sort=none --no-recursion top/file top'; do
    # shellcheck disable=SC2086 # the options are to be split
    ! (expect_normalized_members "$(tarball $odd)" $epoch '^$' >/dev/null) ||
        fail "a tarball with ${odd%% *} passes the check"
done

# A CPack that packs one file of what it is given to vary, normalized, into
# OUT: pack_reproducibly must see every change of the three.
fake_cpack=$scratch/cpack
cat >"$fake_cpack" <<'FAKE'
#!/usr/bin/env bash
# cpack --config CONFIG -B OUT
set -euo pipefail
out=$4/packed
mkdir -p "$out/top"
case $VARIED in
nothing) echo alike ;;
umask) umask ;;
time_zone) date +%z ;;
locale) locale charmap ;;
esac >"$out/top/file"
chmod 0644 "$out/top/file"
chmod 0755 "$out/top"
tar -C "$out" -czf "$4/top.tar.gz" --format=gnu --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime=@$EPOCH top
FAKE
chmod +x "$fake_cpack"
for varied in nothing umask time_zone locale; do
    status=0
    (VARIED=$varied EPOCH=$epoch pack_reproducibly "$fake_cpack" config "$scratch/pack-$varied" 'top.tar.gz' $epoch '^$') \
        >/dev/null || status=$?
    if [[ "$varied" == nothing && "$status" != 0 || "$varied" != nothing && "$status" == 0 ]]; then
        fail "packing twice did not $([[ $varied == nothing ]] && echo pass || echo fail) when the $varied changes the bytes"
    fi
done

((failures == 0)) || exit 1
echo "packing: the release's time, SOURCE_DATE_EPOCH, normalized members and their checks, and packing again, hold"
