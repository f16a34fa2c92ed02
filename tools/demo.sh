#!/usr/bin/env bash
# Set-up, build, and the main job on the bundled samples: every sample page through the real
# OCR engine, then a multi-page capture session turned into the clipboard text.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target kelvora-dxa-cli >/dev/null
cli=build/src/cli/kelvora-dxa-cli

for page in samples/*.png; do
  echo "=== page result of $page"
  "$cli" page "$page" 2>/dev/null || echo "(nothing found: exit $?)"
  echo
done

for session in samples/sessions/*/; do
  [ -d "$session" ] || continue
  echo "=== report of the capture session $session"
  # The report template is the program's report_macro.txt (created beside the CLI when missing).
  "$cli" report "$session"page*.png || echo "(exit $?)"
  echo
done
