#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running quovane need.
set -euo pipefail
packages=(
  # build
  cmake ninja-build g++ pkg-config qt6-base-dev libudev-dev clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-14-dev
  # boot loader files that ship beside the program, and the tools the helpers run
  syslinux syslinux-common extlinux mtools dosfstools fdisk
  # test images, other readers to check what we write, and QEMU to boot it
  xorriso genisoimage isolinux p7zip-full libarchive-tools libcdio-utils dumpet
  qemu-system-x86 xvfb xauth
  # a real file system for a loop-device stick before the format helper makes it FAT32
  e2fsprogs
  # the Debian package: its dependency list, and the checks of its desktop entry, its
  # polkit policy and the installed dialog's window
  dpkg-dev file desktop-file-utils libxml2-utils xdotool
  # the dialog's font (DejaVu Sans), which its tests measure and render
  fonts-dejavu-core
  # images that Debian packages ship, read by the tests; GNU time for the benchmarks
  ipxe grub-rescue-pc time
  # a locale with a decimal comma, for the size text's test that the process locale is ignored
  locales
)
# Root's commands run directly as root, through sudo otherwise.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "$1 needs root: run this as root, or install sudo" >&2
    exit 1
  fi
}
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi
# The size text must not take the process locale's decimal comma: its test needs one.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  as_root locale-gen >/dev/null
fi
