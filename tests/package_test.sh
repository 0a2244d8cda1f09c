#!/usr/bin/env bash
# Builds the Debian package of the build and checks its fields and contents.
set -euo pipefail
build_dir=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack --config "$build_dir/CPackConfig.cmake" -B "$out" >/dev/null
deb=("$out"/stack-array_"$version"_*.deb)
test -f "${deb[0]}" || { echo "no stack-array_${version}_*.deb was built"; exit 1; }

expect_field() {
    local value
    value=$(dpkg-deb --field "${deb[0]}" "$1")
    [[ "$value" == $2 ]] || { echo "field $1 is '$value', expected '$2'"; exit 1; }
}
expect_field Package stack-array
expect_field Version "$version"
expect_field Section utils
expect_field Depends '*libc6*'
expect_field Description '*bounded stack*'

contents=$(dpkg-deb --contents "${deb[0]}")
for path in ./usr/bin/stack-array ./usr/share/man/man1/stack-array.1; do
    grep -q " $path\$" <<<"$contents" || { echo "the package lacks $path"; echo "$contents"; exit 1; }
done
echo "package: ${deb[0]##*/} holds the program and its man page"
