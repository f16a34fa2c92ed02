#!/usr/bin/env bash
# Installs what the second screen renderer (tools/gen_html_screens.py) needs: Debian's Chromium,
# a few font families the PIL generator never draws, and playwright-core in tools/html_render/.
# Only this script installs these; the build, the tests and CI do not need them.
# Idempotent: silent when everything is present.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

PACKAGES=(
  chromium
  # tuning faces
  fonts-roboto fonts-lato fonts-open-sans fonts-cantarell fonts-go fonts-linuxlibertine
  # final-check faces
  fonts-inter fonts-paratype fonts-b612
  # faces for --faces measures only
  fonts-croscore fonts-urw-base35 fonts-texgyre fonts-sil-charis
)

bash "$HERE/apt_install.sh" setup_html "${PACKAGES[@]}"
# New fonts are found once fontconfig's cache knows them (quick when nothing changed).
fc-cache >/dev/null 2>&1 || true

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "setup_html: node and npm are needed (Debian: apt-get install nodejs npm)" >&2
  exit 1
fi

# playwright-core drives the system Chromium; it downloads no browser of its own
if [ ! -f "$HERE/html_render/node_modules/playwright-core/package.json" ]; then
  echo "setup_html: installing playwright-core into tools/html_render/" >&2
  (cd "$HERE/html_render" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 \
    npm ci --silent --no-audit --no-fund >/dev/null)
fi
