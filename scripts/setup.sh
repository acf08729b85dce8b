#!/usr/bin/env bash
# Installs what the project needs and is missing: Debian packages, then npm packages.
# Quiet when everything is already there. Run as root on Debian 12. --fuzz: the fuzz tools too.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every Debian package the project uses, one list.
PACKAGES=(
  build-essential cmake pkg-config ninja-build
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libbrotli-dev libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libgtest-dev
  xvfb xauth openbox xdotool wmctrl x11-utils dbus-daemon dbus-bin
  chromium
  fonts-inter fonts-symbola python3-fonttools python3-brotli
  brotli imagemagick locales
  desktop-file-utils
  lame
)

# What `make fuzz` needs besides (scripts/fuzz.sh): clang with libFuzzer and its sanitizers, and
# the symbolizer for readable stacks. Installed only with --fuzz.
FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm)
if [ "${1:-}" = --fuzz ]; then PACKAGES+=("${FUZZ_PACKAGES[@]}"); fi

missing=()
# The machine image brings Node.js 20 with npm; Debian's own is the fallback.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages: reinstall only when the lock file changed since the last install.
stamp=node_modules/.zuvra-lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  echo "setup: installing npm packages"
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
  cp package-lock.json "$stamp"
fi
