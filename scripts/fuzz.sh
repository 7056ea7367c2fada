#!/usr/bin/env bash
# fuzz.sh SECONDS [BUILD]: builds the libFuzzer targets with clang (ASan + UBSan), makes their seed
# corpora (PngSuite and BMP Suite from $PICTORA_CORPUS_DIR, default ../shared/corpus, plus small
# generated files of every format), runs every target for SECONDS in parallel and prints per
# target the run time, the executions and what it found. Each target runs in libFuzzer's fork
# mode, so a finding is saved and the target fuzzes on instead of stopping at the first one.
# Exits 1 when any target crashed, leaked memory, ran out of memory or timed out.
# FUZZ_TARGETS="heif jxl" runs only those targets.
# Corpora, crash inputs and logs live under BUILD/fuzz-work (never committed): a crash input
# found here belongs, once fixed, in tests/reliability as a regression case.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz.sh SECONDS [BUILD]}
build=${2:-build-fuzz}
corpus_root=$(realpath "${PICTORA_CORPUS_DIR:-../shared/corpus}")
targets=(${FUZZ_TARGETS:-bmp jpeg png gif tiff ico webp heif avif jxl dispatch raster_image})

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICTORA_FUZZ=ON \
  -DPICTORA_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_all >/dev/null

work=$build/fuzz-work
# The findings of the run before are kept one run longer, beside the new ones.
rm -rf "$work/seeds" "$work/logs" "$work/crashes.previous"
[ -d "$work/crashes" ] && mv "$work/crashes" "$work/crashes.previous"
mkdir -p "$work/seeds" "$work/logs"
# libheif 1.15's x265 plug-in never frees its encoder parameters (1168 bytes a HEIC file): the
# seed writer's leak check would stop the run over a library's leak.
ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_make_seeds" "$work/seeds/generated" >/dev/null

# Seeds per target: the generated files of its format plus the corpus files of that format.
seed() {  # seed TARGET FILES...
  mkdir -p "$work/seeds/$1"
  local target=$1; shift
  [ $# -gt 0 ] && cp -f "$@" "$work/seeds/$target/" 2>/dev/null || true
}
shopt -s nullglob
seed bmp "$work"/seeds/generated/bmp/* "$corpus_root"/bmpsuite/{g,q,b,x}/*.bmp
seed png "$work"/seeds/generated/png/* "$corpus_root"/pngsuite/*.png
for format in jpeg gif tiff webp ico heif avif jxl; do seed $format "$work"/seeds/generated/$format/*; done
for combined in dispatch raster_image; do
  seed $combined "$work"/seeds/generated/*/* "$corpus_root"/pngsuite/*.png "$corpus_root"/bmpsuite/{g,q,b,x}/*.bmp
done

# Inputs larger than the biggest seed add nothing but time; the raster target saves each input
# six times, so it gets shorter ones.
max_len() { [ "$1" = raster_image ] && echo 32768 || echo 65536; }

# The fuzzing build's decode budget is small enough that no picture it allows comes near the
# 1 GB limit; an allocation that passes the limit anyway is a finding.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan_suppressions.txt
export TMPDIR
TMPDIR=$(mktemp -d)
trap 'rm -rf "$TMPDIR"' EXIT
declare -A pids started
for target in "${targets[@]}"; do
  mkdir -p "$work/corpus/$target" "$work/crashes/$target"
  started[$target]=$(date +%s)
  "$build/fuzz/fuzz_$target" -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
    -max_total_time="$seconds" -max_len="$(max_len "$target")" -rss_limit_mb=1024 -timeout=2 \
    -artifact_prefix="$work/crashes/$target/" \
    "$work/corpus/$target" "$work/seeds/$target" >"$work/logs/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=0
printf '%-14s %8s %12s %10s %8s  %s\n' target seconds executions exec/s corpus result
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  elapsed=$(( $(date +%s) - started[$target] ))
  log=$work/logs/$target.log
  # The fork mode's last status line: "#RUNS: cov: ... exec/s RATE oom/timeout/crash: ...".
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)
  runs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
  rate=$(sed -E 's/.*exec\/s ([0-9]+).*/\1/' <<<"$last")
  units=$(find "$work/corpus/$target" -type f | wc -l)
  crashes=$(find "$work/crashes/$target" -type f | wc -l)
  result=ok
  if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    result="FOUND $crashes input(s) in $work/crashes/$target (log $log)"
    failed=1
  fi
  printf '%-14s %8s %12s %10s %8s  %s\n' "$target" "$elapsed" "${runs:-0}" "${rate:-0}" "$units" "$result"
done
exit $failed
