#!/usr/bin/env bash
# The README's first command: installs what quovane needs (through sudo when not run as
# root), builds quovane-cli, makes a small rescue image like the ones users write to
# sticks, runs the whole write job on it into a stick image file (quovane-cli write
# --to-file, which needs no root and no stick), boots that file in QEMU and prints what
# the boot prints: syslinux from the stick, memdisk loading the rebuilt image, then that
# image's own boot loader loading the kernel its configuration names. Exit code 0 when
# all three showed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
echo "== building quovane-cli"
cmake --preset release >/dev/null
cmake --build --preset release --target quovane-cli
cli="$PWD/build/release/product/quovane-cli"

work=$(mktemp -d)
qemu_pid=
cleanup() {
  [ -n "$qemu_pid" ] && kill "$qemu_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

echo "== a small rescue image: a live system marker, its file system image, help pages,"
echo "   isolinux, which talks on the serial line, and a kernel it starts (iPXE's, standing"
echo "   in for the rescue system's own)"
mkdir -p src/boot/isolinux src/boot/grub/cfg src/brisolt/help
cp /usr/lib/ISOLINUX/isolinux.bin /usr/lib/syslinux/modules/bios/ldlinux.c32 src/boot/isolinux/
# 8.3 names: isolinux reads the image's primary names.
cp /usr/lib/ipxe/ipxe.lkrn src/boot/rescue.krn
cat >src/boot/isolinux/isolinux.cfg <<'CFG'
SERIAL 0 115200
DEFAULT rescue
PROMPT 0
LABEL rescue
  KERNEL /boot/rescue.krn
CFG
printf 'title rescue\nroot (hd0)\n' >src/boot/grub/cfg/boot_from_hard.cfg
printf 'How to use the rescue system.\n' >src/brisolt/help/index.txt
printf 'live\n' >src/livecd
head -c 16M /dev/urandom >src/image.squashfs
xorriso -as mkisofs -quiet -J -joliet-long -V RESCUE \
  -b boot/isolinux/isolinux.bin -c boot/isolinux/boot.cat \
  -no-emul-boot -boot-load-size 4 -boot-info-table -o rescue.iso src 2>/dev/null
ls -l rescue.iso

echo "== the whole job into a stick image file"
"$cli" write rescue.iso --to-file stick.img
ls -l stick.img

echo "== booting stick.img in QEMU (no KVM: this takes a little while)"
timeout 180 qemu-system-x86_64 -m 256 -display none -no-reboot \
  -drive file=stick.img,format=raw -serial file:serial.log 2>qemu.log &
qemu_pid=$!
# The last line shows the small image's isolinux loading the kernel that only its
# configuration names (the kernel then talks on the screen only).
for _ in $(seq 720); do
  grep -q 'Loading /boot/rescue.krn' serial.log 2>/dev/null && break
  kill -0 "$qemu_pid" 2>/dev/null || break
  sleep 0.25
done
sleep 0.5
kill "$qemu_pid" 2>/dev/null || true
wait "$qemu_pid" 2>/dev/null || true
qemu_pid=

echo "== what the boot printed on the serial line"
tr -d '\r' <serial.log | grep -E 'SYSLINUX|Loading|ISOLINUX|rescue' || true
ok=1
for line in 'SYSLINUX ' 'Loading /brisolt/grub.exe... ok' 'Loading /brisolt/brisoltusb.iso...ok' \
            'ISOLINUX ' 'Loading /boot/rescue.krn... ok'; do
  grep -qF "$line" serial.log || { echo "missing: $line"; ok=0; }
done
if [ "$ok" = 1 ]; then
  echo "== the stick image boots: syslinux, memdisk with the rebuilt image, its isolinux and kernel"
else
  echo "== the boot did not get through"
  exit 1
fi
