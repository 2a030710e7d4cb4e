#!/usr/bin/env bash
# The Debian package of a brand's Linux program (tools/make-client.sh calls it):
#   bash tools/package/make-deb.sh BRAND_FOLDER OUT_FOLDER WORK_FOLDER
# builds the package build (PACKAGE_LOCATION=/usr/bin/<id>) with the distribution's hardening
# flags, lays out the program, its desktop entry, icons, AppStream metadata, man page, copyright
# and changelog, computes Depends with dpkg-shlibdeps and writes OUT/<id>_<version>_amd64.deb.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
brand=$(cd "$1" && pwd)
out=$2
work=$3
value() { python3 "$root/tools/brand/brand.py" get "$brand" "$1"; }
id=$(value id) app_id=$(value app_id) product=$(value product) publisher=$(value publisher)
version=$(value version) maintainer=$(value maintainer) comment=$(value texts.desktop_comment)
art=$(value art) base=$(value portal.base)
class=$(python3 -c 'import sys; print(sys.argv[1][:1].upper() + sys.argv[1][1:])' "$id")
xml() { python3 -c 'import sys, html; print(html.escape(sys.argv[1], quote=True))' "$1"; }

# The program, built as the distribution builds its own: hardened (bindnow and PIE too), then
# stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
build=$work/package
{ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DBRAND="$brand" -DVELMORA_TESTS=OFF \
    -DPACKAGE_LOCATION="/usr/bin/$id" -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" && cmake --build "$build"; } >"$work/package.log" 2>&1 ||
  { tail -30 "$work/package.log"; echo "building the package's program failed" >&2; exit 1; }

stage=$work/stage
rm -rf "$stage"
install -d "$stage/DEBIAN" "$stage/usr/bin" "$stage/usr/share/applications" "$stage/usr/share/metainfo" \
  "$stage/usr/share/doc/$id" "$stage/usr/share/man/man6" "$stage/usr/share/lintian/overrides"
install -m 755 "$build/$id" "$stage/usr/bin/$id"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/usr/bin/$id"

for n in 32 48 128 256; do
  install -d "$stage/usr/share/icons/hicolor/${n}x$n/apps"
  convert "$art/icon/$id-256.png" -resize "${n}x$n" -strip "$stage/usr/share/icons/hicolor/${n}x$n/apps/$id.png"
done
cp "$art/icon/$id-48.png" "$stage/usr/share/icons/hicolor/48x48/apps/$id.png"
cp "$art/icon/$id-256.png" "$stage/usr/share/icons/hicolor/256x256/apps/$id.png"

cat >"$stage/usr/share/applications/$app_id.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=$product
Comment=$comment
Exec=$id
Icon=$id
Terminal=false
Categories=Game;
Keywords=game;$id;
StartupWMClass=$class
EOF
desktop-file-validate "$stage/usr/share/applications/$app_id.desktop"

today=$(date -u +%Y-%m-%d)
cat >"$stage/usr/share/metainfo/$app_id.metainfo.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<component type="desktop-application">
  <id>$app_id</id>
  <metadata_license>FSFAP</metadata_license>
  <project_license>LicenseRef-proprietary</project_license>
  <name>$(xml "$product")</name>
  <summary>$(xml "$comment")</summary>
  <developer_name>$(xml "$publisher")</developer_name>
  <description>
    <p>$(xml "$product") is the desktop client of the browser game of the same name: a launcher shows
    the publisher's landing page, and the chosen server opens in a game window of its own with a
    toolbar, a boss key that hides and shows the game from anywhere, a tray icon and a cache
    clean-up.</p>
  </description>
  <launchable type="desktop-id">$app_id.desktop</launchable>
  <url type="homepage">$base/</url>
  <categories>
    <category>Game</category>
  </categories>
  <content_rating type="oars-1.1">
    <content_attribute id="violence-fantasy">mild</content_attribute>
    <content_attribute id="social-chat">intense</content_attribute>
    <content_attribute id="money-purchasing">intense</content_attribute>
  </content_rating>
  <releases>
    <release version="$version" date="$today"/>
  </releases>
</component>
EOF

cat >"$stage/usr/share/doc/$id/copyright" <<EOF
$product

Copyright (C) $(date -u +%Y) $publisher. All rights reserved.

This program is proprietary software of $publisher. It may be used to play
$product; it may not be changed or passed on except as $publisher allows.
EOF
cat >"$work/changelog" <<EOF
$id ($version) unstable; urgency=medium

  * Release $version of $product.

 -- $maintainer  $(date -u -R)
EOF
gzip -9nc "$work/changelog" >"$stage/usr/share/doc/$id/changelog.gz"

cat >"$work/$id.6" <<EOF
.TH ${id^^} 6 "$today" "$version" "Games"
.SH NAME
$id \\- desktop client of the browser game $product
.SH SYNOPSIS
.B $id
.RB [ /uninst ]
.SH DESCRIPTION
.B $id
shows the publisher's landing page in a launcher; the server the player picks opens in a
game window of its own. The window's toolbar reloads the game, opens the publisher's pages in
the default web browser, sets a boss key that hides and shows the game from anywhere, and
clears the browser cache. A tray icon hides and shows the game as well.
.SH OPTIONS
.TP
.B /uninst
removes the player's own settings and web data (cookies, local storage and caches). The program
itself belongs to its package and is removed by the package manager.
.SH FILES
.TP
.I ~/.config/$id/settings
the boss key and the first-run flag
.TP
.I ~/.local/share/$id, ~/.cache/$id
the game pages' web data
EOF
gzip -9nc "$work/$id.6" >"$stage/usr/share/man/man6/$id.6.gz"

# The program stands in /usr/bin, where a player's PATH and the desktop's launchers find it
# whatever the distribution makes of /usr/games, and where the package build looks for itself.
cat >"$stage/usr/share/lintian/overrides/$id" <<EOF
# The client program is installed in /usr/bin, like the desktop's other programs, not in /usr/games.
$id: package-section-games-but-contains-no-game
EOF

# Depends from what the program links, as dpkg-shlibdeps reads it from a source tree's control.
shlib=$work/shlibdeps
rm -rf "$shlib"; mkdir -p "$shlib/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$id" "$id" >"$shlib/debian/control"
depends=$(cd "$shlib" && dpkg-shlibdeps -O "$stage/usr/bin/$id" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies" >&2; exit 1; }

size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat >"$stage/DEBIAN/control" <<EOF
Package: $id
Version: $version
Architecture: amd64
Maintainer: $maintainer
Installed-Size: $size
Depends: $depends
Section: games
Priority: optional
Homepage: $base/
Description: desktop client of the browser game $product
 $product is the program a player starts instead of a web browser to play
 the browser game of the same name, published by $publisher.
 .
 A launcher shows the publisher's landing page; the server the player picks
 opens in a borderless game window of its own, with a toolbar, a boss key that
 hides and shows the game from anywhere, a tray icon and a cache clean-up.
EOF
find "$stage" -type d -exec chmod 755 {} +
find "$stage/usr/share" -type f -exec chmod 644 {} +
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/md5sums" "$stage/DEBIAN/control"
mkdir -p "$out"
deb=$out/${id}_${version}_amd64.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
