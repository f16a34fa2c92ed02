#!/usr/bin/env bash
# Second run of the test suite under sanitizers, as CI runs it:
#   1. the whole suite built with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan);
#   2. the concurrency tests built with ThreadSanitizer (build-tsan).
# Any sanitizer report fails the run, even one raised in a child process whose exit status a
# test does not look at: every report is written to a log directory that must stay empty.
#
# Usage: tools/ci_sanitize.sh [asan|tsan|all]   (default all)
# Environment:
#   KELVORA_JOBS        build and test parallelism (default: nproc)
#   KELVORA_ASAN_DIR    build directory of step 1 (default: <source>/build-asan)
#   KELVORA_TSAN_DIR    build directory of step 2 (default: <source>/build-tsan)
#   KELVORA_TSAN_TESTS  ctest -R pattern of the concurrency tests
#                       (default: Concurren|Stress|Thread|OneSecond|WhileOthers)
#   CC, CXX             compilers (default: the system's gcc/g++)
set -euo pipefail

SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MODE=${1:-all}
JOBS=${KELVORA_JOBS:-$(nproc)}
ASAN_DIR=${KELVORA_ASAN_DIR:-$SRC/build-asan}
TSAN_DIR=${KELVORA_TSAN_DIR:-$SRC/build-tsan}
TSAN_TESTS=${KELVORA_TSAN_TESTS:-Concurren|Stress|Thread|OneSecond|WhileOthers}

case "$MODE" in asan|tsan|all) ;; *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;; esac

# Tesseract parallelises with OpenMP; libgomp is not instrumented, and one thread per engine
# call keeps the sanitizers' view of Tesseract to what our own mutex orders.
export OMP_THREAD_LIMIT=1

elapsed() { local s=$(( $(date +%s) - $1 )); printf '%dm%02ds' $((s / 60)) $((s % 60)); }

# Fails when the sanitizers wrote any report into $1; prints the reports first.
check_reports() {
  local dir=$1 name=$2
  local reports
  reports=$(find "$dir" -type f -size +0 2>/dev/null | sort)
  if [ -n "$reports" ]; then
    echo "ci_sanitize: $name: sanitizer reports found:" >&2
    for f in $reports; do
      echo "----- $f" >&2
      cat "$f" >&2
    done
    return 1
  fi
}

# configure + build + test one sanitizer configuration.
#   $1 name  $2 build dir  $3 sanitizers  $4 extra C/C++ flags  $5 ctest -R pattern ('' = all)
#   $6... extra CMake arguments
run_config() {
  local name=$1 dir=$2 sanitize=$3 cflags=$4 pattern=$5
  shift 5
  local t0 rc=0
  t0=$(date +%s)
  local reports="$dir/sanitizer-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  # (No strict_string_checks: it takes a legal strndup of an unterminated buffer in
  # libxkbcommon, reached by every Qt program on X, for an overflow.)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:log_path=$reports/asan"
  export LSAN_OPTIONS="suppressions=$SRC/tools/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$SRC/tools/tsan.supp:log_path=$reports/tsan"

  # Warnings are the plain build's gate: gcc's instrumentation makes -Wmaybe-uninitialized
  # fire on standard library code (std::regex, std::function), so they do not fail here and
  # that one is silenced.
  echo "ci_sanitize: $name: configure $dir (-fsanitize=$sanitize)"
  cmake -S "$SRC" -B "$dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -Wno-maybe-uninitialized $cflags" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -Wno-maybe-uninitialized $cflags" \
    -DKELVORA_WERROR=OFF -DKELVORA_BENCH=OFF -DKELVORA_SANITIZE="$sanitize" "$@" >/dev/null || return 1
  echo "ci_sanitize: $name: build"
  # (set -e does not reach into a function called with ||: every step says so itself.)
  ninja -C "$dir" -j "$JOBS" || { echo "ci_sanitize: $name: build FAILED" >&2; return 1; }
  # Test discovery runs the test programs during the build; a report there counts as well.
  check_reports "$reports" "$name (build)" || return 1

  echo "ci_sanitize: $name: test${pattern:+ (-R '$pattern')}"
  local args=(--test-dir "$dir" --output-on-failure -j "$JOBS" --no-tests=error)
  [ -n "$pattern" ] && args+=(-R "$pattern")
  ctest "${args[@]}" || rc=$?
  check_reports "$reports" "$name" || rc=1
  echo "ci_sanitize: $name: $( [ $rc -eq 0 ] && echo passed || echo FAILED ) in $(elapsed "$t0")"
  return $rc
}

status=0
if [ "$MODE" = asan ] || [ "$MODE" = all ]; then
  # float-cast-overflow is not part of gcc's "undefined" group; huge OCR coordinates reach
  # double-to-int conversions, so it is asked for by name. _GLIBCXX_ASSERTIONS adds bounds
  # checks to the standard containers; NDEBUG is left out so that assertions run.
  run_config "asan+ubsan" "$ASAN_DIR" "address,undefined,float-cast-overflow" \
    "-D_GLIBCXX_ASSERTIONS" "" || status=1
fi
if [ "$MODE" = tsan ] || [ "$MODE" = all ]; then
  # Without the Qt tray: Debian's Qt is not instrumented, and its event queue hands queued
  # calls to the GUI thread under a futex that ThreadSanitizer cannot see, so every value a
  # worker passes to the GUI thread would be reported as a race. The tray's hand-off is
  # covered by its own tests in the plain and the AddressSanitizer runs.
  run_config "tsan" "$TSAN_DIR" "thread" "" "$TSAN_TESTS" -DKELVORA_TRAY=OFF || status=1
fi
exit $status
