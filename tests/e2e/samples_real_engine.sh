#!/usr/bin/env bash
# The bundled samples through the real OCR engine: every sample page (samples/*.png and the
# session pages samples/sessions/*/page*.png) must give, byte for byte, the page result stored
# beside it in NAME.expected.json. Prints the accuracy figures and a diff per differing page.
# Usage: samples_real_engine.sh SOURCE_DIR BINARY_DIR
set -euo pipefail

src=${1:?usage: samples_real_engine.sh SOURCE_DIR BINARY_DIR}
bin=${2:?usage: samples_real_engine.sh SOURCE_DIR BINARY_DIR}
cli="$bin/src/cli/kelvora-dxa-cli"
samples="$src/samples"

if [ ! -x "$cli" ]; then
  echo "FAIL: no kelvora-dxa-cli at $cli" >&2
  exit 1
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The harness runs the pages in parallel and keeps each page's exact output; its own exit
# status only says whether it could run (2 = fault), the byte comparison below decides.
set +e
/usr/bin/python3 "$src/bench/accuracy.py" "$samples" --recursive --cli "$cli" \
  --save-output "$out" --worst 20
rc=$?
set -e
if [ "$rc" -eq 2 ]; then
  echo "FAIL: the accuracy harness could not run the samples (see above)" >&2
  exit 1
fi

checked=0
failed=0
while IFS= read -r -d '' expected; do
  name=${expected#"$samples/"}
  name=${name%.expected.json}
  [ -f "$samples/$name.png" ] || continue
  checked=$((checked + 1))
  got="$out/$name.out.json"
  if [ ! -f "$got" ]; then
    echo "FAIL $name: no output recorded" >&2
    failed=$((failed + 1))
  elif ! cmp -s "$expected" "$got"; then
    echo "FAIL $name: page result differs from $name.expected.json" >&2
    diff -u --label "$name.expected.json" --label "kelvora-dxa-cli page $name.png" \
      "$expected" "$got" >&2 || true
    failed=$((failed + 1))
  fi
done < <(find "$samples" -name '*.expected.json' -print0 | sort -z)

if [ "$checked" -eq 0 ]; then
  echo "FAIL: no sample with an expected page result in $samples" >&2
  exit 1
fi
if [ "$failed" -ne 0 ]; then
  echo "FAIL: $failed of $checked sample pages differ from their expected page results" >&2
  exit 1
fi
echo "ok: all $checked sample pages give their expected page results"
