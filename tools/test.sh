#!/usr/bin/env bash
# Set-up, build and every test: the unit and end-to-end suites, then the sanitizer builds and
# the bounded fuzz runs. KELVORA_QUICK=1 stops after the main suite.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=$(nproc)
# Tesseract's OpenMP threads only fight each other when ctest runs tests side by side.
export OMP_THREAD_LIMIT=1

cmake -S . -B build -G Ninja -DKELVORA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

if [ "${KELVORA_QUICK:-0}" != 1 ]; then
  [ -f tools/ci_sanitize.sh ] && bash tools/ci_sanitize.sh
  [ -f tools/ci_fuzz.sh ] && bash tools/ci_fuzz.sh
fi

# The main suite runs last so that its summary closes the output.
ctest --test-dir build -j "$jobs" --output-on-failure
