#!/usr/bin/env bash
# Benchmark, not a test: the whole write job (`quovane-cli write IMAGE ROOT --yes`) on a
# 1 GiB live-CD image, beside its floor: two plain copies of the image, one to the
# temporary folder and one to the stick, the second flushed. The two run in turn (RUNS
# times each, default 5, after a warm-up run each); prints the medians, their ratio
# (goal: at most 1.0) and the job's peak memory (goal: under 64 MiB).
#
# The stick is a tmpfs of 3 GiB on a made-up machine: a sysfs tree with a USB disk whose
# partition the mount table names as the tmpfs, and a file for the disk's first sector
# (the job marks its partition active). Stand-ins take the place of the helpers that
# format the stick and install the boot loader, which need a real FAT stick. Needs root
# (to mount the tmpfs). Everything lives in scratch folders that are removed at the end.
#
# usage: scripts/bench-job.sh [PATH-TO-quovane-cli]
#        (default: build/release/product/quovane-cli, built when missing)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
source "$here/scripts/bench-common.sh"
cli=${1:-$here/build/release/product/quovane-cli}
if [[ ! -x $cli ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target quovane-cli -j2 >/dev/null
fi
[ "$(id -u)" -eq 0 ] || { echo "run as root: the stick is a tmpfs mounted here" >&2; exit 1; }
for tool in xorriso /usr/bin/time mountpoint; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-job.XXXXXX")
stick=$work/stick
cleanup() {
  mountpoint -q "$stick" && umount "$stick"
  rm -rf "$work"
}
trap cleanup EXIT

# The image: isolinux with a boot-information table, the boot configuration the job
# patches, help pages, documents the small image keeps, the live marker and a file
# system image of about 1 GiB.
src=$work/src
mkdir -p "$src/boot/isolinux" "$src/boot/grub/cfg" "$src/brisolt/help" "$src/docs"
cp /usr/lib/ISOLINUX/isolinux.bin /usr/lib/syslinux/modules/bios/ldlinux.c32 "$src/boot/isolinux/"
printf 'SERIAL 0 115200\nPROMPT 0\n' >"$src/boot/isolinux/isolinux.cfg"
printf 'title usb\nroot (hd0)\n' >"$src/boot/grub/cfg/boot_from_hard.cfg"
for i in $(seq 50); do head -c 20000 /dev/urandom >"$src/brisolt/help/topic-$i.html"; done
for i in $(seq 100); do head -c 32768 /dev/urandom >"$src/docs/page-$i.html"; done
printf 'live system\n' >"$src/livecd"
head -c $((${QUOVANE_BENCH_LARGE_MIB:-1000} << 20)) /dev/urandom >"$src/image.squashfs"
xorriso -as mkisofs -quiet -J -joliet-long -V RESCUE \
  -b boot/isolinux/isolinux.bin -c boot/isolinux/boot.cat \
  -no-emul-boot -boot-load-size 4 -boot-info-table -o "$work/image.iso" "$src" 2>/dev/null
rm -rf "$src"
image=$work/image.iso
echo "image: $(( $(stat -c %s "$image") >> 20 )) MiB; temporary folder on" \
  "$(df --output=fstype "$work" | tail -n 1); the stick a tmpfs"

# The made-up machine: USB disk sdb, its partition sdb1 mounted at the stick. The mount
# table gives the tmpfs's own device number, which sysfs leads to sdb1.
mkdir -p "$stick"
mount -t tmpfs -o size=3g none "$stick"
number=$(mountpoint -d "$stick")
sys=$work/machine/sys
usb=devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0
scsi=$usb/host0/target0:0:0/0:0:0:0
disk=$scsi/block/sdb
mkdir -p "$sys/bus/usb" "$sys/bus/scsi" "$sys/class/block" "$sys/dev/block" \
  "$sys/$disk/sdb1" "$sys/$disk/slaves" "$sys/$disk/holders" "$work/machine/dev"
for hub in devices/pci0000:00/0000:00:14.0/usb2 devices/pci0000:00/0000:00:14.0/usb2/2-1 $usb; do
  mkdir -p "$sys/$hub"
  ln -s "$(realpath --relative-to="$sys/$hub" "$sys/bus/usb")" "$sys/$hub/subsystem"
done
ln -s "$(realpath --relative-to="$sys/$scsi" "$sys/bus/scsi")" "$sys/$scsi/subsystem"
printf 'Bench   \n' >"$sys/$scsi/vendor"
printf 'Stick           \n' >"$sys/$scsi/model"
printf '8:16\n' >"$sys/$disk/dev"
printf '%s\n' $((4 << 21)) >"$sys/$disk/size"
printf '1\n' >"$sys/$disk/removable"
ln -s "$(realpath --relative-to="$sys/$disk" "$sys/$scsi")" "$sys/$disk/device"
printf '%s\n' "$number" >"$sys/$disk/sdb1/dev"
printf '%s\n' $((3 << 21)) >"$sys/$disk/sdb1/size"
printf '1\n' >"$sys/$disk/sdb1/partition"
for entry in "sdb $disk 8:16" "sdb1 $disk/sdb1 $number"; do
  set -- $entry
  ln -s "../../$2" "$sys/class/block/$1"
  ln -s "../../$2" "$sys/dev/block/$3"
done
printf '22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n' >"$work/machine/mountinfo"
printf '100 22 %s / %s rw,relatime shared:2 - vfat /dev/sdb1 rw\n' "$number" "$stick" \
  >>"$work/machine/mountinfo"
printf 'Filename\tType\tSize\tUsed\tPriority\n' >"$work/machine/swaps"
# The disk's first sector: a partition table whose first entry the job marks active.
head -c 1048576 /dev/zero >"$work/machine/dev/sdb"
printf '\x00\x00\x00\x00\x0c\x00\x00\x00\x00\x08\x00\x00\x00\x00\x60\x00' |
  dd of="$work/machine/dev/sdb" bs=1 seek=446 conv=notrunc status=none
printf '\x55\xaa' | dd of="$work/machine/dev/sdb" bs=1 seek=510 conv=notrunc status=none
: >"$work/machine/dev/sdb1"
product=$work/product
mkdir -p "$product" "$work/tmp"
cp "$(dirname "$cli")/grub.exe" "$(dirname "$cli")/syslinux.cfg" "$product/"
for helper in quovane-format quovane-syslinux quovane-activate; do
  printf '#!/bin/sh\nexit 0\n' >"$product/$helper"
  chmod 755 "$product/$helper"
done
export QUOVANE_SYSFS=$sys QUOVANE_MOUNTINFO=$work/machine/mountinfo
export QUOVANE_SWAPS=$work/machine/swaps QUOVANE_DEV=$work/machine/dev
export QUOVANE_PRODUCT_DIR=$product TMPDIR=$work/tmp
"$cli" drives | grep -qF "$stick/" || { echo "the made-up stick is not listed" >&2; exit 1; }

empty_stick() { find "$stick" -mindepth 1 -delete; rm -f "$work/tmp/"*; }
job() { "$cli" write "$image" "$stick" --yes; }
floor() { cp "$image" "$work/tmp/copy.iso" && cp "$image" "$stick/copy.iso" && sync "$stick/copy.iso"; }
cat "$image" >/dev/null  # every run starts with the image cached

empty_stick
job >/dev/null 2>&1 || { echo "the job failed:" >&2; job >&2 || true; exit 1; }
echo "== the whole job beside two plain copies of the image"
bench_pair "$runs" "quovane-cli write (the whole job)" job \
  "floor: cp to the temporary folder, cp + sync to the stick" floor empty_stick empty_stick
echo "  goal: ratio at most 1.0"
empty_stick
echo "peak memory of the job: $(peak_mib "$cli" write "$image" "$stick" --yes) MiB (goal: under 64 MiB)"
