#!/usr/bin/env bash
# package_test.sh CPACK BUILD VERSION HARDENED EPOCH: builds the Debian package
# of the build as another machine would, checks its fields and contents, that
# its files are as a reproducible package must have them, timed at EPOCH, and
# that it packs alike again, and has lintian judge it: any error or warning
# fails. A hardened build must also show none of lintian's hardening tags.
# Last, the source archive must hold no build tree and no repository files.
set -euo pipefail
cpack_command=$1
build_dir=$2
version=$3
hardened=$4
epoch=$5
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# shellcheck source=tests/packing.sh
source "$(dirname "$0")/packing.sh"

pack_reproducibly "$cpack_command" "$build_dir/CPackConfig.cmake" "$out" "stack-array_${version}_*.deb" \
    "$epoch" '/usr/bin/stack-array$'
deb=$packed

# expect_field NAME VALUE: the package's field is VALUE; expect_field_holding
# NAME TEXT: it holds TEXT.
expect_field() {
    local value
    value=$(dpkg-deb --field "$deb" "$1")
    [[ "$value" == "$2" ]] || { echo "field $1 is '$value', expected '$2'"; exit 1; }
}
expect_field_holding() {
    local value
    value=$(dpkg-deb --field "$deb" "$1")
    [[ "$value" == *"$2"* ]] || { echo "field $1 is '$value', expected it to hold '$2'"; exit 1; }
}
expect_field Package stack-array
expect_field Version "$version"
expect_field Section utils
expect_field_holding Depends libc6
expect_field_holding Description 'bounded stack'

contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/stack-array ./usr/share/man/man1/stack-array.1.gz ./usr/share/doc/stack-array/copyright \
    ./usr/share/doc/stack-array/changelog.gz; do
    grep -q " $path\$" <<<"$contents" || { echo "the package lacks $path"; echo "$contents"; exit 1; }
done

if grep -E ' \./usr/(include|share/cmake)/' <<<"$contents"; then
    echo "the package holds the development files above; it is the program's alone"
    exit 1
fi

# --display-info shows the informational tags too, among them the hardening ones.
tags=$(lintian --display-info --fail-on none "$deb")
if grep -E '^[EW]: ' <<<"$tags"; then
    echo "lintian finds the errors or warnings above"
    exit 1
fi
if [[ "$hardened" == 1 ]] && grep -E '^I: .*hardening-' <<<"$tags"; then
    echo "lintian finds the hardened build lacking the hardening above"
    exit 1
fi
# The source archive holds the sources alone: no build tree, no repository.
pack "$cpack_command" "$build_dir/CPackSourceConfig.cmake" "$out"
source_archive=("$out"/stack-array-"$version"-Source.tar.gz)
if tar -tzf "${source_archive[0]}" | grep -E '/(build|\.git)/'; then
    echo "the source archive holds the build trees or repository files above"
    exit 1
fi

echo "package: ${deb##*/} holds the program, its man page, copyright and changelog, reproducibly; lintian is silent"
