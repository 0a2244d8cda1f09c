#!/usr/bin/env bash
# consumer_test.sh CMAKE BUILD SOURCE GENERATOR COMPILER VERSION WAY [PKG_CONFIG]:
# builds and runs a small project that uses the stack, of the version given,
# and checks what it installs with it.
# WAY is one of:
# - alone: the stack's development component is installed into a scratch
#   prefix and found there by find_package, then the stack is taken through
#   add_subdirectory of the source tree. Neither may see more than the stack:
#   the project's tests, benchmarks and install rules stay its own.
# - installed-with-the-project: add_subdirectory with STACK_ARRAY_INSTALL=ON,
#   whose install must then put the stack's header and package in place,
#   as the development component does, and nothing else.
# - pkg-config: the development component is installed into a scratch
#   prefix, and the consumer is compiled with the flags that PKG_CONFIG
#   gives for it there, and no others.
set -euo pipefail
cmake_command=$1
build_dir=$2
source_dir=$3
generator=$4
compiler=$5
version=$6
way=$7
pkg_config=${8:-}
major=${version%%.*}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# expect_installed PREFIX WHAT: fails unless PREFIX holds the stack's development files alone.
expect_installed() {
    local contents expected
    test -d "$1" || { echo "$2 installed nothing"; exit 1; }
    contents=$(cd "$1" && find . -type f | LC_ALL=C sort)
    expected=$(printf './%s\n' include/stack-array/stack_array.hpp share/cmake/stack-array/stack-array-config-version.cmake \
        share/cmake/stack-array/stack-array-config.cmake share/doc/stack-array/LICENSE share/pkgconfig/stack-array.pc)
    if [[ "$contents" != "$expected" ]]; then
        printf '%s holds:\n%s\ninstead of:\n%s\n' "$2" "$contents" "$expected"
        exit 1
    fi
}

expected=$'Stack [ 0 ]= 1\nStack [ 1 ]= 2\n-100000'
# consume NAME ARGUMENT...: configures, builds and runs the consumer, with the
# arguments given to its configuration.
consume() {
    local name=$1
    shift
    "$cmake_command" -S "$source_dir/tests/consumer" -B "$scratch/$name" -G "$generator" \
        -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >"$scratch/$name.log" 2>&1 ||
        { cat "$scratch/$name.log"; echo "the consumer does not configure $name"; exit 1; }
    "$cmake_command" --build "$scratch/$name" >>"$scratch/$name.log" 2>&1 ||
        { cat "$scratch/$name.log"; echo "the consumer does not build $name"; exit 1; }
    local output
    output=$("$scratch/$name/consumer")
    [[ "$output" == "$expected" ]] || { echo "the consumer built $name printed '$output'"; exit 1; }
    if grep -F "$source_dir/src" "$scratch/$name/compile_commands.json"; then
        echo "the consumer built $name sees the program's own headers"
        exit 1
    fi
    if "$cmake_command" --build "$scratch/$name" --target help | grep -E 'stack-array-(unit|end-to-end)'; then
        echo "the consumer built $name sees the targets above of the stack's own project"
        exit 1
    fi
}
# has_install_rules NAME: whether the consumer built as NAME can be installed.
has_install_rules() {
    "$cmake_command" --build "$scratch/$1" --target help | grep -qw install
}

case $way in
alone)
    "$cmake_command" --install "$build_dir" --prefix "$scratch/prefix" --component development >/dev/null
    expect_installed "$scratch/prefix" "the development component"
    consume from-an-install -DCMAKE_PREFIX_PATH="$scratch/prefix"
    # The same major version serves, as any version of it asked for; another major
    # version moved the header, and is refused.
    for wanted in "$major" "$version"; do
        consume "from-an-install-asking-for-$wanted" -DCMAKE_PREFIX_PATH="$scratch/prefix" \
            -DSTACK_ARRAY_VERSION_WANTED="$wanted"
    done
    for wanted in "$((major - 1)).0" "$((major + 1)).0" "$major.99"; do
        if "$cmake_command" -S "$source_dir/tests/consumer" -B "$scratch/asking-for-$wanted" -G "$generator" \
            -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_PREFIX_PATH="$scratch/prefix" \
            -DSTACK_ARRAY_VERSION_WANTED="$wanted" >"$scratch/asking-for-$wanted.log" 2>&1; then
            echo "the install of version $version serves a consumer that asks for $wanted"
            exit 1
        fi
    done
    consume from-source -DSTACK_ARRAY_SOURCE_DIR="$source_dir"
    if has_install_rules from-source; then
        echo "the consumer built from source has install rules of the stack's, which it did not ask for"
        exit 1
    fi
    echo "the stack serves other projects: through find_package and through add_subdirectory"
    ;;
installed-with-the-project)
    consume installing -DSTACK_ARRAY_SOURCE_DIR="$source_dir" -DSTACK_ARRAY_INSTALL=ON
    "$cmake_command" --install "$scratch/installing" --prefix "$scratch/prefix" >/dev/null
    expect_installed "$scratch/prefix" "the install of a project that adds the stack with STACK_ARRAY_INSTALL=ON"
    consume from-its-install -DCMAKE_PREFIX_PATH="$scratch/prefix"
    echo "with STACK_ARRAY_INSTALL=ON, a project that adds the stack installs it, and the install serves"
    ;;
pkg-config)
    "$cmake_command" --install "$build_dir" --prefix "$scratch/prefix" --component development >/dev/null
    # Only the scratch prefix's files, whatever else this machine has installed.
    export PKG_CONFIG_LIBDIR=$scratch/prefix/share/pkgconfig
    found_version=$("$pkg_config" --modversion stack-array)
    [[ "$found_version" == "$version" ]] || { echo "pkg-config gives version '$found_version', not $version"; exit 1; }
    read -ra flags <<<"$("$pkg_config" --cflags stack-array)"
    [[ "${flags[*]}" == "-I$scratch/prefix/include" ]] ||
        { echo "pkg-config gives '${flags[*]}', not the installed header's folder"; exit 1; }
    "$compiler" -std=c++17 -Wall -Wextra -Wpedantic -Werror "${flags[@]}" "$source_dir/tests/consumer/consumer.cpp" \
        -o "$scratch/consumer"
    output=$("$scratch/consumer")
    [[ "$output" == "$expected" ]] || { echo "the consumer built through pkg-config printed '$output'"; exit 1; }
    echo "the stack serves other projects through pkg-config, at the prefix it was installed into"
    ;;
*)
    echo "consumer_test.sh: no way '$way'"
    exit 2
    ;;
esac
