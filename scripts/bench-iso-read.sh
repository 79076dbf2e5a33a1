#!/usr/bin/env bash
# Benchmark, not a test: the image engine's reading and extraction beside other tools on
# the same images, in one run on this machine:
#  1. open and list images of 100 folders of 1,000 files (quovane-cli iso list against
#     isoinfo -J -f), once with short names and once with names of about 30 characters,
#     with the peak memory of the listing;
#  2. extract a 300 MiB file (quovane-cli iso extract against cp of the same bytes) to a
#     folder on the disk that holds BENCH_DIR.
# Each pair runs in turn (RUNS times each, default 9, after one warm-up run each) and the
# medians and their ratio are printed. Files are read from the page cache, as a user's
# second look would find them. The images are made in BENCH_DIR (default: a new folder
# in TMPDIR or /tmp) and removed at the end.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-9}"
source "$here/scripts/bench-common.sh"

cmake -S "$here" -B "$here/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOVANE_BUILD_GUI=OFF \
  -DQUOVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$here/build/bench" --target quovane-cli >/dev/null
cli="$here/build/bench/product/quovane-cli"
for tool in xorriso isoinfo /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work="${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/quovane-bench-XXXXXX")}"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

make_many() {  # folder, name pattern (printf, one number): 100 folders of 1,000 files
  local root=$1 pattern=$2 d f name
  mkdir -p "$root"
  for d in $(seq -w 1 100); do
    mkdir "$root/folder$d"
    for f in $(seq -w 1 1000); do
      # shellcheck disable=SC2059
      printf -v name "$pattern" "$f"
      printf '%s' "$f" >"$root/folder$d/$name"
    done
  done
}

list_case() {  # label, name pattern
  local label=$1 pattern=$2
  echo "== open and list 100 folders of 1,000 files, $label"
  make_many many "$pattern"
  xorriso -as mkisofs -quiet -J -joliet-long -o many.iso many 2>/dev/null
  rm -rf many
  echo "  $(du -h many.iso | cut -f1) image, $("$cli" iso list many.iso | wc -l) nodes listed," \
    "e.g. $("$cli" iso list many.iso | sed -n 2p | cut -f1)"
  ours_list() { "$cli" iso list many.iso; }
  isoinfo_list() { isoinfo -J -f -i many.iso; }
  bench_pair "$runs" "quovane-cli iso list" ours_list "isoinfo -J -f" isoinfo_list
  echo "  peak memory: quovane-cli $(peak_mib "$cli" iso list many.iso) MiB," \
    "isoinfo $(peak_mib isoinfo -J -f -i many.iso) MiB"
  rm -f many.iso
}
list_case "short names (file0001.txt)" 'file%s.txt'
list_case "names of about 30 characters" 'quarterly-report-draft-v%s.odt'

echo "== extract a 300 MiB file, beside cp of the same bytes to the same folder"
mkdir -p big
head -c $((300 << 20)) /dev/urandom >big/data.bin
xorriso -as mkisofs -quiet -J -o big.iso big 2>/dev/null
out="$work/out"
mkdir -p "$out"
clear_out() { rm -f "$out/data.bin"; }
ours_extract() { "$cli" iso extract big.iso data.bin "$out/data.bin"; }
cp_copy() { cp big/data.bin "$out/data.bin"; }
cat big.iso big/data.bin >/dev/null
bench_pair "$runs" "quovane-cli iso extract" ours_extract "cp (the same bytes)" cp_copy clear_out
clear_out
ours_extract >/dev/null && cmp big/data.bin "$out/data.bin" && echo "  quovane-cli's copy equals the source"
