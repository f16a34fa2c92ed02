#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the samples and the
# desktop end-to-end test need. Idempotent: silent when everything is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang
  libtesseract-dev tesseract-ocr tesseract-ocr-eng libleptonica-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  nlohmann-json3-dev libpcre2-dev libutf8proc-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pil python3-numpy
  fonts-dejavu-core fonts-liberation2 fonts-freefont-ttf fonts-noto-core fonts-crosextra-carlito fonts-crosextra-caladea
  xvfb xdotool xclip x11-utils x11-apps trayer parcellite xfce4-settings dbus-x11 xcompmgr xauth imagemagick
  libclang-rt-14-dev
)

bash "$(dirname "${BASH_SOURCE[0]}")/apt_install.sh" setup "${PACKAGES[@]}"
