#!/usr/bin/env bash
# Benchmark, not a test: rebuilding a 1 GiB live-CD image from which the large files are
# removed, by `quovane-cli iso rebuild` (in place, on a copy of the image) and by xorriso
# (reading the image and writing the same edited image), on this machine in this run.
# Prints wall-clock seconds and peak memory of each. Everything lives in one scratch
# folder under $TMPDIR (or /tmp) and is deleted at the end.
#
# usage: scripts/bench-iso-rebuild.sh [PATH-TO-quovane-cli]
#        (default: build/release/product/quovane-cli, built when missing)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build/release/product/quovane-cli}
if [[ ! -x $cli ]]; then
  cmake --preset release -DQUOVANE_BUILD_GUI=OFF -DQUOVANE_BUILD_TESTS=OFF >/dev/null
  cmake --build --preset release --target quovane-cli -j2 >/dev/null
fi
for tool in xorriso /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-iso-rebuild.XXXXXX")
trap 'rm -rf "$work"' EXIT
src=$work/src

# The source tree: isolinux with a boot-information table, small files before and
# after the live system's two large files, about 1 GiB in all.
mkdir -p "$src/boot/isolinux" "$src/boot/grub/cfg" "$src/brisolt/help" "$src/docs" "$src/zz-tools"
cp /usr/lib/ISOLINUX/isolinux.bin /usr/lib/syslinux/modules/bios/ldlinux.c32 "$src/boot/isolinux/"
printf 'SERIAL 0 115200\nPROMPT 0\n' >"$src/boot/isolinux/isolinux.cfg"
printf 'title usb\nroot (hd0)\n' >"$src/boot/grub/cfg/boot_from_hard.cfg"
for i in $(seq 200); do head -c 32768 /dev/urandom >"$src/docs/page-$i.html"; done
for i in $(seq 50); do head -c 20000 /dev/urandom >"$src/brisolt/help/topic-$i.html"; done
for i in $(seq 200); do head -c 65536 /dev/urandom >"$src/zz-tools/tool-$i.bin"; done
large=${QUOVANE_BENCH_LARGE_MIB:-1000}   # MiB of the two large files together
head -c $((large * 3 / 5 << 20)) /dev/urandom >"$src/livecd"
head -c $((large * 2 / 5 << 20)) /dev/urandom >"$src/image.squashfs"
xorriso -as mkisofs -quiet -J -joliet-long -V RESCUE \
  -b boot/isolinux/isolinux.bin -c boot/isolinux/boot.cat \
  -no-emul-boot -boot-load-size 4 -boot-info-table -o "$work/source.iso" "$src" 2>/dev/null
rm -rf "$src/livecd" "$src/image.squashfs"
printf 'title usb\nroot (hd1)\n' >"$work/patched.cfg"
echo "source image: $(( $(stat -c %s "$work/source.iso") >> 20 )) MiB"

measure() {  # label, command...: prints seconds and peak resident memory
  local label=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" ||
    { echo "$label failed:"; cat "$work/stderr.txt"; exit 1; }
  read -r secs kib <"$work/time.txt"
  awk -v l="$label" -v s="$secs" -v k="$kib" 'BEGIN { printf "%-52s %7.2f s   peak %6.1f MiB\n", l, s, k / 1024 }'
  echo "$secs" >"$work/last-secs"
}
rebuild() {  # label, image
  measure "$1" "$cli" iso rebuild "$2" \
    --remove livecd --remove image.squashfs --remove brisolt \
    --add boot/grub/cfg/boot_from_hard.cfg="$work/patched.cfg"
}

# The rebuild works on a copy of the image, as the disk writer does. Two cases:
# right after the copy (the writer's case: the large files' blocks are often not yet
# allocated, and truncating them away is cheap), and on a copy settled on disk, where
# the file system must free about 1 GiB of blocks when the file shrinks (slow on a
# file system mounted with "discard", as the rebuild's own work is small).
cat "$work/source.iso" >/dev/null   # every run starts with the source image cached
measure "copy of the image (cp, not part of the rebuild)" cp "$work/source.iso" "$work/ours.iso"
rebuild "quovane-cli iso rebuild, right after the copy" "$work/ours.iso"
fresh=$(cat "$work/last-secs")
cp "$work/source.iso" "$work/settled.iso" && sync
rebuild "quovane-cli iso rebuild, copy settled on disk" "$work/settled.iso"
settled=$(cat "$work/last-secs")
sync
measure "xorriso (reads the image, writes the edited one)" xorriso -indev "stdio:$work/source.iso" \
  -outdev "stdio:$work/xorriso.iso" -joliet on -boot_image isolinux patch \
  -rm_r /livecd /image.squashfs /brisolt -- \
  -map "$work/patched.cfg" /boot/grub/cfg/boot_from_hard.cfg -commit
theirs=$(cat "$work/last-secs")
printf 'result sizes: ours %d KiB, xorriso %d KiB\n' \
  $(( $(stat -c %s "$work/ours.iso") >> 10 )) $(( $(stat -c %s "$work/xorriso.iso") >> 10 ))
ratio() { awk -v a="$1" -v b="$theirs" -v l="$2" 'BEGIN { printf "time ours / xorriso, %s: %.3f (goal: at most 0.5)\n", l, (b > 0 ? a / b : 0) }'; }
ratio "$fresh" "right after the copy"
ratio "$settled" "settled copy"

# Both results must hold the same files (xorriso lists its boot catalog apart).
list() { xorriso -read_fs norock -indev "$1" -find / -type f -exec lsdl 2>/dev/null |
         awk '{print $5, $NF}' | grep -v "'/boot/isolinux/boot.cat'" | sort; }
if diff <(list "$work/ours.iso") <(list "$work/xorriso.iso") >/dev/null; then
  echo "both images list the same files and sizes"
else
  echo "the two images differ in their file lists"; exit 1
fi
