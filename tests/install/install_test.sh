#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what a user gets: the program answers
# --version and --help without a display, the menu entry and the metainfo pass their
# validators, the icons are where the desktop looks, and the manual page renders cleanly.
#   install_test.sh <build folder> <application id>
set -euo pipefail
build=$1
id=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$stage cmake --install "$build" --prefix /usr >"$stage/install.log" ||
  { cat "$stage/install.log"; fail "cmake --install"; }
root=$stage/usr

# No display of any kind: these answers must not need one.
nodisplay=(env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 HOME="$stage")
[[ -n "${ASAN_OPTIONS:-}" ]] && nodisplay+=(ASAN_OPTIONS="$ASAN_OPTIONS")
version=$("${nodisplay[@]}" "$root/bin/vemtra" --version) || fail "--version exited with $?"
expected=$'MIRO FEN Vemtra 1.0.0.0\nミロフェン株式会社\nCopyright (C) 2026 ミロフェン株式会社'
[[ "$version" == "$expected" ]] || fail "--version printed: $version"
help=$("${nodisplay[@]}" "$root/bin/vemtra" --help) || fail "--help exited with $?"
[[ "$help" == "Usage: vemtra [FILE]"* ]] || fail "--help printed: $help"

desktop=$root/share/applications/$id.desktop
[[ -f "$desktop" ]] || fail "no $desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[[ -z "$out" ]] || fail "desktop-file-validate: $out"
grep -qx 'Exec=vemtra %f' "$desktop" || fail "Exec line"
grep -qx 'MimeType=text/x-log;text/plain;' "$desktop" || fail "MimeType line"
grep -q '^Name\[ja\]=' "$desktop" || fail "no Japanese name"

metainfo=$root/share/metainfo/$id.metainfo.xml
# --strict fails on every issue but the pedantic ones. One is lowered to pedantic: the ID is the
# maker's domain, mirofen.example, reversed, and the validator's list of top-level domains does
# not hold "example", so it cannot tell the ID is one.
out=$(appstreamcli validate --no-net --strict --override=cid-maybe-not-rdns=pedantic "$metainfo" 2>&1) ||
  fail "appstreamcli validate: $out"
grep -q '<release version="1.0.0.0" date="[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]"/>' "$metainfo" ||
  fail "release line"
grep -q '<screenshot type="default">' "$metainfo" || fail "no screenshot"

for size in 16 32 48 256; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
  [[ -f "$icon" ]] || fail "no $icon"
  file -b "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon is not $size px"
done
[[ -f "$root/share/icons/hicolor/scalable/apps/$id.svg" ]] || fail "no scalable icon"

manual=$root/share/man/man1/vemtra.1.gz
[[ -f "$manual" ]] || fail "no $manual"
warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >"$stage/man.txt") || fail "man: $warnings"
[[ -z "$warnings" ]] || fail "man warnings: $warnings"
for section in NAME SYNOPSIS OPTIONS FILES ENVIRONMENT; do
  grep -q "^$section" "$stage/man.txt" || fail "manual has no $section"
done
grep -q 'XDG_STATE_HOME' "$stage/man.txt" || fail "manual does not say where the list goes"
echo "install: ok"
