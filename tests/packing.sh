# shellcheck shell=bash
# Sourced by the package and archive tests: packs as another machine would,
# and checks what every package and archive must be to rebuild to the byte.

# pack CPACK CONFIG OUT [UMASK TZ LOCALE]: runs CPack with the configuration,
# into OUT, without SOURCE_DATE_EPOCH, so that only the changelog's date can
# be used, and by default under a umask, time zone and locale unlike a
# build's: 077, Pacific/Kiritimati (UTC+14) and C.UTF-8.
pack() {
    (umask "${4:-077}" && env -u SOURCE_DATE_EPOCH TZ="${5:-Pacific/Kiritimati}" LC_ALL="${6:-C.UTF-8}" \
        "$1" --config "$2" -B "$3" >/dev/null)
}

# expect_packed_alike CPACK CONFIG ARCHIVE: packs again, under umask 022, UTC
# and the C locale, and fails unless that gives ARCHIVE byte for byte.
expect_packed_alike() {
    local again
    again=$(mktemp -d)
    pack "$1" "$2" "$again" 022 UTC C
    if ! cmp "$3" "$again/${3##*/}"; then
        rm -rf "$again"
        echo "packed again elsewhere, ${3##*/} is not the same"
        exit 1
    fi
    rm -rf "$again"
}

# pack_reproducibly CPACK CONFIG OUT PATTERN EPOCH PROGRAMS: packs as pack
# does, fails unless OUT then holds a file that matches the glob PATTERN, and
# checks that file as expect_normalized_members, given EPOCH and PROGRAMS,
# and expect_packed_alike do. Leaves the file's path in packed.
pack_reproducibly() {
    pack "$1" "$2" "$3"
    # shellcheck disable=SC2206 # the pattern is to be expanded
    local matches=("$3"/$4)
    test -f "${matches[0]}" || { echo "no $4 was built"; ls "$3"; exit 1; }
    packed=${matches[0]}
    expect_normalized_members "$packed" "$5" "$6"
    expect_packed_alike "$1" "$2" "$packed"
}

# expect_normalized_members ARCHIVE EPOCH PROGRAMS: fails unless the members of
# ARCHIVE (a .tar.gz or a .zip) come sorted by name, are
# each timed at EPOCH and owned by root (a ZIP records no owner at all), and
# have mode 0755 for folders and for members whose names match the extended
# regular expression PROGRAMS, 0644 for the rest.
expect_normalized_members() {
    local archive=$1 epoch=$2 programs=$3 listing time
    time=$(date -u -d "@$epoch" +%Y-%m-%dT%H:%M:%S)
    case $archive in
    *.zip)
        if zipinfo -v "$archive" | grep 'subfield with ID'; then
            echo "$archive holds the owners or local times above"
            exit 1
        fi
        time=$(date -u -d "@$epoch" +%Y%m%d.%H%M%S)
        listing=$(zipinfo -T "$archive" | awk '$3 == "unx" { print $1, "0/0", $7, $8 }')
        ;;
    *)
        listing=$(TZ=UTC tar -tzv --numeric-owner --full-time -f "$archive" |
            awk '{ print $1, $2, $4 "T" $5, $6 }')
        ;;
    esac
    local mode owner when name expected_mode
    while read -r mode owner when name; do
        if [[ "$name" == */ ]]; then
            expected_mode=drwxr-xr-x
        elif [[ "$name" =~ $programs ]]; then
            expected_mode=-rwxr-xr-x
        else
            expected_mode=-rw-r--r--
        fi
        if [[ "$mode $owner $when" != "$expected_mode 0/0 $time" ]]; then
            echo "$archive holds $name as '$mode $owner $when', not '$expected_mode 0/0 $time'"
            exit 1
        fi
    done <<<"$listing"
    local names
    names=$(cut -d ' ' -f 4 <<<"$listing")
    if [[ "$names" != "$(LC_ALL=C sort <<<"$names")" ]]; then
        echo "$archive holds its members out of order:"
        echo "$names"
        exit 1
    fi
}
