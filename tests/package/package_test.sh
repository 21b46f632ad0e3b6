#!/usr/bin/env bash
# Builds the Debian package from this build tree, unpacks it into a scratch root and checks
# what a user's machine would get: the control fields, the menu entry, the icons, and that
# the installed program starts and tells its version.
# Usage: package_test.sh <source dir> <build dir> <cpack>
set -euo pipefail
src=$1 build=$2 cpack=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d "$build/package-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log" >&2; fail "cpack did not make the package"; }
debs=("$scratch"/out/tagwright_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one tagwright_*.deb, got: ${debs[*]}"
deb=${debs[0]}
echo "Package: $(basename "$deb") ($(stat -c %s "$deb") bytes)"

field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
recommends=$(field Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
[ "$(field Package)" = tagwright ] || fail "Package field is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"

# The package names of a relation field, without versions and alternatives' separators.
names() { tr ',|' '\n\n' <<<"$1" | sed 's/(.*)//; s/:any//' | awk 'NF {print $1}' | sort -u; }
dep_names=$(names "$depends")
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 \
           libcairo2 libfreetype6 libcurl4 libcups2; do
  grep -qx "$lib" <<<"$dep_names" || fail "Depends lacks $lib"
done
names "$recommends" | grep -qx ca-certificates || fail "Recommends lacks ca-certificates (the update check's trust store)"
# Nothing that only the build or the tests use.
test_only=$(cat "$src"/scripts/packages.d/test-*.txt | sed 's/#.*//' | awk 'NF {print $1}' | sort -u)
for p in $(names "$depends, $recommends"); do
  if grep -qx "$p" <<<"$test_only"; then fail "$p is only used by tests but the package pulls it in"; fi
  case $p in *-dev) fail "$p is a development package";; esac
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin/tagwright
[ -x "$bin" ] || fail "no /usr/bin/tagwright"
# Stripped (no debug sections) and every library found on this system.
if readelf -S "$bin" | grep -q '\.debug_info'; then fail "the installed program is not stripped"; fi
if ldd "$bin" | grep -q 'not found'; then ldd "$bin" >&2; fail "the installed program misses libraries"; fi

desktop=$root/usr/share/applications/tagwright.desktop
[ -f "$desktop" ] || fail "no /usr/share/applications/tagwright.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
grep -qx 'Exec=tagwright' "$desktop" || fail "the menu entry does not start tagwright"
grep -qx 'Icon=tagwright' "$desktop" || fail "the menu entry does not name the icon tagwright"

icons=$root/usr/share/icons/hicolor
grep -q '<svg' "$icons/scalable/apps/tagwright.svg" 2>/dev/null || fail "no scalable/apps/tagwright.svg"
for size in 16 32 48 64 128 256; do
  png=$icons/${size}x${size}/apps/tagwright.png
  [ -f "$png" ] || fail "no ${size}x${size}/apps/tagwright.png"
  # Width and height from the PNG header, big-endian at bytes 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "${size}x${size}/apps/tagwright.png is ${w}x${h}"
done
# Only what belongs to the program: no build or test files.
unexpected=$(cd "$root" && find . -type f | grep -v -E '^\./usr/(bin/tagwright|share/applications/tagwright\.desktop|share/icons/hicolor/[^/]+/apps/tagwright\.(png|svg))$' || true)
[ -z "$unexpected" ] || fail "unexpected files in the package: $unexpected"

# The installed program: its version is the package's version.
export QT_QPA_PLATFORM=offscreen
shown=$("$bin" --version) || fail "tagwright --version failed"
echo "tagwright --version: $shown"
[ "$shown" = "Tagwright $(field Version)" ] || fail "program says '$shown', package version is $(field Version)"
# It starts its window and keeps running until stopped.
rc=0
timeout 3 "$bin" >"$scratch/run.log" 2>&1 || rc=$?
[ "$rc" -eq 124 ] || { cat "$scratch/run.log" >&2; fail "the installed program ended by itself (exit $rc) instead of running"; }
echo "Package checks passed."
