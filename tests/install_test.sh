#!/usr/bin/env bash
# install_test.sh CMAKE BUILD SOURCE: installs the build into a scratch
# prefix and checks that the program and a man page rendering without
# warnings land where a Unix user looks for them, the page's name line
# giving the synopsis of the program's package in debian/control.
set -euo pipefail
cmake_command=$1
build_dir=$2
source_dir=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake_command" --install "$build_dir" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/stack-array" || { echo "no bin/stack-array under the prefix"; exit 1; }
page="$prefix/share/man/man1/stack-array.1.gz"
test -f "$page" || { echo "no share/man/man1/stack-array.1.gz under the prefix"; exit 1; }

! test -e "$prefix/share/lintian" || { echo "a plain install holds what only the Debian package needs"; exit 1; }

warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1) || { echo "groff cannot render the page:"; echo "$warnings"; exit 1; }
[[ -z "$warnings" ]] || { echo "groff warns:"; echo "$warnings"; exit 1; }
# man's sandbox refuses calls that a library the caller preloads may make, as
# libfaketime's semaphores, and then fails the page for no fault of its own.
rendered=$(MANWIDTH=80 MAN_DISABLE_SECCOMP=1 man -l "$page" 2>&1) ||
    { echo "man -l cannot render the page:"; echo "$rendered"; exit 1; }
for section in NAME SYNOPSIS DESCRIPTION INPUT OUTPUT 'EXIT STATUS' DIAGNOSTICS EXAMPLES; do
    grep -q "^$section\$" <<<"$rendered" || { echo "man -l shows no $section section"; exit 1; }
done
synopsis=$(sed -n 's/^Description: //p' "$source_dir/debian/control" | head -n 1)
grep -q -x -F "       stack-array - $synopsis" <<<"$rendered" ||
    { echo "man -l does not name the program with its package's synopsis, '$synopsis':"; echo "$rendered"; exit 1; }
echo "installed: bin/stack-array and share/man/man1/stack-array.1.gz, rendering without warnings"

