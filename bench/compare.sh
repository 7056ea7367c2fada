#!/usr/bin/env bash
# Side-by-side speed and memory: pictora-cli against ImageMagick, GraphicsMagick, libvips and the
# floor of decoding and re-encoding (djpeg | cjpeg), all on the same folder of real photographs
# (the JPEG files of Debian's mate-backgrounds package, copied at run time) in one run.
#
#   bash bench/compare.sh [BUILD_FOLDER]        (RUNS=N measured runs per tool, default 3;
#                                                SET=nature: the 12 nature photographs only)
#
# Prints wall and CPU seconds and peak RSS per tool, and each as a ratio to pictora-cli --jobs 1.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cli="$build/src/cli/pictora-cli"
[ -x "$cli" ] || { echo "compare: build first ($cli is missing)" >&2; exit 1; }
bash scripts/setup.sh --bench

work=$(mktemp -d /tmp/pictora-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
photos="$work/photos"
mkdir -p "$photos"
cp /usr/share/backgrounds/mate/nature/*.jpg "$photos/"
# SET=nature leaves out the one progressive picture, whose decoding alone outweighs the rest.
[ "${SET:-all}" = nature ] || cp /usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg "$photos/"

quality=92
text="Pictora 水印"
font_file=$(fc-match -f '%{file}' 'AR PL UKai CN')
points=36        # pictora's default size: 48 px at 96 dpi
pixels=48
alpha=0.4        # transparency 60
count=$(ls "$photos" | wc -l)
megapixels=$(for f in "$photos"/*.jpg; do identify -format '%w %h\n' "$f"; done |
             awk '{ s += $1 * $2 } END { printf "%.1f", s / 1e6 }')
echo "compare: $count photographs, $megapixels megapixels, JPEG quality $quality, $(nproc) cores"

results="$work/results.txt"
: > "$results"

# measure NAME COMMAND...: runs the command once to warm the page cache, then RUNS times
# measured, and keeps the run with the shortest wall time (a shared machine's neighbours only
# ever add time) with its CPU time and peak RSS.
runs=${RUNS:-3}
measure() {
  local name="$1"; shift
  local out="$work/out-$name"
  rm -rf "$out"; mkdir -p "$out"
  OUT="$out" "$@" >/dev/null 2>&1 || true
  local best=""
  for ((run = 0; run < runs; ++run)); do
    rm -rf "$out"; mkdir -p "$out"
    /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" env OUT="$out" "$@" >/dev/null 2>"$work/err.txt" || {
      echo "compare: $name failed:" >&2; cat "$work/err.txt" >&2; return 0; }
    local made; made=$(ls "$out" | wc -l)
    read -r wall user sys rss < "$work/time.txt"
    local line; line="$name $wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $rss $made"
    if [ -z "$best" ] || awk -v a="$wall" -v b="${best#* }" 'BEGIN { split(b, f, " "); exit !(a < f[1]) }'; then
      best=$line
    fi
  done
  echo "$best" >> "$results"
}

export photos quality text font_file points pixels alpha

pictora_single() { "$cli" --quiet --text "$text" --jobs "$JOBS" "$photos" "$OUT"; }
pictora_tiled() { "$cli" --quiet --text "$text" --tile --angle 30 --jobs "$JOBS" "$photos" "$OUT"; }
export -f pictora_single pictora_tiled
export cli

floor() {
  for f in "$photos"/*.jpg; do djpeg "$f" | cjpeg -quality "$quality" > "$OUT/$(basename "$f")"; done
}
magick_single() {
  for f in "$photos"/*.jpg; do
    convert "$f" -font "$font_file" -pointsize "$pixels" -fill "rgba(255,255,255,$alpha)" \
      -gravity center -annotate +0+0 "$text" -quality "$quality" "$OUT/$(basename "$f")"
  done
}
magick_tiled() {
  # One turned tile of the text, then the tile repeated over each photograph.
  convert -background none -font "$font_file" -pointsize "$pixels" -fill "rgba(255,255,255,$alpha)" \
    label:"$text" -rotate -30 "$OUT/../tile.png"
  for f in "$photos"/*.jpg; do
    convert "$f" \( -size "$(identify -format '%wx%h' "$f")" tile:"$OUT/../tile.png" \) \
      -composite -quality "$quality" "$OUT/$(basename "$f")"
  done
}
gm_single() {
  for f in "$photos"/*.jpg; do
    gm convert "$f" -font "$font_file" -pointsize "$pixels" -fill '#ffffff66' -gravity center \
      -draw "text 0,0 '$text'" -quality "$quality" "$OUT/$(basename "$f")"
  done
}
vips_single() {
  # The text mask once, as a white overlay whose alpha is the mask × 0.4; then one composite per
  # photograph at its centre.
  local t="$OUT/../text.v"
  vips text "$t" "$text" --fontfile "$font_file" --font "AR PL UKai CN $points" --dpi 96
  vips linear "$t" "$OUT/../a.v" "$alpha" 0 --uchar
  local w h; w=$(vipsheader -f width "$t"); h=$(vipsheader -f height "$t")
  vips black "$OUT/../b.v" "$w" "$h" --bands 3
  vips linear "$OUT/../b.v" "$OUT/../white.v" 0 255 --uchar
  vips bandjoin "$OUT/../white.v $OUT/../a.v" "$OUT/../rgba.v"
  vips copy "$OUT/../rgba.v" "$OUT/../overlay.v" --interpretation srgb
  for f in "$photos"/*.jpg; do
    local fw fh; fw=$(vipsheader -f width "$f"); fh=$(vipsheader -f height "$f")
    vips composite2 "$f" "$OUT/../overlay.v" "$OUT/$(basename "$f")[Q=$quality]" over \
      --x $(( (fw - w) / 2 )) --y $(( (fh - h) / 2 ))
  done
}
export -f floor magick_single magick_tiled gm_single vips_single

measure pictora-single-j1 env JOBS=1 bash -c pictora_single
measure pictora-single-jN env JOBS="$(nproc)" bash -c pictora_single
measure pictora-tiled-j1 env JOBS=1 bash -c pictora_tiled
measure pictora-tiled-jN env JOBS="$(nproc)" bash -c pictora_tiled
measure floor-djpeg-cjpeg bash -c floor
measure imagemagick-single bash -c magick_single
measure imagemagick-tiled bash -c magick_tiled
measure graphicsmagick-single bash -c gm_single
measure vips-single bash -c vips_single

awk -v n="$count" '
  { name[NR] = $1; wall[NR] = $2; cpu[NR] = $3; rss[NR] = $4; made[NR] = $5 }
  $1 == "pictora-single-j1" { bw = $2; bc = $3; br = $4 }
  END {
    printf "%-24s %8s %8s %9s %7s %7s %7s %6s\n", "tool", "wall s", "cpu s", "rss MB", "wall×", "cpu×", "rss×", "files"
    for (i = 1; i <= NR; ++i)
      printf "%-24s %8.2f %8.2f %9.1f %7.2f %7.2f %7.2f %3d/%d\n", name[i], wall[i], cpu[i], rss[i] / 1024,
             wall[i] / bw, cpu[i] / bc, rss[i] / br, made[i], n
  }' "$results"
