#!/usr/bin/env bash
# Renders the PNG icons from tagwright.svg. The PNGs are kept in the repository, so that
# neither the build nor the program needs an SVG renderer; run this after editing the SVG.
# Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" tagwright.svg -o "tagwright-$size.png"
done
