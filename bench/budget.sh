#!/usr/bin/env bash
# The run's memory budget: peak resident memory (and wall time) of pictora-cli --jobs 15 over
# 15 copies of one picture, with the default budget and with --memory, measured with
# /usr/bin/time. Three sets: an 18000 x 18000 JPEG that is only its header (refused at the
# header: it is never decoded), the 5640 x 3172 photograph of Debian's mate-backgrounds (a 16 MB
# progressive JPEG, 18 megapixels), and a real 18000 x 18000 JPEG of one flat grey (5 MB of
# file, 972 MB decoded).
#
#   bash bench/budget.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cli="$build/src/cli/pictora-cli"
inputs="$build/bench/bench_budget_inputs"
for tool in "$cli" "$inputs"; do
  [ -x "$tool" ] || { echo "budget: build first ($tool is missing)" >&2; exit 1; }
done
bash scripts/setup.sh --bench

work=$(mktemp -d /tmp/pictora-budget-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$inputs" "$work"
photo=/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg

# copies SET FILE: a folder of 15 copies of FILE.
copies() {
  mkdir -p "$work/$1"
  for i in $(seq -w 1 15); do cp "$2" "$work/$1/p$i.jpg"; done
}
copies header-only "$work/header-only-18000.jpg"
copies photograph "$photo"
copies flat-18000 "$work/flat-18000.jpg"

printf '%-12s %-14s %8s %10s  %s\n' set memory "wall s" "peak MB" "found/stamped/failed"
# run SET [OPTIONS...]
run() {
  local set=$1; shift
  rm -rf "$work/out"; mkdir -p "$work/out"
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$cli" --text "Pictora 水印" --jobs 15 "$@" \
    "$work/$set" "$work/out" >/dev/null 2>"$work/err.txt" || true
  read -r wall peak < <(tail -n 1 "$work/time.txt")
  local counts; counts=$(sed -n 's/.*: \([0-9]*\) found, \([0-9]*\) stamped, \([0-9]*\) failed.*/\1\/\2\/\3/p' "$work/err.txt")
  printf '%-12s %-14s %8.2f %10.1f  %s\n' "$set" "${*:-default}" "$wall" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" \
    "${counts:-(none listed)}"
}
run header-only
run photograph
run photograph --memory 1G
run photograph --memory 512M
run flat-18000 --memory 4G
run flat-18000 --memory 2G
