#!/usr/bin/env bash
# Builds the Debian package with CPack and checks what a user gets from it: lintian finds
# nothing to say, the control fields and the dependencies found from what the program links are
# right, the package holds exactly the expected files, and the program unpacked from it answers
# --version and --help, with the menu entry naming a program and an icon the package holds.
#   package_test.sh <build folder> <application id> release|sanitized
set -euo pipefail
build=$1
id=$2
kind=${3:-release}
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}

# Every tag counts, down to the pedantic ones; an override needs its reason written beside it.
# lintian warns when it runs as root, so it runs as nobody then. A sanitizer build's package is
# never shipped and lacks the release hardening by design, so lintian judges the release build's.
if [[ "$kind" == release ]]; then
  chmod 755 "$work" "$work/out" && chmod 644 "$deb"
  lint=(lintian --fail-on error,warning,info,pedantic --display-level '>=pedantic' "$deb")
  if [[ $(id -u) -eq 0 ]]; then
    lint=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work" "${lint[@]}")
  fi
  out=$("${lint[@]}" 2>&1) || fail "lintian: $out"
  [[ -z "$out" ]] || fail "lintian: $out"
fi

field() { dpkg-deb --field "$deb" "$1"; }
[[ "$(field Package)" == vemtra ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == 1.0.0.0 ]] || fail "Version: $(field Version)"
[[ "$(field Architecture)" == "$(dpkg --print-architecture)" ]] || fail "Architecture"
depends=$(field Depends)
for needed in 'libqt6widgets6 (>=' 'libqt6gui6 (>=' 'libqt6core6 (>=' 'libc6 (>=' 'libpcre2-8-0 (>=' \
  qt6-qpa-plugins fonts-ipafont-gothic; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ "$(field Recommends)" == *qt6-wayland* ]] || fail "Recommends: $(field Recommends)"

# The files the package lists are exactly these, and unpacking gives exactly those.
expected=(
  ./usr/bin/vemtra
  "./usr/share/applications/$id.desktop"
  ./usr/share/doc/vemtra/changelog.gz
  ./usr/share/doc/vemtra/copyright
  "./usr/share/icons/hicolor/16x16/apps/$id.png"
  "./usr/share/icons/hicolor/256x256/apps/$id.png"
  "./usr/share/icons/hicolor/32x32/apps/$id.png"
  "./usr/share/icons/hicolor/48x48/apps/$id.png"
  "./usr/share/icons/hicolor/scalable/apps/$id.svg"
  ./usr/share/man/man1/vemtra.1.gz
  "./usr/share/metainfo/$id.metainfo.xml"
)
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/listed"
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
diff -u "$work/expected" "$work/listed" >&2 || fail "the package's files are not the expected ones"
root=$work/root
dpkg-deb -x "$deb" "$root"
(cd "$root" && find . ! -type d | sort) >"$work/unpacked"
diff -u "$work/listed" "$work/unpacked" >&2 || fail "unpacking does not give the listed files"

# The unpacked program, without a display of any kind.
nodisplay=(env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 HOME="$work")
[[ -n "${ASAN_OPTIONS:-}" ]] && nodisplay+=(ASAN_OPTIONS="$ASAN_OPTIONS")
version=$("${nodisplay[@]}" "$root/usr/bin/vemtra" --version) || fail "--version exited with $?"
expected_version=$'MIRO FEN Vemtra 1.0.0.0\nミロフェン株式会社\nCopyright (C) 2026 ミロフェン株式会社'
[[ "$version" == "$expected_version" ]] || fail "unpacked program's --version: $version"
help=$("${nodisplay[@]}" "$root/usr/bin/vemtra" --help) || fail "--help exited with $?"
[[ "$help" == "Usage: vemtra [FILE]"* ]] || fail "unpacked program's --help: $help"

# The menu entry starts a program the package installs on the path and shows one of its icons.
desktop=$root/usr/share/applications/$id.desktop
entry() { sed -n "s/^$1=//p" "$desktop"; }
program=$(entry Exec | awk '{print $1}')
[[ "$program" != */* && -x "$root/usr/bin/$program" ]] ||
  fail "Exec names $program, which the package does not install in /usr/bin"
[[ "$(entry TryExec)" == "$program" ]] || fail "TryExec names $(entry TryExec), not $program"
icon=$(entry Icon)
[[ "$icon" != */* ]] || fail "Icon is a path: $icon"
for file in "48x48/apps/$icon.png" "scalable/apps/$icon.svg"; do
  [[ -f "$root/usr/share/icons/hicolor/$file" ]] || fail "no icon $file in the package"
done

# The changelog carries the version and the release date of the version description.
date=$(sed -n 's/^Date *= *\([0-9-]*\).*/\1/p' "$source/app/version.ini")
zcat "$root/usr/share/doc/vemtra/changelog.gz" >"$work/changelog"
[[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" == 1.0.0.0 ]] || fail "changelog version"
[[ "$(dpkg-parsechangelog -l "$work/changelog" -S Date)" == "$(LC_ALL=C date -u -R -d "$date")" ]] ||
  fail "changelog date: $(dpkg-parsechangelog -l "$work/changelog" -S Date), version.ini: $date"
grep -qx 'License: LicenseRef-proprietary' "$root/usr/share/doc/vemtra/copyright" ||
  fail "the copyright file names another licence"
echo "package: ok ($(basename "$deb"))"
