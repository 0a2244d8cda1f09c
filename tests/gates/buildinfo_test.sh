#!/usr/bin/env bash
# buildinfo_test.sh BUILDINFO: the record of how a release was built names its
# version, its commit, saying when the tree held changes not committed, the
# time it was given, and the package and version of every compiler's parts
# and every tool, for this machine and each other that a release is for,
# both packages where one diverts the other's file. It
# runs in a repository of its own, with stand-ins for the compilers, whose
# parts lie in a folder of their own, each held by a package named after it,
# and for the tools and dpkg-query.
set -euo pipefail
buildinfo=$1
# A distribution's build of the package may have no git, which the record reads.
# shellcheck source=tests/skips.sh
source "${BASH_SOURCE[0]%/*}/../skips.sh"
skip_unless_on_path git "and the record names the commit with it"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

tree=$scratch/tree
mkdir -p "$tree/.ci"
cp "$buildinfo" "$tree/.ci/buildinfo"
git -C "$tree" init --quiet
git -C "$tree" add .ci
git -C "$tree" -c user.name=fixture -c user.email=fixture@example.invalid commit --quiet -m fixture

fakes=$scratch/fakes
parts=$scratch/parts
mkdir -p "$fakes"
# Every compiler of a release, each of whose parts its stand-in gives in a
# folder named after it. mingw-w64's has no C library, as mingw-w64's own.
compilers=(g++ aarch64-linux-gnu-g++ riscv64-linux-gnu-g++ x86_64-w64-mingw32-g++-posix)
tools=(em++ clang-14 wasm-ld-14 node cmake ctest cpack ninja dpkg-buildpackage dh dpkg-deb dpkg-shlibdeps gzip tar zip
    sha256sum)
for compiler in "${compilers[@]}"; do
    mkdir -p "$parts/$compiler"
    for part in cc1plus as ld strip libc.a libstdc++.a libgcc.a libmsvcrt.a libc.so.6 libstdc++.so.6 libgcc_s.so.1; do
        [[ "$compiler/$part" == x86_64-w64-mingw32-g++-posix/libc.a ]] || touch "$parts/$compiler/$part"
    done
    cat >"$fakes/$compiler" <<FAKE
#!/usr/bin/env bash
part=\${1#*=}
if [[ -e "$parts/$compiler/\$part" ]]; then echo "$parts/$compiler/\$part"; else echo "\$part"; fi
FAKE
done
for program in "${tools[@]}"; do
    printf '#!/usr/bin/env bash\n' >"$fakes/$program"
done
# A part's package is its compiler's, toolchain-COMPILER; a tool's is
# tool-PROGRAM; each at version 1.0-its own name. g++'s strip is diverted,
# as binutils-multiarch diverts it, by a package of its own beside g++'s,
# and its shared C++ library is told with its architecture, as dpkg tells
# that of a package of more than one.
cat >"$fakes/dpkg-query" <<FAKE
#!/usr/bin/env bash
case \$1 in
--search)
    case \$2 in
    $parts/g++/strip)
        printf 'diversion by diverting from: %s\\n' "\$2"
        printf 'diversion by diverting to: %s.single\\n' "\$2"
        echo "diverting, toolchain-g++: \$2" ;;
    $parts/g++/libstdc++.so.6) echo "toolchain-g++:amd64: \$2" ;;
    $parts/*) compiler=\${2#$parts/}; echo "toolchain-\${compiler%%/*}: \$2" ;;
    $fakes/*) echo "tool-\${2##*/}: \$2" ;;
    *) exit 1 ;;
    esac ;;
--show) echo "1.0-\${3}" ;;
esac
FAKE
chmod +x "$fakes"/*

# record [VARIABLE=VALUE...]: the record, made with those variables set; what
# the script says on stderr is kept apart, as a shell adds its own lines there.
record() {
    env "$@" PATH="$fakes:$PATH" bash "$tree/.ci/buildinfo" 9.9.9 1798070400 2>"$scratch/errors"
}
expected_packages=$(printf 'toolchain-%s\n' "${compilers[@]}"; printf 'tool-%s\n' "${compilers[@]}" "${tools[@]}"
    echo diverting)
expected_packages=$(LC_ALL=C sort <<<"$expected_packages" | sed 's/.*/ & 1.0-&/')
commit=$(git -C "$tree" rev-parse HEAD)

failures=0
# expect NAME COMMIT_LINE [VARIABLE=VALUE...]: the record, made with those
# variables set, must be the fixture's, with that line for the commit.
expect() {
    local name=$1 commit_line=$2 got wanted status=0
    shift 2
    got=$(record "$@") || status=$?
    wanted=$(printf 'Source: stack-array 9.9.9\n%s\nSOURCE_DATE_EPOCH: 1798070400\nPackages:\n%s' "$commit_line" "$expected_packages")
    if ((status != 0)) || [[ "$got" != "$wanted" ]]; then
        echo "$name: the record, of status $status, differs from what it should be (< what it is, > what it should be):"
        diff <(echo "$got") <(echo "$wanted") || true
        echo "and its stderr:"
        cat "$scratch/errors"
        failures=$((failures + 1))
    fi
}
expect a_clean_tree "Commit: $commit"
# A locale that no system has: bash warns of it on stderr, and the record
# stays as it is.
expect a_locale_not_installed "Commit: $commit" LC_ALL=xx_XX.UTF-8
echo "a change" >"$tree/changed.txt"
expect a_tree_with_changes "Commit: $commit, with changes not committed"
((failures == 0)) || exit 1
echo "buildinfo: the record names the commit, its state, the time and every package that builds a release"
