#!/usr/bin/env bash
# Benchmark, not a test: rebuilding a 1 GiB live-CD image from which the large files are
# removed, by `quovane-cli iso rebuild` (in place, on a copy of the image, as the disk
# writer does) and by xorriso (reading the image and writing the same edited image), in
# three settings:
#   - on the disk that holds $TMPDIR, right after the copy was made;
#   - on that disk, the copy settled (synced, its blocks allocated) before the rebuild;
#   - on a tmpfs (/dev/shm).
# The two run in turn (RUNS times each, default 5, after a warm-up run each); the copy
# they start from is made before each run and not timed. Prints the medians, their
# ratio and the peak memory of each. Everything lives in scratch folders that are
# deleted at the end. Ours is timed until the command returns with the image whole and
# flushed; the cut of the dropped gigabyte that follows in a process of its own is not
# timed, but every run of either waits for it to end, so it never overlaps one.
# xorriso leaves the 1 GiB source in place and frees nothing.
#
# usage: scripts/bench-iso-rebuild.sh [PATH-TO-quovane-cli]
#        (default: build/release/product/quovane-cli, built when missing)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
source "$here/scripts/bench-common.sh"
cli=${1:-$here/build/release/product/quovane-cli}
if [[ ! -x $cli ]]; then
  cmake --preset release -DQUOVANE_BUILD_GUI=OFF -DQUOVANE_BUILD_TESTS=OFF >/dev/null
  cmake --build --preset release --target quovane-cli -j2 >/dev/null
fi
for tool in xorriso /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-iso-rebuild.XXXXXX")
shm=$(mktemp -d /dev/shm/bench-iso-rebuild.XXXXXX)
trap 'rm -rf "$work" "$shm"' EXIT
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

edits=(--remove livecd --remove image.squashfs --remove brisolt
       --add boot/grub/cfg/boot_from_hard.cfg="$work/patched.cfg")
cat "$work/source.iso" >/dev/null   # every run starts with the source image cached

# place is the folder both results go to in the current setting; settle says whether
# the copy is synced before the rebuild.
place=$work
settle=0
# A rebuild that shrinks the image leaves the cut of its old tail to a process of its
# own, which holds the image's lock until it is done; each run of either starts after
# that, so that the freeing never overlaps a timed run.
wait_for_cut() { if [ -e "$1" ]; then flock "$1" true; fi; }
prepare_ours() {
  wait_for_cut "$place/ours.iso"
  rm -f "$place/ours.iso"
  cp "$work/source.iso" "$place/ours.iso"
  if [ "$settle" = 1 ]; then sync; fi
}
prepare_xorriso() {
  wait_for_cut "$place/ours.iso"
  rm -f "$place/xorriso.iso"
  if [ "$settle" = 1 ]; then sync; fi
}
ours() { "$cli" iso rebuild "$place/ours.iso" "${edits[@]}"; }
theirs() {
  xorriso -indev "stdio:$work/source.iso" -outdev "stdio:$place/xorriso.iso" -joliet on \
    -boot_image isolinux patch -rm_r /livecd /image.squashfs /brisolt -- \
    -map "$work/patched.cfg" /boot/grub/cfg/boot_from_hard.cfg -commit
}

setting() {  # label
  echo "== $1"
  bench_pair "$runs" "quovane-cli iso rebuild (in place)" ours "xorriso (writes the edited image)" \
    theirs prepare_ours prepare_xorriso
  echo "  goal: ratio at most 0.5"
}

setting "on $(df --output=fstype "$work" | tail -n 1), right after the copy"
settle=1
setting "on $(df --output=fstype "$work" | tail -n 1), the copy settled on the disk (synced)"
settle=0
place=$shm
setting "on tmpfs"

prepare_ours
prepare_xorriso
echo "peak memory: quovane-cli $(peak_mib "$cli" iso rebuild "$place/ours.iso" "${edits[@]}") MiB," \
  "xorriso $(peak_mib xorriso -indev "stdio:$work/source.iso" -outdev "stdio:$place/xorriso.iso" \
    -joliet on -boot_image isolinux patch -rm_r /livecd /image.squashfs /brisolt -- \
    -map "$work/patched.cfg" /boot/grub/cfg/boot_from_hard.cfg -commit) MiB"
wait_for_cut "$place/ours.iso"
printf 'result sizes: ours %d KiB, xorriso %d KiB\n' \
  $(( $(stat -c %s "$place/ours.iso") >> 10 )) $(( $(stat -c %s "$place/xorriso.iso") >> 10 ))

# Both results must hold the same files (xorriso lists its boot catalog apart).
list() { xorriso -read_fs norock -indev "$1" -find / -type f -exec lsdl 2>/dev/null |
         awk '{print $5, $NF}' | grep -v "'/boot/isolinux/boot.cat'" | sort; }
if diff <(list "$place/ours.iso") <(list "$place/xorriso.iso") >/dev/null; then
  echo "both images list the same files and sizes"
else
  echo "the two images differ in their file lists"; exit 1
fi
