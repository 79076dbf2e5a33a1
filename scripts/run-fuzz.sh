#!/usr/bin/env bash
# Builds the image engine's two libFuzzer targets (fuzz preset: clang, AddressSanitizer,
# UndefinedBehaviorSanitizer), makes a small seed corpus of images with xorriso and
# genisoimage, and runs each for a bounded time (FUZZ_SECONDS each, default 60):
#   fuzz_open_image     opens the bytes as an image and walks the tree;
#   fuzz_rewrite_image  opens them read-write, removes a folder, adds a file, rewrites
#                       the image in place, then opens the result and walks it.
# Prints each run's executions and exits non-zero when a fuzzer finds a crash, a leak
# or a hang (its input is kept in FUZZ_ARTIFACTS, default build/fuzz/artifacts).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
artifacts="${FUZZ_ARTIFACTS:-$PWD/build/fuzz/artifacts}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_open_image fuzz_rewrite_image

work="$(mktemp -d "${TMPDIR:-/tmp}/quovane-fuzz-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/src/boot" "$work/src/dir/sub" "$work/src/many" "$artifacts"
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
make_seed rock-ridge.iso xorriso -as mkisofs -R
if command -v genisoimage >/dev/null; then
  make_seed genisoimage.iso genisoimage -J -joliet-long
fi
# The descriptors and directories lie in the first few dozen sectors; a trimmed copy
# keeps the seeds small so that mutations land in the structures.
for f in "$work"/corpus/*.iso; do
  head -c $((64 * 2048)) "$f" > "$f.head"
done
# Regression images the tests keep are seeds too.
cp tests/iso9660/data/*.iso "$work/corpus/" 2>/dev/null || true

# The rewrite flushes the image it writes; a scratch folder in memory keeps that cheap.
scratch="$work"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch="$(mktemp -d /dev/shm/quovane-fuzz-XXXXXX)"
  trap 'rm -rf "$work" "$scratch"' EXIT
fi

for target in fuzz_open_image fuzz_rewrite_image; do
  echo "== $target for ${seconds} s"
  mkdir -p "$work/$target"
  status=0
  TMPDIR="$scratch" ./build/fuzz/fuzz/$target -max_total_time="$seconds" -max_len=262144 \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
    "$work/$target" "$work/corpus" >"$work/$target.log" 2>&1 || status=$?
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work/$target.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/$target.log" >&2
    echo "$target found a problem (exit $status); its input is in $artifacts" >&2
    exit "$status"
  fi
done
