#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
source "$(dirname "$0")/lib.sh"
# Only what running needs: the build, the program's libraries, and the program's own target.
ensure_packages build run
configure_and_build "$TOP/build/release" -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF -DTW_BENCH=OFF -- tagwright
exec "$TOP/build/release/src/tagwright" "$@"
