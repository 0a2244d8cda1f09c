#!/usr/bin/env bash
# page_build_test.sh CMAKE SOURCE: the page's build tree, configured from its
# preset, builds with plain `cmake --build` in an environment that holds only
# the search path and the home folder: what its tools need, such as where
# Node.js finds em++'s modules, is kept in the tree.
set -euo pipefail
cmake_command=$1
source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

clean=(env -i PATH="$PATH" HOME="$HOME")
(cd "$source_dir" && "${clean[@]}" "$cmake_command" --preset page -B "$scratch/page") >"$scratch/configure.log" 2>&1 ||
    { echo "the page's preset does not configure:"; cat "$scratch/configure.log"; exit 1; }
"${clean[@]}" "$cmake_command" --build "$scratch/page" >"$scratch/build.log" 2>&1 ||
    { echo "plain cmake --build fails in the page's build tree:"; cat "$scratch/build.log"; exit 1; }
test -f "$scratch/page/site/index.html" || { echo "the page's build tree built no site/index.html"; exit 1; }
echo "page build: the page's tree, configured from its preset, builds with nothing more in the environment"
