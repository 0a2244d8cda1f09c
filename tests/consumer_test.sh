#!/usr/bin/env bash
# Installs the stack's header and CMake package into a scratch prefix, then
# builds and runs a small project that uses it, once through find_package and
# once through add_subdirectory of the source tree. Neither may see more than
# the stack: the project's tests, benchmarks and install rules stay its own.
set -euo pipefail
cmake_command=$1
build_dir=$2
source_dir=$3
generator=$4
compiler=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$cmake_command" --install "$build_dir" --prefix "$scratch/prefix" --component development >/dev/null
for path in include/stack_array.hpp share/cmake/stack-array/stack-array-config.cmake \
    share/cmake/stack-array/stack-array-config-version.cmake; do
    test -f "$scratch/prefix/$path" || { echo "the development component lacks $path"; exit 1; }
done

expected=$'Stack [ 0 ]= 1\nStack [ 1 ]= 2\n-100000'
# consume WAY ARGUMENT...: configures, builds and runs the consumer.
consume() {
    local way=$1
    shift
    "$cmake_command" -S "$source_dir/tests/consumer" -B "$scratch/$way" -G "$generator" \
        -DCMAKE_CXX_COMPILER="$compiler" "$@" >"$scratch/$way.log" 2>&1 ||
        { cat "$scratch/$way.log"; echo "the consumer does not configure $way"; exit 1; }
    "$cmake_command" --build "$scratch/$way" >>"$scratch/$way.log" 2>&1 ||
        { cat "$scratch/$way.log"; echo "the consumer does not build $way"; exit 1; }
    local output
    output=$("$scratch/$way/consumer")
    [[ "$output" == "$expected" ]] || { echo "the consumer built $way printed '$output'"; exit 1; }
    if "$cmake_command" --build "$scratch/$way" --target help | grep -E 'stack-array-(unit|end-to-end)|install'; then
        echo "the consumer built $way sees the targets above of the stack's own project"
        exit 1
    fi
}
consume from-an-install -DCMAKE_PREFIX_PATH="$scratch/prefix"
consume from-source -DSTACK_ARRAY_SOURCE_DIR="$source_dir"
echo "the stack serves other projects: through find_package and through add_subdirectory"
