#!/usr/bin/env bash
# Fuzzes the portrait decoder for SECONDS over a corpus of small JPEG (one turned by its EXIF
# orientation), PNG and WebP portraits made with ImageMagick at run time. run-fuzzer.sh takes
# seeds named *.json; the decoder reads the content, never the name.
# usage: tests/fuzz/run_photo_decode.sh BUILD_DIR SECONDS
set -euo pipefail
usage="usage: tests/fuzz/run_photo_decode.sh BUILD_DIR SECONDS"
build="${1:?$usage}"
seconds="${2:?$usage}"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$build"
seeds="$(cd "$build" && pwd)/fuzz/photo_seeds"
mkdir -p "$seeds"
if command -v convert >/dev/null 2>&1; then
  portrait=(-size 24x32 xc:'rgb(235,235,235)' -fill red -draw "rectangle 10,4 13,7")
  convert "${portrait[@]}" -quality 90 "jpg:$seeds/portrait-jpeg.json"
  convert "${portrait[@]}" -orient RightTop -quality 90 "jpg:$seeds/portrait-exif6.json"
  convert "${portrait[@]}" -interlace JPEG "jpg:$seeds/portrait-progressive.json"
  convert "${portrait[@]}" "png:$seeds/portrait-png.json"
  convert "${portrait[@]}" -alpha set -channel A -evaluate set 50% "png:$seeds/portrait-alpha.json"
  convert "${portrait[@]}" "webp:$seeds/portrait-webp.json" 2>/dev/null || true
else
  printf '\xff\xd8\xff\xd9' >"$seeds/empty-jpeg.json"
fi
exec "$here/../../scripts/run-fuzzer.sh" fuzz_photo_decode "$seeds" "$build" "$seconds"
