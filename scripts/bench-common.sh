# Shared by the benchmark scripts (source it). bench_pair times two shell functions in
# turn, one run of each after the other, and prints the median wall-clock time of each
# and the ratio of the medians: alternating keeps a drift of the machine's speed from
# favouring either, and medians are not moved by one lucky or unlucky run.

# bench_pair RUNS LABEL_A FUNC_A LABEL_B FUNC_B [SETUP_A [SETUP_B]]: a SETUP is a
# function run before every single run of its side and not timed (SETUP_B defaults to
# SETUP_A). Sets BENCH_MEDIAN_A and BENCH_MEDIAN_B (seconds) and BENCH_RATIO.
bench_pair() {
  local runs=$1 label_a=$2 a=$3 label_b=$4 b=$5 setup_a=${6:-} setup_b=${7:-${6:-}}
  local times_a=() times_b=() i s e
  timed() {  # func, setup: nanoseconds of one run
    if [ -n "$2" ]; then "$2" >/dev/null 2>&1; fi
    s=$(date +%s%N)
    "$1" >/dev/null 2>&1 || true
    e=$(date +%s%N)
    echo $((e - s))
  }
  timed "$a" "$setup_a" >/dev/null  # one warm-up run each: caches as a user has them
  timed "$b" "$setup_b" >/dev/null
  for ((i = 0; i < runs; i++)); do
    times_a+=("$(timed "$a" "$setup_a")")
    times_b+=("$(timed "$b" "$setup_b")")
  done
  median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
  local ma mb
  ma=$(median "${times_a[@]}")
  mb=$(median "${times_b[@]}")
  BENCH_MEDIAN_A=$(awk -v n="$ma" 'BEGIN { printf "%.4f", n / 1e9 }')
  BENCH_MEDIAN_B=$(awk -v n="$mb" 'BEGIN { printf "%.4f", n / 1e9 }')
  BENCH_RATIO=$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')
  printf '  %-46s median %8.4f s\n' "$label_a" "$BENCH_MEDIAN_A"
  printf '  %-46s median %8.4f s\n' "$label_b" "$BENCH_MEDIAN_B"
  printf '  ratio (first / second): %s, medians of %d alternating runs\n' "$BENCH_RATIO" "$runs"
}

# peak_mib COMMAND...: the peak resident memory of one run, in MiB.
peak_mib() {
  local out
  out=$(mktemp)
  /usr/bin/time -f '%M' -o "$out" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.1f", $1 / 1024 }' "$out"
  rm -f "$out"
}
