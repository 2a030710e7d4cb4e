#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine (run as root).
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config python3 googletest libgtest-dev
      g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
      wine wine64 libgtk-3-dev libwebkit2gtk-4.1-dev
      xvfb xauth xdotool x11-utils imagemagick xcompmgr trayer openbox tint2 fonts-noto-cjk fonts-dejavu-core
      python3-pil clang libclang-rt-14-dev libglib2.0-dev libbenchmark-dev libxres-dev file openssl
      dbus-daemon libglib2.0-bin python3-gi gir1.2-glib-2.0 desktop-file-utils
      icoutils dpkg-dev lintian appstream xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils)
missing=()
for p in "${pkgs[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=300 update -qq
  apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}"
fi
