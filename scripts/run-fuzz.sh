#!/usr/bin/env bash
# Builds the image reader's libFuzzer target (fuzz preset: clang, AddressSanitizer,
# UndefinedBehaviorSanitizer), makes a small seed corpus of images with xorriso and
# genisoimage, and runs the fuzzer for a bounded time (FUZZ_SECONDS, default 60).
# Exits non-zero when the fuzzer finds a crash, a leak or a hang.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_open_image

work="$(mktemp -d "${TMPDIR:-/tmp}/quovane-fuzz-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/src/boot" "$work/src/dir/sub" "$work/src/many"
printf 'hello' > "$work/src/dir/a.txt"
: > "$work/src/empty"
head -c 2049 /dev/zero | tr '\0' 'x' > "$work/src/dir/sub/odd.bin"
head -c 2048 /dev/zero | tr '\0' 'b' > "$work/src/boot/boot.img"
for i in $(seq 1 60); do printf '%s' "$i" > "$work/src/many/file-$i.txt"; done
printf 'u' > "$work/src/dir/$(printf '\xc3\xbcml\xc3\xa4ut')"

make_seed() {  # name, tool and options
  local name="$1"; shift
  "$@" -quiet -o "$work/corpus/$name" "$work/src" 2>/dev/null || true
}
make_seed joliet-boot.iso xorriso -as mkisofs -J -b boot/boot.img -c boot/boot.cat -no-emul-boot -boot-load-size 4
make_seed primary.iso xorriso -as mkisofs
if command -v genisoimage >/dev/null; then
  make_seed genisoimage.iso genisoimage -J -joliet-long
fi
# The descriptors and directories lie in the first few dozen sectors; a trimmed copy
# keeps the seeds small so that mutations land in the structures.
for f in "$work"/corpus/*.iso; do
  head -c $((64 * 2048)) "$f" > "$f.head"
done

./build/fuzz/fuzz/fuzz_open_image -max_total_time="$seconds" -max_len=262144 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$work/corpus"
