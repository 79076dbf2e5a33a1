#!/usr/bin/env bash
# Installs what quovane needs, builds it, and walks a sample rescue image through the
# steps the stick job is made of: read the image, extract the live system's files into a
# stick folder, rebuild the image small and bootable in place, and check the result.
# Run as root on Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
cli="$PWD/build/release/product/quovane-cli"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "== a sample rescue image, bootable with isolinux"
mkdir -p src/boot/isolinux src/boot/grub/cfg src/brisolt/help stick
cp /usr/lib/ISOLINUX/isolinux.bin /usr/lib/syslinux/modules/bios/ldlinux.c32 src/boot/isolinux/
printf 'SERIAL 0 115200\nPROMPT 0\n' > src/boot/isolinux/isolinux.cfg
printf 'title rescue\nroot (hd0)\n' > src/boot/grub/cfg/boot_from_hard.cfg
printf 'How to use the rescue system.\n' > src/brisolt/help/index.txt
head -c 8M /dev/urandom > src/image.squashfs
printf 'live\n' > src/livecd
xorriso -as mkisofs -quiet -J -joliet-long -V RESCUE \
  -b boot/isolinux/isolinux.bin -c boot/isolinux/boot.cat \
  -no-emul-boot -boot-load-size 4 -boot-info-table -o rescue.iso src
ls -l rescue.iso

echo "== its tree"
"$cli" iso list rescue.iso

echo "== the live system's files, extracted into the stick folder"
"$cli" iso extract rescue.iso livecd stick/livecd
mkdir -p stick/brisolt/help
"$cli" iso extract rescue.iso brisolt/help stick/brisolt/help
find stick -type f

echo "== the image rebuilt in place without the live system, with a patched boot configuration"
sed 's/root (hd0)/root (hd1)/' src/boot/grub/cfg/boot_from_hard.cfg > boot_from_hard.cfg
"$cli" iso rebuild rescue.iso --remove livecd --remove image.squashfs --remove brisolt \
  --add boot/grub/cfg/boot_from_hard.cfg=boot_from_hard.cfg
ls -l rescue.iso
"$cli" iso list rescue.iso
isoinfo -d -i rescue.iso | grep -E 'El Torito|Volume id'

echo "== does the stick folder hold a finished stick yet?"
"$cli" check stick || true

echo "== the USB sticks this machine offers"
"$cli" drives
