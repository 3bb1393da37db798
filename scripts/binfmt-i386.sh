#!/usr/bin/env bash
# Lets this machine run 32-bit x86 programs (wine32's loader, and through it
# the i686 Windows programs): registers qemu's user-mode emulator with the
# kernel's binfmt_misc for i386 ELF files, mounting binfmt_misc first when it
# is not mounted. The registration does not survive a reboot; running this
# again when it is in place changes nothing.
#
# Flags: F opens the emulator now, so that it is found inside a chroot or a
# container too; O hands it the program as an open file, so that programs
# that can be run but not read are run; C takes the program's credentials
# from the program, not from the emulator.
#
# Exits 0 when the registration is in place, 1 (saying why) when it cannot be.
set -uo pipefail

binfmt=/proc/sys/fs/binfmt_misc
name=qemu-i386
flags=OCF
# An ELF file of class 32, little-endian, version 1, any ABI, of type
# executable or shared object (ET_EXEC 2, ET_DYN 3: the mask drops the low
# bit), for machine EM_386 (3).
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

fail() { echo "binfmt-i386: $*" >&2; exit 1; }

emulator=$(command -v qemu-i386-static || command -v qemu-i386) ||
  fail "qemu-i386 is not installed (scripts/setup.sh installs qemu-user)"
emulator=$(readlink -f "$emulator")

if [ ! -e "$binfmt/register" ]; then
  [ -d "$binfmt" ] || fail "the kernel has no binfmt_misc ($binfmt is missing)"
  mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null ||
    fail "cannot mount binfmt_misc on $binfmt (not root, or a container without the right)"
fi

entry=$binfmt/$name
if [ -e "$entry" ]; then
  state=$(cat "$entry")
  if grep -qx enabled <<<"$state" && grep -qx "interpreter $emulator" <<<"$state" &&
     grep -qx "flags: $flags" <<<"$state"; then
    exit 0
  fi
  # Another emulator, other flags, or switched off: registered again.
  echo -1 >"$entry" 2>/dev/null || fail "cannot remove the old registration $entry"
fi
printf ':%s:M::%s:%s:%s:%s' "$name" "$magic" "$mask" "$emulator" "$flags" >"$binfmt/register" 2>/dev/null ||
  fail "cannot register $emulator in $binfmt/register (not root, or a container without the right)"
grep -qx enabled "$entry" 2>/dev/null || fail "the registration $entry is not enabled"
echo "binfmt-i386: 32-bit programs run through $emulator"
