# shellcheck shell=bash
# Sourced by the scripts that run in a Debian 12 root of their own: a root
# made once by mmdebstrap, kept as a tarball in a cache outside the tree
# ($XDG_CACHE_HOME/stack-array, or ~/.cache/stack-array), and unpacked
# afresh for each use. Needs root, for the roots' own mounts.

# root_tarball NAME MMDEBSTRAP-OPTION...: the tarball of the root NAME, made
# with the options where it is not there yet, with this machine's Debian
# sources, to reach the packages as it does.
root_tarball() {
    local name=$1 cache=${XDG_CACHE_HOME:-$HOME/.cache}/stack-array sources=() file
    shift
    local tarball=$cache/$name.tar
    if [[ ! -f "$tarball" ]]; then
        mkdir -p "$cache"
        for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
            [[ ! -f "$file" ]] || sources+=("$file")
        done
        echo "making a Debian 12 root in $tarball" >&2
        mmdebstrap --quiet --format=tar "$@" bookworm "$tarball.partial" "${sources[@]}" >&2
        mv "$tarball.partial" "$tarball"
    fi
    echo "$tarball"
}

# unpack_root TARBALL FOLDER: the root, unpacked into FOLDER, with this
# machine's name servers.
unpack_root() {
    tar -C "$2" -xf "$1"
    cp /etc/resolv.conf "$2/etc/resolv.conf"
}

# with_root_mounts FOLDER COMMAND...: runs the command on this machine, as
# root, with a login's variables and no others, in a namespace of its own
# whose mounts and processes all end with it, with the root's /proc, /dev and
# /sys mounted as a build in it needs them.
with_root_mounts() {
    # shellcheck disable=SC2016 # the inner bash expands them
    unshare --mount --propagation private --pid --fork -- bash -c '
        set -e
        mount -t proc proc "$1/proc"
        mount --rbind /dev "$1/dev"
        mount --rbind /sys "$1/sys"
        shift
        exec env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb "$@"' with_root_mounts "$@"
}

# in_root FOLDER COMMAND NAME=VALUE...: runs the command with bash in the
# root, as root, with a login's variables and those given and no others.
in_root() {
    local root=$1 command=$2
    shift 2
    with_root_mounts "$root" chroot "$root" env "$@" bash -c "$command"
}
