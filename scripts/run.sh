#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
source "$(dirname "$0")/lib.sh"
ensure_packages
configure_and_build "$TOP/build/release" -DCMAKE_BUILD_TYPE=Release -DTW_BENCH=OFF
exec "$TOP/build/release/src/tagwright" "$@"
