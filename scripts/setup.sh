#!/usr/bin/env bash
# Installs, on a Debian 12 machine, every package that building Pictora, running it and running its
# tests need. Only missing packages are passed to apt-get, so a second run has nothing to do.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config qt6-base-dev libfreetype-dev libharfbuzz-dev libfontconfig-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libtiff-dev libgif-dev libwebp-dev libgtest-dev libgmock-dev
  libbenchmark-dev libfribidi-dev libpixman-1-dev
  # the PNG deflate benchmark sets libdeflate beside zlib
  libdeflate-dev
  # formats and colour: HEIF/HEIC and AVIF through libheif (its HEVC and AV1 coders come with it),
  # JPEG XL, CMYK conversion with lcms2, XMP read with expat; the SWOP profile that CMYK pictures
  # without a profile of their own are converted with (libgs-common's default_cmyk.icc)
  libheif-dev libjxl-dev liblcms2-dev libexpat1-dev libgs-common
  # presets: TOML read and written with toml++
  libtomlplusplus-dev
  # installed files and the package: icons drawn from the scalable one, dpkg-shlibdeps, checks
  librsvg2-bin dpkg-dev desktop-file-utils appstream lintian
  # run: Qt's platform plugins, the Chinese faces the interface and the overlay text use
  qt6-qpa-plugins fonts-noto-cjk fonts-arphic-ukai fonts-dejavu-core xdg-utils
  # Qt's own dialogs (folder, file, colour) in the interface language
  qt6-translations-l10n
  # tests and screenshots: a virtual X server, sanitizer and fuzzer runtimes, and Qt's window-
  # system interface (a window test hands the window a close request as the desktop does)
  xvfb xauth x11-apps xdotool clang libclang-rt-14-dev qt6-base-private-dev
)

# The side-by-side speed comparison (bench/compare.sh) also needs the other tools it measures,
# libvips's headers for its one-process libvips program, and the photographs it measures them
# on; they are installed only when asked for.
if [ "${1:-}" = "--bench" ]; then
  packages+=(imagemagick graphicsmagick libvips-dev libjpeg-turbo-progs mate-backgrounds time)
fi

missing=()
while IFS= read -r line; do
  missing+=("$line")
done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null \
           | awk '$1 == "ii" { print $2 }' \
           | sort | comm -13 - <(printf '%s\n' "${packages[@]}" | sort))

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
