#!/usr/bin/env bash
# Installs what is missing (Debian packages, npm packages) and builds. Quiet and quick when
# nothing changed. Used by ./run, ./test and ./bench.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang
  libwebkit2gtk-4.1-dev libsqlite3-dev libssl-dev libicu-dev libpcre2-dev nlohmann-json3-dev
  libcpp-httplib-dev libcurl4-openssl-dev libtesseract-dev tesseract-ocr-eng libleptonica-dev
  libjpeg62-turbo-dev zlib1g-dev libgtest-dev libbenchmark-dev
  xvfb xauth dbus xdotool x11-utils imagemagick chromium fonts-dejavu-core iso-codes
  python3-icalendar ccache mold fonts-noto-core fonts-noto-cjk fonttools python3-brotli
  fonts-ocr-b  # the MRZ font of scripts/make-mrz-pages.py
  libreoffice-writer-nogui  # test-only: tools/letter_doc_test.sh opens a saved letter in it
)

missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm); fi
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""; [[ $(id -u) -eq 0 ]] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages: reinstall only when the lock file changed since the last install.
lock_sum=$(sha256sum package-lock.json | cut -d' ' -f1)
if [[ ! -f node_modules/.korvane-lock ]] || [[ "$(cat node_modules/.korvane-lock)" != "$lock_sum" ]]; then
  echo "setup: installing npm packages"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
  echo "$lock_sum" > node_modules/.korvane-lock
fi

BUILD_DIR=${KORVANE_BUILD_DIR:-build}
if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
ninja -C "$BUILD_DIR" --quiet
