#!/usr/bin/env bash
# copyright_test.sh CMAKE SOURCE: configuring checks that debian/copyright,
# every package's copyright file, says what LICENSE says. Each row changes
# a copy of the two files and the check must pass or fail as the row says;
# failing, it must name debian/copyright.
set -euo pipefail
cmake_command=$1
source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
# row VERDICT NAME FILE SED: the check on the tree's two files, with the sed
# script applied to FILE (debian/copyright or LICENSE), must give VERDICT.
row() {
    local verdict=$1 name=$2 file=$3 script=$4 tree=$scratch/$2 status=0
    mkdir -p "$tree/debian"
    cp "$source_dir/LICENSE" "$tree/LICENSE"
    cp "$source_dir/debian/copyright" "$tree/debian/copyright"
    sed -i "$script" "$tree/$file"
    "$cmake_command" -DPROJECT_SOURCE_DIR="$tree" -P "$source_dir/cmake/check-copyright.cmake" \
        >"$tree.log" 2>&1 || status=$?
    if [[ "$verdict" == passes ]] && ((status != 0)); then
        echo "$name: the check fails:"
        cat "$tree.log"
        failures=$((failures + 1))
    elif [[ "$verdict" == fails ]] && { ((status == 0)) || ! grep -q 'debian/copyright does not give' "$tree.log"; }; then
        echo "$name: the check does not fail, naming debian/copyright:"
        cat "$tree.log"
        failures=$((failures + 1))
    fi
}
row passes the_tree_as_it_is LICENSE ''
row fails a_word_of_the_licence_changed debian/copyright 's/free of charge/for a fee/'
row fails another_holder_in_the_licence LICENSE 's/The stack-array developers/Someone else/'
row fails the_blank_lines_of_the_licence_left_out debian/copyright '/^ \.$/d'
# shellcheck disable=SC2016 # sed's own $, the last line
row fails the_licence_cut_short debian/copyright '$d'
((failures == 0)) || exit 1
echo "copyright: configuring fails unless debian/copyright gives LICENSE's copyright line and text"
