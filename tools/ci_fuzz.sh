#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/*_fuzz.cpp) with clang and runs each one for a
# bounded time, starting from its seed corpus in tests/fuzz/corpus/<target>/. A crash, a
# sanitizer report, a leak, a time-out of one input or an out-of-memory fails the run; the
# input that did it is kept as <build>/fuzz-artifacts/<target>-crash-* for a regression test.
#
# Usage: tools/ci_fuzz.sh [TARGET...]   (default: every target)
# Environment:
#   KELVORA_FUZZ_TIME     seconds per target (default 60; 0 runs the seed corpus once)
#   KELVORA_FUZZ_DIR      build directory (default: <source>/build-fuzz)
#   KELVORA_FUZZ_TIMEOUT  seconds one input may take before it counts as a hang (default 20)
#   KELVORA_FUZZ_RSS_MB   memory limit per target in MB (default 2560)
#   KELVORA_JOBS          build parallelism (default: nproc)
set -euo pipefail

SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DIR=${KELVORA_FUZZ_DIR:-$SRC/build-fuzz}
TIME=${KELVORA_FUZZ_TIME:-60}
TIMEOUT=${KELVORA_FUZZ_TIMEOUT:-20}
RSS_MB=${KELVORA_FUZZ_RSS_MB:-2560}
JOBS=${KELVORA_JOBS:-$(nproc)}

export OMP_THREAD_LIMIT=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

t_all=$(date +%s)
# NDEBUG stays off so that library assertions (nlohmann::json's among them) fire on bad use.
echo "ci_fuzz: configure $DIR (clang, libFuzzer + address,undefined)"
CC=clang CXX=clang++ cmake -S "$SRC" -B "$DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" \
  -DKELVORA_FUZZ=ON -DKELVORA_TRAY=OFF -DKELVORA_TESTS=OFF -DKELVORA_BENCH=OFF >/dev/null
echo "ci_fuzz: build"
if [ $# -gt 0 ]; then ninja -C "$DIR" -j "$JOBS" "$@"; else ninja -C "$DIR" -j "$JOBS" fuzz; fi

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(grep -v '^$' "$DIR/tests/fuzz/fuzz_targets.txt")
fi
[ ${#targets[@]} -gt 0 ] || { echo "ci_fuzz: no fuzz targets" >&2; exit 1; }

artifacts="$DIR/fuzz-artifacts"
mkdir -p "$artifacts"
summary=()
status=0
for t in "${targets[@]}"; do
  exe="$DIR/tests/fuzz/$t"
  seeds="$SRC/tests/fuzz/corpus/$t"
  work="$DIR/fuzz-work/$t"
  log="$DIR/fuzz-work/$t.log"
  [ -x "$exe" ] || { echo "ci_fuzz: $t: not built" >&2; status=1; continue; }
  [ -d "$seeds" ] || { echo "ci_fuzz: $t: no seed corpus $seeds" >&2; status=1; continue; }
  # New inputs go to the work corpus in the build tree, never into the repository's seeds.
  mkdir -p "$work/corpus" "$work/tmp"
  args=(-timeout="$TIMEOUT" -rss_limit_mb="$RSS_MB" -print_final_stats=1
        -artifact_prefix="$artifacts/$t-")
  [ -f "$SRC/tests/fuzz/$t.dict" ] && args+=(-dict="$SRC/tests/fuzz/$t.dict")
  if [ "$TIME" = 0 ]; then
    args+=(-runs=0)
  else
    args+=(-max_total_time="$TIME")
  fi
  echo "ci_fuzz: $t: run (${TIME}s)"
  t0=$(date +%s)
  rc=0
  # The targets write their scratch files under TMPDIR.
  (cd "$work" && TMPDIR="$work/tmp" "$exe" "${args[@]}" "$work/corpus" "$seeds") >"$log" 2>&1 || rc=$?
  secs=$(( $(date +%s) - t0 ))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  corpus=$(find "$work/corpus" "$seeds" -type f | wc -l)
  if [ $rc -ne 0 ]; then
    status=1
    echo "ci_fuzz: $t: FAILED (exit $rc) after ${secs}s; end of its log ($log):" >&2
    tail -n 60 "$log" >&2
    summary+=("$t: FAILED (exit $rc) after ${secs}s, ${execs:-?} executions; artifacts in $artifacts")
  else
    summary+=("$t: ok, ${execs:-?} executions in ${secs}s, corpus $corpus inputs")
  fi
done

echo "ci_fuzz: summary"
for line in "${summary[@]}"; do echo "  $line"; done
echo "ci_fuzz: $( [ $status -eq 0 ] && echo passed || echo FAILED ) in $(( $(date +%s) - t_all ))s"
exit $status
