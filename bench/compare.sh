#!/usr/bin/env bash
# Side-by-side speed and memory of pictora-cli, the codec floors, ImageMagick, GraphicsMagick and
# libvips, every tool writing the same thing: JPEG at quality 92 with 4:2:0 sampling and standard
# Huffman tables, PNG at zlib level 3 with adaptive filters. The JPEG inputs are q92 4:2:0, so
# pictora-cli (which keeps a source's quality when it is higher than 92, and its sampling) writes
# the same; the "written" column reads it back from the files. Every tool runs one thread per
# job; each runs in one process for all the files of its share, except jpegtran and
# ImageMagick's tiling (one process per file: their quickest correct form).
#
#   bash bench/compare.sh [BUILD_FOLDER]
#
# Settings (environment):
#   SET=...        sets to run, any of: jpeg png small large scaling (default: all five)
#                    jpeg     the 15 photographs of mate-backgrounds, re-encoded as baseline JPEG
#                             q92 4:2:0: single text, tiled text, a logo
#                    png      the same photographs as PNG: single text
#                    small    1000 small JPEGs cut from the photographs: single text
#                    large    one 8000x6000 JPEG: single and tiled text (pictora with one job and
#                             with 4)
#                    scaling  the jpeg set, single text, at each of JOBS_LIST
#   TOOLS=...      any of: pictora pictora-pixels floor jpegtran imagemagick graphicsmagick vips
#                  (default: all); pictora-pixels is pictora-cli with --jpeg-path pixels, the
#                  whole picture decoded and encoded again, on the sets of JPEG sources
#   RUNS=N         measured runs per row after one warm-up round (default 5)
#   JOBS_LIST=...  job counts of the scaling set (default "1 2 4 8 15")
#   PIN=CPUS       run every measured command under taskset -c CPUS
#   INPUTS=DIR     keep the generated inputs in DIR and reuse them on the next run
#   RESULTS=FILE   the machine-readable table (default /tmp/pictora-compare-DATE.tsv)
#   TIMEOUT=S      a run still going after S seconds is stopped and counted as failed (600)
#
# Rows run in rounds (every row once, then again), so the machine's changing load falls on all
# tools alike. Each row reports the fastest, median and slowest wall time, the median CPU time,
# the peak resident memory (the sum over the processes of a row that runs several), the bytes
# written and what was written (JPEG quality and sampling, read back from the files).
#
# The floors: floor_recode decodes and re-encodes every picture with pictora's settings in one
# process (bench/floor_recode.c); jpegtran -copy all copies the coded data without decoding it.
# libvips runs through bench/vips_stamp.c, one process. With N jobs, each tool but pictora runs
# as N processes over shares of the files balanced by pixel count; pictora runs once with
# --jobs N.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cli="$(pwd)/$build/src/cli/pictora-cli"
[ -x "$cli" ] || { echo "compare: build first ($cli is missing)" >&2; exit 1; }
bash scripts/setup.sh --bench

sets=${SET:-jpeg png small large scaling}
tools=${TOOLS:-pictora pictora-pixels floor jpegtran imagemagick graphicsmagick vips}
runs=${RUNS:-5}
jobs_list=${JOBS_LIST:-1 2 4 8 15}
limit=${TIMEOUT:-600}
results=${RESULTS:-/tmp/pictora-compare-$(date +%Y%m%d-%H%M%S).tsv}
pin=()
[ -z "${PIN:-}" ] || pin=(taskset -c "$PIN")

work=$(mktemp -d /tmp/pictora-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
inputs=${INPUTS:-$work/inputs}
mkdir -p "$inputs"

quality=92
png_level=3
text="Pictora 水印"
font_file=$(fc-match -f '%{file}' 'AR PL UKai CN')
font_pango="AR PL UKai CN 36"  # pictora's default size: 36 points at 96 dpi, 48 px
pixels=48
alpha=0.4                      # transparency 60
cores=$(nproc)
export OMP_NUM_THREADS=1 MAGICK_THREAD_LIMIT=1 VIPS_CONCURRENCY=1

cc -O2 -o "$work/floor_recode" bench/floor_recode.c $(pkg-config --cflags --libs libjpeg libpng)
cc -O2 -o "$work/vips_stamp" bench/vips_stamp.c $(pkg-config --cflags --libs vips)

# ---- inputs, generated once into $inputs (never into the repository) ----

jpeg_save=(-strip -quality "$quality" -sampling-factor 2x2,1x1,1x1 -define jpeg:optimize-coding=false)

make_inputs() {
  local d="$inputs"
  if [ ! -f "$d/photos.done" ]; then
    rm -rf "$d/photos"; mkdir -p "$d/photos"
    local mate=/usr/share/backgrounds/mate
    for f in "$mate"/nature/*.jpg "$mate"/abstract/Elephants*.jpg; do
      djpeg "$f" | cjpeg -quality "$quality" -sample 2x2 > "$d/photos/${f##*/}"
    done
    touch "$d/photos.done"
  fi
  if [ ! -f "$d/png.done" ]; then
    rm -rf "$d/png"; mkdir -p "$d/png"
    for f in "$d"/photos/*.jpg; do n=${f##*/}; convert "$f" -strip PNG24:"$d/png/${n%.jpg}.png"; done
    touch "$d/png.done"
  fi
  if [ ! -f "$d/small.done" ]; then
    rm -rf "$d/small" "$d/tiles"; mkdir -p "$d/small" "$d/tiles"
    for f in "$d"/photos/*.jpg; do
      n=${f##*/}; convert "$f" -crop 640x480 +repage "${jpeg_save[@]}" "$d/tiles/${n%.jpg}-%03d.jpg"
    done
    local tiles=("$d"/tiles/*.jpg)
    for ((i = 0; i < 1000; ++i)); do
      cp "${tiles[i % ${#tiles[@]}]}" "$d/small/$(printf 's%04d.jpg' "$i")"
    done
    rm -rf "$d/tiles"
    touch "$d/small.done"
  fi
  if [ ! -f "$d/large.done" ]; then
    rm -rf "$d/large"; mkdir -p "$d/large"
    # An upscaled photograph is smoother than a camera's 48 MP picture; a light grain brings its
    # coded size (0.25 bytes per pixel) to that of the photographs.
    convert "$d/photos/Wood.jpg" -resize '8000x6000!' -seed 1 -attenuate 0.3 +noise Gaussian \
      "${jpeg_save[@]}" "$d/large/Wood-8000x6000.jpg"
    touch "$d/large.done"
  fi
  # The overlays: pictora's logo, the logo with its alpha already at 40 % and the turned text
  # tile for the peers (pictora applies the transparency itself).
  if [ ! -f "$d/overlays.done" ]; then
    convert -size 400x160 xc:none -fill '#2a6fdb' -draw 'roundrectangle 0,0 399,159 30,30' \
      -fill white -font DejaVu-Sans-Bold -pointsize 72 -gravity center -annotate +0+0 Pictora \
      -depth 8 PNG32:"$d/logo.png"
    convert "$d/logo.png" -channel A -evaluate multiply "$alpha" +channel -depth 8 PNG32:"$d/logo40.png"
    convert -background none -font "$font_file" -pointsize "$pixels" -fill white label:"$text" \
      -rotate -30 +repage -channel A -evaluate multiply "$alpha" +channel -depth 8 PNG32:"$d/tile.png"
    touch "$d/overlays.done"
  fi
}
make_inputs

# ---- the tools: TOOL MODE JOBS OUT FILE... (pictora reads the set's folder, $set_dir) ----

export cli text font_file font_pango pixels alpha quality png_level inputs work
save_options() {  # ImageMagick's and GraphicsMagick's output settings for the set's format
  if [ "$format" = png ]; then echo "-quality $((png_level * 10 + 5))"  # level 3, adaptive filters
  else echo "-quality $quality -sampling-factor 2x2,1x1,1x1 -define jpeg:optimize-coding=false"; fi
}
# ImageMagick's PNG writer would keep the alpha channel its drawing added to the picture.
im_save_options() { save_options; [ "$format" != png ] || echo "-define png:color-type=2"; }

tool_pictora() {
  local mode=$1 jobs=$2 out=$3 overlay
  case $mode in
    single) overlay=(--text "$text") ;;
    tiled) overlay=(--text "$text" --tile --angle 30) ;;
    logo) overlay=(--image "$inputs/logo.png") ;;
  esac
  exec "$cli" --quiet "${overlay[@]}" --jobs "$jobs" "$set_dir" "$out"
}
tool_pictora_pixels() {
  local mode=$1 jobs=$2 out=$3
  exec "$cli" --quiet --jpeg-path pixels --text "$text" --jobs "$jobs" "$set_dir" "$out"
}
tool_floor() {
  local out=$3; shift 3
  exec "$work/floor_recode" --quality "$quality" --png-level "$png_level" "$out" "$@"
}
tool_jpegtran() {
  local out=$3; shift 3
  for f; do jpegtran -copy all -outfile "$out/${f##*/}" "$f" || return 1; done
}
tool_imagemagick() {
  local mode=$1 out=$3; shift 3
  case $mode in
    single)
      exec mogrify -path "$out" -font "$font_file" -pointsize "$pixels" -fill "rgba(255,255,255,$alpha)" \
        -gravity center -annotate +0+0 "$text" $(im_save_options) "$@" ;;
    logo)
      exec mogrify -path "$out" -gravity center -draw "image over 0,0 0,0 '$inputs/logo40.png'" \
        $(im_save_options) "$@" ;;
    tiled)
      # composite -tile is ImageMagick's quickest correct tiling (a tiled layer made and composited
      # in one convert takes 1.7x its time), at one process per picture.
      local options; options=$(im_save_options)
      for f; do composite -tile "$inputs/tile.png" "$f" $options "$out/${f##*/}" || return 1; done ;;
  esac
}
tool_graphicsmagick() {
  local mode=$1 out=$3; shift 3
  local batch options; batch=$(mktemp "$out.XXXXXX.gm"); options=$(save_options)
  for f; do
    case $mode in
      # GraphicsMagick reads the AA of #RRGGBBAA as opacity: 99 leaves 40 % of the white.
      single) echo "convert '$f' -font '$font_file' -pointsize $pixels -fill '#ffffff99' -gravity center" \
                   "-draw \"text 0,0 '$text'\" $options '$out/${f##*/}'" ;;
      logo) echo "composite -gravity center '$inputs/logo40.png' '$f' $options '$out/${f##*/}'" ;;
      tiled) echo "composite -tile '$inputs/tile.png' '$f' $options '$out/${f##*/}'" ;;
    esac
  done > "$batch"
  exec gm batch -echo off -feedback off "$batch"
}
tool_vips() {
  local mode=$1 out=$3 overlay placement=center; shift 3
  case $mode in
    single) overlay="text:$font_file:$font_pango:$alpha:$text" ;;
    logo) overlay="$inputs/logo40.png" ;;
    tiled) overlay="$inputs/tile.png"; placement=tile ;;
  esac
  exec "$work/vips_stamp" --quality "$quality" --png-level "$png_level" "$out" "$overlay" "$placement" "$@"
}
export -f save_options im_save_options tool_pictora tool_pictora_pixels tool_floor tool_jpegtran tool_imagemagick \
  tool_graphicsmagick tool_vips

# ---- measuring ----

# shares JOBS: splits the set's files into JOBS lists $work/share.K, largest pictures first, each
# to the share with the fewest pixels so far.
shares() {
  local jobs=$1
  sort -k4,4nr -k1,1 "$manifest" | awk -v jobs="$jobs" -v dir="$set_dir" -v prefix="$work/share." '
    BEGIN { for (k = 0; k < jobs; ++k) { load[k] = 0; printf "" > (prefix k) } }
    { best = 0; for (k = 1; k < jobs; ++k) if (load[k] < load[best]) best = k
      load[best] += $4; print dir "/" $1 > (prefix best) }'
}

# run_row TOOL MODE JOBS OUT: one run; prints "wall cpu rss_kb bytes files status".
run_row() {
  local tool=$1 mode=$2 jobs=$3 out=$4 processes=$3
  [ "$tool" != pictora ] || processes=1
  rm -rf "$out"; mkdir -p "$out"
  shares "$processes"
  local start end status=0 k pids=()
  start=$(date +%s%N)
  for ((k = 0; k < processes; ++k)); do
    [ -s "$work/share.$k" ] || continue  # more jobs than files
    mapfile -t files < "$work/share.$k"
    "${pin[@]}" /usr/bin/time -f '%U %S %M' -o "$work/time.$k" timeout "$limit" \
      bash -c 'tool_'"${tool//-/_}"' "$@"' "$tool" "$mode" "$jobs" "$out" "${files[@]}" \
      >/dev/null 2>"$work/err.$k" &
    pids+=($!)
  done
  for k in "${pids[@]}"; do wait "$k" || status=1; done
  end=$(date +%s%N)
  rm -f "$out".*.gm
  if [ "$status" != 0 ]; then
    echo "compare: $set $mode $tool --jobs $jobs failed:" >&2; cat "$work"/err.* | head -5 >&2
  fi
  cat "$work"/time.* | grep -v '^Command' | awk -v wall="$(( (end - start) / 1000000 ))" \
    -v bytes="$(du -sb "$out" | cut -f1)" -v files="$(ls "$out" | wc -l)" -v status="$status" '
    { cpu += $1 + $2; rss += $3 }
    END { printf "%.3f %.2f %d %d %d %d\n", wall / 1000, cpu, rss, bytes, files, status }'
  rm -f "$work"/time.* "$work"/err.* "$work"/share.*
}

# written OUT: the quality and sampling of up to three output JPEG files, or the PNG layout.
written() {
  local files; files=$(ls "$1" | head -3)
  (cd "$1" && identify -format '%m;%Q;%[jpeg:sampling-factor];%z;%[channels]\n' $files 2>/dev/null) |
    awk -F';' 'BEGIN { s["2x2,1x1,1x1"] = "4:2:0"; s["2x1,1x1,1x1"] = "4:2:2"; s["1x1,1x1,1x1"] = "4:4:4" }
         $1 == "JPEG" { w = "q" $2 "/" ($3 in s ? s[$3] : $3) }
         $1 == "PNG" { w = "png/" $4 "-bit/" $5 }
         !(w in seen) { seen[w]; list = list (list == "" ? "" : ",") w }
         END { print list == "" ? "-" : list }'
}

has_tool() { [[ " $tools " == *" $1 "* ]]; }

# rows_of SET: the "TOOL MODE JOBS" rows of a set.
rows_of() {
  local modes=single jobs
  case $1 in
    jpeg) modes="single tiled logo" ;;
    large) modes="single tiled" ;;
    scaling)
      for jobs in $jobs_list; do
        for t in floor jpegtran; do has_tool "$t" && echo "$t - $jobs"; done
        for t in pictora imagemagick graphicsmagick vips; do has_tool "$t" && echo "$t single $jobs"; done
      done
      return ;;
  esac
  has_tool floor && echo "floor - 1"
  [ "$1" = png ] || { has_tool jpegtran && echo "jpegtran - 1"; }
  # A JPEG source stamped once is copied in place by default; the same run decoded and encoded
  # whole shows what that saves.
  [ "$1" = png ] || { has_tool pictora-pixels && echo "pictora-pixels single 1"; }
  # One large picture with jobs to spare is stamped band by band while it is read and written.
  [ "$1" != large ] || { has_tool pictora-pixels && echo "pictora-pixels single 4"; }
  for mode in $modes; do
    for t in pictora imagemagick graphicsmagick vips; do has_tool "$t" && echo "$t $mode 1"; done
    [ "$1" != large ] || { has_tool pictora && echo "pictora $mode 4"; }
  done
}

{
  echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg), runs $runs"
  echo "# $(convert -version | head -1 | cut -d' ' -f2-3), GraphicsMagick $(gm version | head -1 | cut -d' ' -f2)," \
       "libvips $(pkg-config --modversion vips), libjpeg-turbo $(dpkg-query -W -f='${Version}' libjpeg62-turbo)"
  printf 'set\tmode\ttool\tjobs\truns\twall_min\twall_median\twall_max\tcpu_median\tpeak_mb\tbytes\tfiles\twritten\n'
} > "$results"

measure_set() {
  set=$1
  case $set in
    jpeg | scaling) set_dir="$inputs/photos" format=jpeg ;;
    png) set_dir="$inputs/png" format=png ;;
    small) set_dir="$inputs/small" format=jpeg ;;
    large) set_dir="$inputs/large" format=jpeg ;;
    *) echo "compare: no set $set" >&2; return ;;
  esac
  manifest="$work/manifest"
  (cd "$set_dir" && identify -ping -format '%f %w %h\n' *) | awk '{ print $1, $2, $3, $2 * $3 }' > "$manifest"
  export set_dir format manifest
  echo "# input $set $(du -sb "$set_dir" | cut -f1) bytes" >> "$results"
  local count megapixels
  count=$(wc -l < "$manifest")
  megapixels=$(awk '{ s += $4 } END { printf "%.1f", s / 1e6 }' "$manifest")
  echo "compare: set $set, $count files, $megapixels megapixels, load $(cut -d' ' -f1 /proc/loadavg)" >&2
  mapfile -t rows < <(rows_of "$set")
  local raw="$work/raw" round row tool mode jobs
  : > "$raw"
  for ((round = 0; round <= runs; ++round)); do
    for row in "${rows[@]}"; do
      read -r tool mode jobs <<< "$row"
      local out="$work/out-$tool-$mode-$jobs" line
      line=$(run_row "$tool" "$mode" "$jobs" "$out")
      if ((round == 0)); then echo "$tool $mode $jobs written $(written "$out")" >> "$raw"
      else echo "$tool $mode $jobs $line" >> "$raw"; fi
      rm -rf "$out"
    done
  done
  for row in "${rows[@]}"; do
    read -r tool mode jobs <<< "$row"
    awk -v t="$tool" -v m="$mode" -v j="$jobs" -v set="$set" -v count="$count" '
      $1 == t && $2 == m && $3 == j {
        if ($4 == "written") { w = $5; next }
        if ($9 != 0) failed = 1
        n++; wall[n] = $4; cpu[n] = $5; bytes = $7
        if ($6 > rss) rss = $6
        if (files == "" || $8 < files) files = $8 }
      function sort(a, n,   i, j, v) {
        for (i = 2; i <= n; ++i) {
          v = a[i]; for (j = i - 1; j > 0 && a[j] > v; --j) a[j + 1] = a[j]; a[j + 1] = v
        }
      }
      END {
        sort(wall, n); sort(cpu, n)
        med = n % 2 ? wall[(n + 1) / 2] : (wall[n / 2] + wall[n / 2 + 1]) / 2
        cmed = n % 2 ? cpu[(n + 1) / 2] : (cpu[n / 2] + cpu[n / 2 + 1]) / 2
        printf "%s\t%s\t%s\t%d\t%d\t%.3f\t%.3f\t%.3f\t%.2f\t%.1f\t%d\t%s\t%s\n", set, m, t, j, n, wall[1], med, wall[n],
               cmed, rss / 1024, bytes, (failed ? "failed " : "") files "/" count, w }' "$raw" >> "$results"
  done
}

for set in $sets; do measure_set "$set"; done
echo "# end $(date -u '+%H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)" >> "$results"

# The table: each row's fastest run against the floor and against pictora-cli (same set, mode
# and jobs; the floors against pictora's single text), and its output size against pictora's.
awk -F'\t' '
  /^#/ { print; next }
  $1 == "set" { next }
  { n++; for (i = 1; i <= NF; ++i) f[n, i] = $i
    if ($3 == "floor") floor[$1, $4] = $6
    if ($3 == "pictora") { pic[$1, $2, $4] = $6; picb[$1, $2, $4] = $11 } }
  END {
    for (i = 1; i <= n; ++i) {
      if (f[i, 1] != last) {
        printf "\n%-8s %-6s %-15s %4s %7s %8s %7s %7s %8s %7s %7s %7s %6s %9s  %s\n", "set", "mode", "tool", "jobs",
               "min s", "median", "max s", "cpu s", "peak MB", "out MB", "×floor", "×pictora", "size×", "files", "written"
        last = f[i, 1]
      }
      mode = f[i, 2] == "-" ? "single" : f[i, 2]
      key = f[i, 1] SUBSEP mode SUBSEP f[i, 4]
      if (!(key in pic)) key = f[i, 1] SUBSEP mode SUBSEP 1
      fl = (f[i, 1] SUBSEP f[i, 4]) in floor ? floor[f[i, 1], f[i, 4]] : floor[f[i, 1], 1]
      printf "%-8s %-6s %-15s %4d %7.2f %8.2f %7.2f %7.2f %8.1f %7.1f %7s %7s %6s %9s  %s\n", f[i, 1], f[i, 2], f[i, 3],
             f[i, 4], f[i, 6], f[i, 7], f[i, 8], f[i, 9], f[i, 10], f[i, 11] / 1e6,
             fl ? sprintf("%.2f", f[i, 6] / fl) : "-", pic[key] ? sprintf("%.2f", f[i, 6] / pic[key]) : "-",
             picb[key] ? sprintf("%.3f", f[i, 11] / picb[key]) : "-", f[i, 12], f[i, 13]
    }
  }' "$results"

# The JPEG copy in place against the floors it aims below: CPU time of pictora's single text
# (JPEG to JPEG, one job) over that of jpegtran and of the floor, the whole decode and encode's
# (pictora-pixels) over it, and the copies' bytes over the sources'.
awk -F'\t' '
  /^# input / { split($0, w, " "); in_bytes[w[3]] = w[4]; next }
  /^#|^set/ { next }
  $4 == 1 && ($2 == "single" || $2 == "-") { cpu[$1, $3] = $9; bytes[$1, $3] = $11; sets[$1] }
  END {
    for (set in sets) {
      if (!((set, "pictora") in cpu) || !((set, "jpegtran") in cpu)) continue
      if (!header++) printf "\n%-8s %12s %10s %14s %16s\n", "set", "÷jpegtran", "÷floor", "pixels÷this", "size÷source"
      p = cpu[set, "pictora"]
      printf "%-8s %12s %10s %14s %16s\n", set, cpu[set, "jpegtran"] ? sprintf("%.2f", p / cpu[set, "jpegtran"]) : "-",
             cpu[set, "floor"] ? sprintf("%.2f", p / cpu[set, "floor"]) : "-",
             p && (set, "pictora-pixels") in cpu ? sprintf("%.2f", cpu[set, "pictora-pixels"] / p) : "-",
             in_bytes[set] ? sprintf("%.3f", bytes[set, "pictora"] / in_bytes[set]) : "-"
    }
  }' "$results"
echo
echo "compare: the table is in $results"
