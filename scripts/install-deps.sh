#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
# As root it runs apt-get; otherwise it prints the line to run.
#
#   scripts/install-deps.sh               the native build and its tests
#   scripts/install-deps.sh --playground  also emscripten, Chromium and node for the browser
#                                         playground, and its npm packages (`npm ci` in
#                                         playground/, which needs no root)
#   scripts/install-deps.sh --fuzz        also clang's libFuzzer runtime (make fuzz)
#   scripts/install-deps.sh --bench       also the raster libraries that make bench measures the
#                                         driver against
#   scripts/install-deps.sh --dosbox-x    also what DOSBox-X needs to build (make dosbox-x)
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(cmake make g++ clang pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
          libgif-dev libunicorn-dev nasm python3 libcmocka-dev g++-multilib)
playground=false
for extra in "$@"; do
  case "$extra" in
    --playground)
      playground=true
      # node-acorn: emcc's JavaScript optimiser needs it. A node that came from elsewhere is kept.
      packages+=(emscripten chromium node-acorn)
      command -v node >/dev/null || packages+=(nodejs)
      command -v npm >/dev/null || packages+=(npm)
      ;;
    # make fuzz: clang's runtime with libFuzzer and the sanitizers.
    fuzz | --fuzz) packages+=(libclang-rt-dev) ;;
    # make bench: pixman, SDL2_gfx and cairo, which the benchmarks measure the driver against.
    bench | --bench) packages+=(libpixman-1-dev libsdl2-gfx-dev libcairo2-dev) ;;
    # make dosbox-x: the autotools, SDL2 and the libraries DOSBox-X's configure looks for.
    dosbox-x | --dosbox-x)
      # python3-pil: the DOSBox-X comparisons of make test read its screenshots with it.
      packages+=(build-essential autoconf automake patch xz-utils libsdl2-dev zlib1g-dev
                 libfreetype-dev libncurses-dev libxkbfile-dev python3-pil)
      ;;
    *) echo "install-deps.sh: unknown set '$extra'" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
  else
    echo "missing packages; run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi
if $playground; then
  # npm writes node_modules/.package-lock.json on every install: older than the lock file
  # means the lock file changed since.
  stamp=playground/node_modules/.package-lock.json
  if [ ! -f "$stamp" ] || [ playground/package-lock.json -nt "$stamp" ]; then
    (cd playground && npm ci --no-audit --no-fund --no-update-notifier --loglevel=error)
  fi
fi
