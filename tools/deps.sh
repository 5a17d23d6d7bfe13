#!/usr/bin/env bash
# Installs the Debian packages rokuro needs, only those that are missing.
# Usage: tools/deps.sh [extra-package ...]
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libsdl2-dev unifont libpng-dev
          libgtest-dev libbenchmark-dev libcairo2-dev xvfb xauth xdotool x11-apps python3
          clang libclang-rt-14-dev clang-format admesh fonts-noto-cjk poppler-utils "$@")
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
