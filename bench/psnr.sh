#!/usr/bin/env bash
# What a JPEG copy of a JPEG photograph loses, for the two ways pictora-cli makes it: in place
# (--jpeg-path auto, the default) and decoded and encoded whole (--jpeg-path pixels). For every
# picture of FOLDER, the PSNR of the copy against the source (ImageMagick's compare, over all
# pixels and channels) and the copy's size against the source's, first with the single text as
# bench/compare.sh stamps it (the whole copy, stamp included), then with the stamp made
# invisible (--transparency 100), where all that differs is what the copying itself loses.
#
#   bash bench/psnr.sh [BUILD_FOLDER] FOLDER
#
# FOLDER holds the JPEG sources, such as the photographs compare.sh makes (INPUTS=DIR keeps
# them: DIR/photos).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
folder=${2:?usage: bash bench/psnr.sh [BUILD_FOLDER] FOLDER}
cli="$(pwd)/$build/src/cli/pictora-cli"
[ -x "$cli" ] || { echo "psnr: build first ($cli is missing)" >&2; exit 1; }
bash scripts/setup.sh --bench  # ImageMagick's compare
work=$(mktemp -d /tmp/pictora-psnr-XXXXXX)
trap 'rm -rf "$work"' EXIT

printf '%-16s %-7s %10s %10s %10s\n' "stamp" "path" "PSNR dB" "lowest" "size÷source"
for stamp in text invisible; do
  transparency=60
  [ "$stamp" = text ] || transparency=100
  for path in auto pixels; do
    out="$work/$stamp-$path"
    mkdir -p "$out"
    "$cli" --quiet --text "Pictora 水印" --transparency "$transparency" --jpeg-path "$path" --jobs 1 "$folder" "$out"
    for source in "$folder"/*.jpg; do
      name=${source##*/}
      psnr=$(compare -metric PSNR "$source" "$out/Text_$name" null: 2>&1 || true)
      echo "$psnr $(stat -c %s "$source") $(stat -c %s "$out/Text_$name")"
    done | awk -v stamp="$stamp" -v path="$path" '
      { n++; in_bytes += $2; out_bytes += $3
        if ($1 == "inf") { infinite++ } else { sum += $1; if (lowest == "" || $1 < lowest) lowest = $1 } }
      END {
        mean = n - infinite > 0 ? sprintf("%.2f", sum / (n - infinite)) : "inf"
        if (infinite > 0 && n - infinite > 0) mean = mean " (" infinite " inf)"
        printf "%-16s %-7s %10s %10s %10.3f\n", stamp, path, mean, lowest == "" ? "inf" : sprintf("%.2f", lowest), out_bytes / in_bytes }'
  done
done
