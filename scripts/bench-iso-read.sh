#!/usr/bin/env bash
# Times the image engine's reading and extraction beside other readers on the same images:
#  1. open and list an image of 100 folders of 1,000 files (quovane-cli iso list,
#     isoinfo -J -f, xorriso -find, bsdtar -tf);
#  2. extract a 1 GiB directory (quovane-cli iso extract, osirrox -extract, bsdtar -x)
#     beside a plain copy of the same bytes (cp -r of the source folder).
# Prints the best of RUNS wall-clock times (default 3) in seconds. The images are made
# in BENCH_DIR (default: a new folder in TMPDIR or /tmp) and removed at the end.
# Files are read from the page cache: every command runs once before it is timed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${RUNS:-3}"

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOVANE_BUILD_GUI=OFF \
  -DQUOVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target quovane-cli >/dev/null
cli="$PWD/build/bench/product/quovane-cli"

work="${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/quovane-bench-XXXXXX")}"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

best() {  # label, command...: prints the best wall-clock time of $runs runs
  local label="$1"; shift
  "$@" >/dev/null 2>&1 || true
  local b=""
  for _ in $(seq "$runs"); do
    local s e
    s=$(date +%s%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s%N)
    if [ -z "$b" ] || [ $((e - s)) -lt "$b" ]; then b=$((e - s)); fi
  done
  printf '  %-34s %4d.%03d s\n' "$label" $((b / 1000000000)) $((b / 1000000 % 1000))
}

echo "== making an image of 100 folders of 1,000 files"
mkdir -p many
for d in $(seq -w 1 100); do
  mkdir "many/folder$d"
  (cd "many/folder$d" && for f in $(seq -w 1 1000); do printf '%s' "$f" > "file$f.txt"; done)
done
xorriso -as mkisofs -quiet -J -joliet-long -o many.iso many
echo "  $(du -h many.iso | cut -f1) image, $("$cli" iso list many.iso | wc -l) nodes listed"

echo "== open and list 100,000 files"
best "quovane-cli iso list" "$cli" iso list many.iso
best "isoinfo -J -f" isoinfo -J -f -i many.iso
best "xorriso -find" xorriso -read_fs norock -indev many.iso -find /
best "bsdtar -tf" bsdtar -tf many.iso
rm -rf many many.iso

echo "== making an image holding a 1 GiB directory"
mkdir -p big/data
for i in 1 2 3 4; do head -c $((256 << 20)) /dev/urandom > "big/data/part$i.bin"; done
xorriso -as mkisofs -quiet -J -o big.iso big

out="$work/out"
fresh() { rm -rf "$out"; mkdir -p "$out"; }
run_cli() { fresh; "$cli" iso extract big.iso data "$out"; }
run_osirrox() { fresh; osirrox -indev big.iso -extract /data "$out/data"; }
run_bsdtar() { fresh; bsdtar -xf big.iso -C "$out" data; }
run_cp() { fresh; cp -r big/data "$out/data"; }

echo "== extract 1 GiB"
best "cp -r (the same bytes)" run_cp
best "quovane-cli iso extract" run_cli
best "osirrox -extract" run_osirrox
best "bsdtar -x" run_bsdtar
echo "== bytes each one extracted (of $(du -sb big/data | cut -f1))"
for run in run_cp run_cli run_osirrox run_bsdtar; do
  "$run" >/dev/null 2>&1 || true
  printf '  %-34s %s\n' "$run" "$(du -sb "$out" | cut -f1)"
done
run_cli >/dev/null && cmp big/data/part3.bin "$out/part3.bin" && echo "  quovane-cli's copy equals the source"
