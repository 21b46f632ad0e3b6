#!/usr/bin/env bash
# Installs what is missing, builds the program and makes its Debian package; prints the
# package's path, ready for `apt-get install ./<path>`.
source "$(dirname "$0")/lib.sh"
ensure_packages build package
out=$TOP/build/release
# One package in the folder, so that the path printed (and a glob over it) names this build.
rm -f "$out"/tagwright_*.deb
configure_and_build "$out" -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF -DTW_BENCH=OFF -- package
debs=("$out"/tagwright_*.deb)
[ -f "${debs[0]}" ] || { echo "No package was made in $out" >&2; exit 1; }
echo "Package: ${debs[0]#"$PWD"/}"
