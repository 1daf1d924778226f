#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it with dpkg-deb: its control fields, the
# dependencies found from what the program links, its file list, and that the packed program
# still carries its version information.
#   package_test.sh <build folder> <application id>
set -euo pipefail
build=$1
id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[[ "$(field Package)" == vemtra ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == 1.0.0.0 ]] || fail "Version: $(field Version)"
[[ "$(field Architecture)" == "$(dpkg --print-architecture)" ]] || fail "Architecture"
depends=$(field Depends)
for needed in 'libqt6widgets6 (>=' 'libqt6gui6 (>=' 'libqt6core6 (>=' 'libc6 (>=' \
  qt6-qpa-plugins fonts-ipafont-gothic; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ "$(field Recommends)" == *qt6-wayland* ]] || fail "Recommends: $(field Recommends)"

dpkg-deb --contents "$deb" | awk '{print $6}' >"$work/contents"
for path in ./usr/bin/vemtra "./usr/share/applications/$id.desktop" \
  "./usr/share/metainfo/$id.metainfo.xml" ./usr/share/man/man1/vemtra.1.gz \
  "./usr/share/icons/hicolor/48x48/apps/$id.png" "./usr/share/icons/hicolor/scalable/apps/$id.svg"; do
  grep -qx -- "$path" "$work/contents" || fail "the package lacks $path"
done
# Nothing outside /usr, and no build leftovers.
if grep -v '^\./usr/\|^\./$\|^\./usr$' "$work/contents"; then fail "files outside /usr"; fi

dpkg-deb --extract "$deb" "$work/root"
version=$(env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$work/root/usr/bin/vemtra" --version | head -1)
[[ "$version" == "MIRO FEN Vemtra 1.0.0.0" ]] || fail "packed program's --version: $version"
echo "package: ok ($(basename "$deb"))"
