#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test configuration and runs the
# whole suite through ctest. Extra configurations (ThreadSanitizer, fuzzing) run
# after the main suite, each through ctest as well.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bash scripts/install-deps.sh

JOBS="$(nproc)"
BUILD="${GE_TEST_BUILD_DIR:-$ROOT/build-test}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/tests/lsan.supp}"

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGE_SANITIZE=ON -DGE_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"
status=0
(cd "$BUILD" && ctest --output-on-failure -j "$JOBS" -LE 'tsan|fuzz') || status=$?

# The browser build and its tests in headless Chromium, on the test
# configuration's own native build (its host and packed assets). The library
# prefix is built once per machine (scripts/web.sh); the tests skip, saying
# why, only where the browser cannot start. GE_SKIP_WEB=1 leaves them out.
if [[ "${GE_SKIP_WEB:-0}" != 1 ]]; then
  if GE_WEB_NATIVE_BUILD="$BUILD" GE_WEB_JOBS="$JOBS" bash scripts/web.sh; then
    # The pixel loops in WebAssembly, under node: the page's own vector
    # paths, held to the portable loops as the native sets are.
    (cd "$ROOT/build-web/wasm/web" && ctest --output-on-failure) || status=$?
    for web_test in tests/web/web_test.py tests/web/page_input_test.py; do
      GUNSIM_WEB_SITE="$ROOT/build-web/site" GUNSIM="$BUILD/bin/gunsim" GUNSIM_PACKED="$BUILD/packed" \
        /usr/bin/python3 "$web_test" || status=$?
    done
  else
    echo "test.sh: the browser build failed" >&2
    status=1
  fi
fi

# Threaded code again under ThreadSanitizer: only the programs labelled "tsan".
TSAN_BUILD="$ROOT/build-tsan"
cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGE_TSAN=ON -DGE_BUILD_BENCH=OFF >/dev/null
if (cd "$TSAN_BUILD" && ctest -N -L tsan | grep -q 'Total Tests: [1-9]'); then
  targets=$(cd "$TSAN_BUILD" && ctest -N -L tsan | sed -n 's/^ *Test *#[0-9]*: //p')
  cmake --build "$TSAN_BUILD" -j "$JOBS" --target $targets
  (cd "$TSAN_BUILD" && setarch "$(uname -m)" -R ctest --output-on-failure -j "$JOBS" -L tsan) || status=$?
fi

# Fuzz targets need clang's libFuzzer; each runs for a bounded time.
FUZZ_BUILD="$ROOT/build-fuzz"
CC=clang CXX=clang++ cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGE_BUILD_FUZZ=ON -DGE_BUILD_TESTS=ON -DGE_BUILD_BENCH=OFF >/dev/null
if (cd "$FUZZ_BUILD" && ctest -N -L fuzz | grep -q 'Total Tests: [1-9]'); then
  targets=$(cd "$FUZZ_BUILD" && ctest -N -L fuzz | sed -n 's/^ *Test *#[0-9]*: //p')
  cmake --build "$FUZZ_BUILD" -j "$JOBS" --target $targets
  (cd "$FUZZ_BUILD" && ctest --output-on-failure -j "$JOBS" -L fuzz) || status=$?
fi
# The phones' processors, cross-built and run under qemu-user (Release, no
# sanitizers). By default the 32-bit target only: it is the one where long and
# pointers are 4 bytes, and both targets together would take a 2-core CI
# machine close to its time limit. GE_ARM_TARGETS="arm64 armhf" runs both;
# GE_SKIP_ARM=1 leaves them out.
if [[ "${GE_SKIP_ARM:-0}" != 1 ]]; then
  # shellcheck disable=SC2086 # a list of target names
  GE_ARM_REFERENCE="$BUILD" bash scripts/test-arm.sh ${GE_ARM_TARGETS:-armhf} || status=$?
fi
exit $status
