#!/usr/bin/env bash
# Our whole OCR (preparation and every pass) against one plain `tesseract` pass at 3x scale
# over the same pages, one thread each (OMP_THREAD_LIMIT=1), best of N runs; with the peak
# memory of our run per page. Two baselines: the `tesseract` command (its start-up, timed on a
# blank page, taken off), and the same plain pass through the library in our benchmark's
# process, timed in turn with ours on each run (both warm, the machine's drift shared).
#
#   bench/ocr_vs_cli.sh BUILD_DIR [PAGE.png ...]      (default pages: samples/*.png)
#   RUNS=3 by default.
set -euo pipefail
build=${1:?usage: ocr_vs_cli.sh BUILD_DIR [PAGE.png ...]}
shift
here=$(cd "$(dirname "$0")/.." && pwd)
pages=("$@")
[ ${#pages[@]} -gt 0 ] || pages=("$here"/samples/*.png)
runs=${RUNS:-3}
bench="$build/bench/bench_ocr"
[ -x "$bench" ] || { echo "ocr_vs_cli: $bench not built" >&2; exit 2; }
command -v tesseract >/dev/null || { echo "ocr_vs_cli: tesseract CLI not installed" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export OMP_THREAD_LIMIT=1
calc() { awk "BEGIN { print ($1) }"; }

# The CLI's own start-up (process and model load) is timed on a blank page and taken off, so
# that the ratio compares recognition work only.
/usr/bin/python3 -c "import sys; from PIL import Image; Image.new('RGB', (20, 20), (255, 255, 255)).save(sys.argv[1])" "$tmp/blank.png"
startup=""
for _ in $(seq "$runs"); do
  t0=$(date +%s.%N); tesseract "$tmp/blank.png" - --psm 11 >/dev/null 2>&1; t1=$(date +%s.%N)
  t=$(calc "$t1 - $t0")
  if [ -z "$startup" ] || [ "$(calc "$t < $startup")" = 1 ]; then startup=$t; fi
done
printf 'tesseract CLI start-up (taken off): %.3f s\n' "$startup"
printf '%-28s %10s %10s %8s %10s %10s %9s\n' page ours_s cli3x_s ratio peak_MB api3x_s ratio_api
sum_ours=0 sum_cli=0 sum_api=0 sum_ours_api=0
for page in "${pages[@]}"; do
  name=$(basename "$page" .png)
  out=$("$bench" --repeat "$runs" "$page")
  ours=$(awk '/ s  /{print $2; exit}' <<<"$out")
  peak=$(awk '/peak memory/{print $3}' <<<"$out")
  /usr/bin/python3 -c "import sys; from PIL import Image; im=Image.open(sys.argv[1]); im.resize((im.width*3, im.height*3), Image.LANCZOS).save(sys.argv[2])" "$page" "$tmp/$name.png"
  best=""
  for _ in $(seq "$runs"); do
    t0=$(date +%s.%N)
    tesseract "$tmp/$name.png" - --psm 11 >/dev/null 2>&1
    t1=$(date +%s.%N)
    t=$(calc "$t1 - $t0 - $startup")
    if [ -z "$best" ] || [ "$(calc "$t < $best")" = 1 ]; then best=$t; fi
  done
  paired=$("$bench" --repeat "$runs" --plain "$tmp" "$page")
  ours_api=$(awk '/ plain 3x /{print $3; exit}' <<<"$paired")
  api=$(awk '/ plain 3x /{print $7; exit}' <<<"$paired")
  printf '%-28s %10.3f %10.3f %8.2f %10.1f %10.3f %9.2f\n' "$name" "$ours" "$best" \
    "$(calc "$ours / $best")" "$peak" "$api" "$(calc "$ours_api / $api")"
  sum_ours=$(calc "$sum_ours + $ours")
  sum_cli=$(calc "$sum_cli + $best")
  sum_ours_api=$(calc "$sum_ours_api + $ours_api")
  sum_api=$(calc "$sum_api + $api")
done
printf '%-28s %10.3f %10.3f %8.2f %10s %10.3f %9.2f\n' total "$sum_ours" "$sum_cli" \
  "$(calc "$sum_ours / $sum_cli")" "" "$sum_api" "$(calc "$sum_ours_api / $sum_api")"
