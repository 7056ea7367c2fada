#!/usr/bin/env bash
# Checks what `cmake --install` lays out, from the build folder given as $1 (default: build):
# installs into a temporary DESTDIR with the prefix /usr, checks the layout, validates the
# desktop entry and the AppStream file, stamps the sample folder with the installed pictora-cli,
# and starts the installed window on a virtual X server (Xvfb, no screen needed) in both
# languages, opening its help document from the About box: the text viewer (a stand-in for
# xdg-open) must be handed the installed help text of that language.
set -euo pipefail
build=$(realpath "${1:-build}")
root=$(mktemp -d)
xvfb_pid=
window_pid=
cleanup() {
  [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "check_install: $*" >&2; exit 1; }

DESTDIR="$root/dest" cmake --install "$build" --prefix /usr >/dev/null
usr="$root/dest/usr"

for file in bin/pictora bin/pictora-cli share/pictora/ReadMe.txt share/pictora/ReadMe.en.txt \
            share/applications/org.example.pictora.desktop share/metainfo/org.example.pictora.metainfo.xml \
            share/icons/hicolor/scalable/apps/pictora.svg share/man/man1/pictora.1.gz \
            share/man/man1/pictora-cli.1.gz share/bash-completion/completions/pictora-cli \
            share/zsh/vendor-completions/_pictora-cli share/fish/vendor_completions.d/pictora-cli.fish \
            share/doc/pictora/copyright share/doc/pictora/THIRD-PARTY; do
  [ -e "$usr/$file" ] || fail "missing $file"
done
for size in 16 22 24 32 48 64 128 256 512; do
  [ -e "$usr/share/icons/hicolor/${size}x${size}/apps/pictora.png" ] || fail "missing the ${size}x${size} icon"
done
[ -z "$(find "$usr/bin" -name '*.txt')" ] || fail "a text file among the programs"

desktop-file-validate "$usr/share/applications/org.example.pictora.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/org.example.pictora.metainfo.xml"

# The installed command line on the sample folder the build generated.
mkdir -p "$root/run"
chmod 700 "$root/run"
"$usr/bin/pictora-cli" --quiet --text "Pictora 水印" --tile --angle 30 --create-target \
  "$build/sample/in" "$root/out"
found=$(find "$build/sample/in" -type f | wc -l)
stamped=$(find "$root/out" -name 'Text_*' -type f | wc -l)
[ "$found" -gt 0 ] && [ "$stamped" -eq "$found" ] || fail "stamped $stamped of $found sample pictures"

# The installed window. Alt+H presses its help button, which opens the About box; Escape there
# is the About box's help command.
mkdir -p "$root/opener"
cat > "$root/opener/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >> "$root/opened"
EOF
chmod +x "$root/opener/xdg-open"
# Xvfb picks a free display and writes its number once it accepts clients.
mkfifo "$root/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$root/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 30 number <"$root/display" || fail "Xvfb did not start"
display=:$number
for language in zh en; do
  rm -f "$root/opened"
  DISPLAY=$display XDG_RUNTIME_DIR="$root/run" PATH="$root/opener:$PATH" PICTORA_LANG=$language \
    QT_QPA_PLATFORM=xcb "$usr/bin/pictora" >/dev/null 2>&1 &
  window_pid=$!
  main=$(DISPLAY=$display timeout 30 xdotool search --all --sync --onlyvisible --pid "$window_pid" --name '^Pictora$' | head -n1)
  [ -n "$main" ] || fail "the installed window did not open ($language)"
  # A key pressed before the window has taken the focus is lost: press again until it acts.
  about=
  for _ in $(seq 50); do
    DISPLAY=$display xdotool windowfocus --sync "$main" key alt+h
    sleep 0.2
    about=$(DISPLAY=$display xdotool search --all --onlyvisible --pid "$window_pid" --name ' Pictora$' | head -n1) && break
  done
  [ -n "$about" ] || fail "the About box did not open ($language)"
  for _ in $(seq 50); do
    DISPLAY=$display xdotool windowfocus --sync "$about" key Escape
    sleep 0.2
    [ -s "$root/opened" ] && break
  done
  expected=$usr/share/pictora/ReadMe.txt
  [ "$language" = en ] && expected=$usr/share/pictora/ReadMe.en.txt
  [ "$(head -n1 "$root/opened" 2>/dev/null)" = "$expected" ] ||
    fail "the window opened '$(cat "$root/opened" 2>/dev/null)' for its help, not $expected ($language)"
  kill "$window_pid"
  wait "$window_pid" 2>/dev/null || true
  window_pid=
done
echo "check_install: the installed tree, its files and both windows' help documents are right"
