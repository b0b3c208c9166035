#!/bin/sh
# Runs one battery of tool invocations with the tools of two build trees and
# compares what they did: standard output, standard error, exit codes and the
# bytes of every file each run left behind.  Meant for refactors, where all of
# that must stay the same.
#
#   scripts/compare-tool-runs.sh BEFORE_BUILD AFTER_BUILD
#
# Each build tree must hold hdrgen/hdrgen, davod/davod, blkcheck/blkcheck,
# lib/libmorvex.a and the test programs tests/davod/davod_target_*.  The input
# files are made once (with BEFORE's tools) and copied to both sides, so both
# sides work on the same bytes.  Normalised: the build tree's path, the seconds
# davod prints and hdrgen's date line (SOURCE_DATE_EPOCH is fixed for every
# hdrgen run but those that check the runs without it or with it empty).
# Prints "identical" and exits 0, or prints the differences and exits 1.
# The sh -c scripts below take the tools as $0, $1...: single quotes on purpose.
# shellcheck disable=SC2016
set -eu

if [ $# -ne 2 ] || [ ! -d "$1" ] || [ ! -d "$2" ]; then
    echo "usage: $0 BEFORE_BUILD AFTER_BUILD" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
for tree in "$before" "$after"; do
    for tool in hdrgen/hdrgen davod/davod blkcheck/blkcheck; do
        if [ ! -x "$tree/$tool" ]; then
            echo "$0: $tree/$tool is missing (build the tools first)" >&2
            exit 2
        fi
    done
done

scratch=$(mktemp -d)
# COMPARE_KEEP=1 keeps the scratch folder (its path is printed) to look at.
if [ -n "${COMPARE_KEEP:-}" ]; then
    echo "outputs kept in $scratch" >&2
else
    trap 'rm -rf "$scratch"' EXIT
fi

# Input files, made once.
fixtures="$scratch/fixtures"
mkdir -p "$fixtures"
for program in "$before"/tests/davod/davod_target_*; do
    [ -x "$program" ] || continue
    cp "$program" "$fixtures/"
done
if ! ls "$fixtures"/davod_target_* >/dev/null 2>&1; then
    echo "$0: $before/tests/davod/davod_target_* are missing (build davod_test)" >&2
    exit 2
fi
# A program built the documented way: hdrgen's header with the default
# signature, the library from BEFORE, and one with a user area.
(
    cd "$fixtures"
    SOURCE_DATE_EPOCH=0 "$before/hdrgen/hdrgen" /o=plain.h >/dev/null
    SOURCE_DATE_EPOCH=0 "$before/hdrgen/hdrgen" "user area program" /us=64 /c=crc32 /o=user.h >/dev/null
    for kind in plain user; do
        cat >"$kind.c" <<EOF
#include <stdio.h>
#include "morvex.h"
#include "$kind.h"
int main(int argc, char **argv) {
    int status = morvex(blk_self_path(argc > 0 ? argv[0] : ""), 8000);
    printf("%d\n", status);
    return status;
}
EOF
        cc -O0 -o "$kind" -I"$source_dir/include" "$kind.c" "$before/lib/libmorvex.a"
        rm -f "$kind.c" "$kind.h"
    done
    printf 'user data from a file\n' >userdata.txt
    head -c 31001 /dev/zero | tr '\0' 'u' >toolarge.txt
    printf 'no signature in here\n' >nosig.bin
)

# run SIDE_DIR NAME CMD...: runs CMD in the case's own folder (a fresh copy
# of the fixtures) and keeps its outputs.
run() {
    side=$1
    name=$2
    shift 2
    work="$side/work/$name"
    mkdir -p "$work" "$side/out"
    cp -p "$fixtures"/* "$work/"
    rc=0
    (cd "$work" && "$@") >"$side/out/$name.stdout" 2>"$side/out/$name.stderr" </dev/null || rc=$?
    echo "$rc" >"$side/out/$name.rc"
}

battery() {
    side=$1
    tree=$2
    H="$tree/hdrgen/hdrgen"
    D="$tree/davod/davod"
    B="$tree/blkcheck/blkcheck"
    SOURCE_DATE_EPOCH=1700000000
    export SOURCE_DATE_EPOCH

    # hdrgen
    run "$side" hdrgen-none "$H"
    run "$side" hdrgen-sig "$H" "Brown Fox jumps"
    run "$side" hdrgen-all "$H" "Brown Fox" /US=128 /O=sig.h /C=crc32
    run "$side" hdrgen-chksum8 "$H" "abcdefgh" /c=chksum8 /o=x.h
    run "$side" hdrgen-max "$H" "0123456789012345678901234567890123456789" /us=31000
    run "$side" hdrgen-maxplus "$H" "01234567890123456789012345678901234567890"
    run "$side" hdrgen-short "$H" "1234567"
    run "$side" hdrgen-eight "$H" "12345678"
    run "$side" hdrgen-blanks "$H" "  padded sig	 "
    run "$side" hdrgen-nonprint "$H" "$(printf 'bad\001signature')"
    run "$side" hdrgen-us0 "$H" "abcdefghij" /us=0
    run "$side" hdrgen-us1 "$H" "abcdefghij" /us=1
    run "$side" hdrgen-us31001 "$H" "abcdefghij" /us=31001
    run "$side" hdrgen-usneg "$H" "abcdefghij" /us=-5
    run "$side" hdrgen-usjunk "$H" "abcdefghij" /us=12x
    run "$side" hdrgen-usempty "$H" "abcdefghij" /us=
    run "$side" hdrgen-cbad "$H" "abcdefghij" /c=md5
    run "$side" hdrgen-cempty "$H" "abcdefghij" /c=
    run "$side" hdrgen-oempty "$H" "abcdefghij" /o=
    run "$side" hdrgen-odir "$H" "abcdefghij" /o=nodir/x.h
    run "$side" hdrgen-question "$H" "abcdefghij" /?
    run "$side" hdrgen-unknown "$H" "abcdefghij" /zz
    run "$side" hdrgen-extra "$H" "abcdefghij" extra words
    run "$side" hdrgen-help "$H" --help
    run "$side" hdrgen-version "$H" --version
    run "$side" hdrgen-helpfile sh -c 'echo > --help && exec "$0" --help' "$H"
    run "$side" hdrgen-epochbad env SOURCE_DATE_EPOCH=abc "$H" "abcdefghij"
    run "$side" hdrgen-epochempty env SOURCE_DATE_EPOCH= "$H" "abcdefghij"
    run "$side" hdrgen-noepoch env -u SOURCE_DATE_EPOCH "$H" "abcdefghij" /o=date.h

    # davod: every function and switch
    for fn in crc32 chksum8 chksum32; do
        for area in 0 40; do
            t=davod_target_${fn}_$area
            run "$side" "davod-$t" "$D" "$t" /s=e2e_target_sig /c=$fn
            run "$side" "davod-$t-vb" "$D" "$t" /s=e2e_target_sig /c=$fn /vb
            run "$side" "davod-$t-n" "$D" "$t" /s=e2e_target_sig /c=$fn /n
            run "$side" "davod-$t-nofn" "$D" "$t" /s=e2e_target_sig
            run "$side" "davod-$t-us" "$D" "$t" /s=e2e_target_sig /c=$fn /us=hello
            run "$side" "davod-$t-uf" "$D" "$t" /s=e2e_target_sig /c=$fn /uf=userdata.txt /vb
            run "$side" "davod-$t-ufbig" "$D" "$t" /s=e2e_target_sig /c=$fn /uf=toolarge.txt
            run "$side" "davod-$t-ufnone" "$D" "$t" /s=e2e_target_sig /c=$fn /uf=missing.txt
            run "$side" "davod-$t-check" sh -c '"$0" "$1" /s=e2e_target_sig /c="$2" && "$3" "$1" && "$3" --mark "$1" && ./"$1"' "$D" "$t" "$fn" "$B"
            run "$side" "davod-$t-twice" sh -c '"$0" "$1" /s=e2e_target_sig /c="$2"; "$0" "$1" /s=e2e_target_sig /c="$2"' "$D" "$t" "$fn"
        done
    done
    t=davod_target_crc32_0
    run "$side" davod-otherfn "$D" "$t" /s=e2e_target_sig /c=chksum8
    run "$side" davod-badfn "$D" "$t" /s=e2e_target_sig /c=md5
    run "$side" davod-nosig123 "$D" "$t" /s=nosig123 /c=crc32
    run "$side" davod-wrongsig "$D" "$t" /s=not_the_signature
    run "$side" davod-shortsig "$D" "$t" /s=short7
    run "$side" davod-shortsig-otherfn "$D" "$t" /s=short7 /c=chksum8
    run "$side" davod-default "$D" "$t"
    run "$side" davod-plain "$D" plain
    run "$side" davod-plain-vb "$D" plain /vb /C=CHKSUM32
    run "$side" davod-plain-run sh -c '"$0" plain && ./plain' "$D"
    run "$side" davod-user sh -c '"$0" user /s="user area program" /us=stored && ./user' "$D"
    run "$side" davod-user-uf "$D" user /s="user area program" /uf=userdata.txt /vb
    run "$side" davod-user-long "$D" user /s="user area program" /us="$(head -c 100 /dev/zero | tr '\0' x)"
    run "$side" davod-nosigfile "$D" nosig.bin
    run "$side" davod-missing "$D" missing.exe
    run "$side" davod-noargs "$D"
    run "$side" davod-unknown "$D" plain /zz
    run "$side" davod-help "$D" --help
    run "$side" davod-version "$D" --version
    run "$side" davod-helpfile sh -c 'cp plain ./--help && exec "$0" --help' "$D"
    run "$side" davod-longname "$D" "$(head -c 100 /dev/zero | tr '\0' a)"
    run "$side" davod-readonly sh -c 'chmod a-w plain && "$0" plain; rc=$?; chmod u+w plain; exit $rc' "$D"
    run "$side" davod-rebrand sh -c '"$0" plain && strip plain && "$1" plain; "$0" --rebrand plain && "$1" plain && ./plain' "$D" "$B"
    run "$side" davod-rebrand-c sh -c '"$0" user /s="user area program" && strip user && "$0" --rebrand /c=crc32 user && ./user' "$D"
    run "$side" davod-rebrand-wrongc sh -c '"$0" plain && strip plain && "$0" --rebrand /c=crc32 plain' "$D"
    run "$side" davod-rebrand-unbranded "$D" --rebrand plain
    run "$side" davod-rebrand-many sh -c '"$0" plain && "$0" user /s="user area program" && "$0" --rebrand plain user nosig.bin missing' "$D"
    run "$side" davod-rebrand-none "$D" --rebrand

    # blkcheck
    run "$side" blk-unbranded "$B" plain
    run "$side" blk-nosig "$B" nosig.bin
    run "$side" blk-missing "$B" missing
    run "$side" blk-noargs "$B"
    run "$side" blk-help "$B" --help
    run "$side" blk-version "$B" --version
    run "$side" blk-helpfile sh -c 'cp plain ./--help && exec "$0" --help' "$B"
    run "$side" blk-badc "$B" plain /c=md5
    run "$side" blk-extra "$B" plain other
    run "$side" blk-unknown "$B" plain /zz
    for fn in crc32 chksum8 chksum32; do
        run "$side" "blk-$fn" sh -c '"$0" davod_target_"$2"_0 /s=e2e_target_sig /c="$2" >/dev/null; "$1" davod_target_"$2"_0; echo $?; "$1" davod_target_"$2"_0 /c="$2"; echo $?; "$1" davod_target_"$2"_0 /C=CRC32; echo $?; printf x >>davod_target_"$2"_0; "$1" davod_target_"$2"_0; echo $?; truncate -s 20000 davod_target_"$2"_0; "$1" davod_target_"$2"_0; echo $?' "$D" "$B" "$fn"
    done
    run "$side" blk-changed sh -c '"$0" plain >/dev/null && printf "\377" | dd of=plain bs=1 seek=100 conv=notrunc 2>/dev/null; "$1" plain' "$D" "$B"
    run "$side" blk-recursive sh -c 'mkdir -p tree/sub && "$0" plain >/dev/null && cp plain tree/ && cp plain tree/sub/changed && printf x >>tree/sub/changed && cp nosig.bin tree/sub/ && ln -s ../plain tree/link && "$1" --recursive tree plain nosig.bin missing' "$D" "$B"
    run "$side" blk-recursive-none "$B" --recursive nosig.bin
    run "$side" blk-recursive-empty "$B" --recursive
    run "$side" blk-recursive-c sh -c '"$0" plain >/dev/null && "$1" --recursive plain /c=chksum8' "$D" "$B"
    run "$side" blk-mark "$B" --mark plain user davod_target_crc32_0 davod_target_chksum8_40 nosig.bin missing
    run "$side" blk-mark-none "$B" --mark
    run "$side" blk-mark-c "$B" --mark plain /c=crc32
}

for side in before after; do
    mkdir -p "$scratch/$side"
done
battery "$scratch/before" "$before"
battery "$scratch/after" "$after"

# Keep every file a run wrote or changed beside its outputs, then normalise.
for side in before after; do
    tree=$before
    [ "$side" = after ] && tree=$after
    (cd "$scratch/$side/work" && find . -type f | sort | while read -r f; do
        if ! cmp -s "$f" "$fixtures/$(basename "$f")" 2>/dev/null; then
            mkdir -p "../files/$(dirname "$f")"
            cp "$f" "../files/$f"
        fi
    done)
    for f in "$scratch/$side"/out/*; do
        sed -e "s#$tree#BUILD#g" \
            -e 's/^[0-9][0-9]* seconds to /N seconds to /' \
            -e 's#^/\*  [A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9:]* [0-9]*  \*/ $#/*  DATE  */ #' \
            "$f" >"$f.n" && mv "$f.n" "$f"
    done
    # Headers written without SOURCE_DATE_EPOCH carry the time of the run.
    find "$scratch/$side/files" -type f \( -name '*.h' -o -name '*.H' \) | while read -r header; do
        sed -e 's#^/\*  [A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9:]* [0-9]*  \*/ $#/*  DATE  */ #' \
            "$header" >"$header.n" && mv "$header.n" "$header"
    done
    rm -rf "$scratch/$side/work"
done

cases=$(find "$scratch/before/out" -type f | wc -l)
if (cd "$scratch" && diff -r before after) >"$scratch/diff" 2>&1; then
    echo "identical ($cases outputs and the files written)"
    exit 0
fi
cat "$scratch/diff"
echo "differences found (before: $before, after: $after)"
exit 1
