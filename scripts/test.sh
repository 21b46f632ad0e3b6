#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Qt Test programs,
# the end-to-end tests, and the fuzzers for a bounded time.
source "$(dirname "$0")/lib.sh"
ensure_packages build run package 'test-*'

configure_and_build "$TOP/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd "$TOP/build/test" && ctest --output-on-failure -j "$JOBS" --timeout 900)
# A test skips only for what installing cannot mend; name every skip so the log shows it.
grep -h '^SKIP' "$TOP/build/test/Testing/Temporary/LastTest.log" || echo "No test skipped."

# The readers of outside files run under libFuzzer with the sanitizers on.
if ls "$TOP"/fuzz/*.cmake >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S "$TOP" -B "$TOP/build/fuzz" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_FUZZ=ON -DTW_FUZZ_SECONDS="${TW_FUZZ_SECONDS:-60}"
  cmake --build "$TOP/build/fuzz" -j "$JOBS" --target tw_fuzzers
  (cd "$TOP/build/fuzz" && ctest --output-on-failure -j "$JOBS" -L fuzz)
fi
echo "All tests passed."
