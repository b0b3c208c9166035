#!/bin/sh
# dh_morvex on a package folder laid out by hand: a stripped protected
# program is branded again and passes blkcheck; what is not protected (a
# file whose record looks changed but that carries no mark, a file that is
# not ELF, a program that is unchanged) stays byte for byte; a failing
# davod fails the run and leaves the file as it was.
# usage: dh_morvex.sh SOURCE_DIR WORK_DIR DAVOD BLKCHECK PROTECTED_ELF
# Skips (77) without debhelper, strip or objcopy.
set -eu
src=$1 work=$2 davod=$3 blkcheck=$4 protected=$5
perl -MDebian::Debhelper::Dh_Lib -e 1 2>/dev/null || { echo "debhelper not installed"; exit 77; }
for tool in strip objcopy cmp; do
  command -v $tool >/dev/null || { echo "$tool not installed"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work/debian/pkg/usr/bin" "$work/debian/pkg/usr/share/pkg"
cd "$work"
cat >debian/control <<'END'
Source: pkg
Maintainer: Nobody <nobody@example.invalid>
Build-Depends: debhelper-compat (= 13)

Package: pkg
Architecture: any
Description: test
 test
END
printf 'pkg (1.0) unstable; urgency=medium\n\n  * test\n\n -- Nobody <nobody@example.invalid>  Sun, 13 Dec 2026 12:00:00 +0000\n' \
  >debian/changelog
bin=debian/pkg/usr/bin
cp "$protected" $bin/stripped
strip --remove-section=.comment --remove-section=.note $bin/stripped
cp "$protected" $bin/unchanged
cp $bin/stripped $bin/unmarked
objcopy --remove-section=.note.morvex $bin/unmarked
cp $bin/stripped debian/pkg/usr/share/pkg/not-elf
printf 'X' | dd of=debian/pkg/usr/share/pkg/not-elf bs=1 count=1 conv=notrunc 2>/dev/null
mkdir keep
cp $bin/unchanged $bin/unmarked debian/pkg/usr/share/pkg/not-elf keep/

run() {
  env PERL5LIB="$src/debhelper" MORVEX_BLKCHECK="$blkcheck" "$@" perl "$src/debhelper/dh_morvex"
}

# A davod that fails: the run fails, the file stays as it was.
cp $bin/stripped keep/stripped
if run MORVEX_DAVOD=false >failed.log 2>&1; then
  cat failed.log
  echo "dh_morvex: passed although davod failed"
  exit 1
fi
cmp $bin/stripped keep/stripped

run MORVEX_DAVOD="$davod" >run.log 2>&1 || { cat run.log; exit 1; }
"$blkcheck" $bin/stripped >/dev/null || { "$blkcheck" $bin/stripped; exit 1; }
for f in unchanged unmarked not-elf; do
  cmp "$(find debian/pkg -name $f)" keep/$f
done
echo "dh_morvex: branded the stripped program again, left the rest alone"
