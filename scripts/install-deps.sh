#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
# As root it runs apt-get; otherwise it prints the line to run. With the argument `bench` it adds
# the raster libraries that `make bench` measures the driver against.
set -euo pipefail
packages=(cmake make g++ clang pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
          libunicorn-dev nasm python3)
if [ "${1:-}" = bench ]; then
  packages+=(libpixman-1-dev libsdl2-gfx-dev libcairo2-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "missing packages; run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
