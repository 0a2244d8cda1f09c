#!/usr/bin/env bash
# shell_check_test.sh SHELL-CHECK: the check finds every shell script of a
# repository, by its name or by its first line, and fails on a finding in
# any; it passes clean ones, and leaves other files alone. Each row is a
# repository of its own.
set -euo pipefail
shell_check=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
clean=$'#!/usr/bin/env bash\necho "$1"\n'
finding=$'#!/usr/bin/env bash\necho $1\n'
failures=0

# row NAME EXPECTED FILE=TEXT...: a repository of the files, each holding
# its text, where the check passes or fails as EXPECTED says.
row() {
    local name=$1 expected=$2 status=0 file
    shift 2
    git init -q "$scratch/$name"
    for file in "$@"; do
        printf '%s' "${file#*=}" >"$scratch/$name/${file%%=*}"
        git -C "$scratch/$name" add "${file%%=*}"
    done
    bash "$shell_check" "$scratch/$name" >"$scratch/$name.log" 2>&1 || status=$?
    if [[ "$expected" == passes && $status -eq 0 ]] || [[ "$expected" == fails && $status -ne 0 ]]; then
        return
    fi
    printf '%s: the check ended with status %d, where it %s:\n' "$name" "$status" "$expected"
    cat "$scratch/$name.log"
    failures=$((failures + 1))
}

row clean_scripts_pass passes "build=$clean" "test.sh=$clean"
row a_finding_in_a_script_named_sh_fails fails "build=$clean" "test.sh=$finding"
row a_finding_in_a_script_known_by_its_first_line_fails fails "test.sh=$clean" "build=$finding"
row a_finding_in_a_script_run_by_sh_fails fails "run=${finding/env bash/sh}"
row other_files_are_left_alone passes "test.sh=$clean" "notes.txt=echo \$1" "tool.py=$'#!/usr/bin/env python3\n'"

((failures == 0)) || exit 1
echo "shell-check: every script found, each finding failing"
