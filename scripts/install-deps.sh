#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Molvane needs.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build clang-format
  juce-modules-source
  libasound2-dev libjack-jackd2-dev libltc-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev
  libxrandr-dev libxrender-dev libgl-dev libpng-dev libjpeg-dev zlib1g-dev
  fonts-dejavu-core
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  jackd2 jack-capture pipewire pipewire-bin pipewire-jack
  liblo-tools curl ffmpeg mediainfo sndfile-programs sox
  xvfb xdotool imagemagick x11-utils
  lintian fakeroot dpkg-dev iproute2 fuse3 libfuse3-dev
  chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# npm comes with Debian's nodejs as its own package, or inside another nodejs.
command -v npm >/dev/null || missing+=(nodejs npm)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # jackd2 asks about realtime priority at install time; answer it up front.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The browser test drives Debian's Chromium with puppeteer-core from npm, kept
# under ~/.cache/molvane/node (tests/app/phone_page.sh looks there).
node_dir=$HOME/.cache/molvane/node
puppeteer=24.43.1
if [ "$(node -p "require('$node_dir/node_modules/puppeteer-core/package.json').version" 2>/dev/null)" != "$puppeteer" ]; then
  echo "Installing puppeteer-core $puppeteer into $node_dir"
  npm install --prefix "$node_dir" --no-audit --no-fund --loglevel=error "puppeteer-core@$puppeteer" >/dev/null
fi
