#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds DOSBox-X with the pc98drv hook from the source snapshot:
#
#   integrations/dosbox-x/build.sh OUTDIR     writes OUTDIR/dosbox-x
#
# The unpacked, patched and compiled DOSBox-X tree is kept in a cache outside the clone,
# ${XDG_CACHE_HOME:-~/.cache}/pc98drv/dosbox-x-KEY, KEY naming the snapshot, the patches and the
# configure options: the first build takes minutes, every later one only compiles the hook and
# links the driver library of this clone (static, position-independent, built in OUTDIR/lib). A
# run with nothing changed ends after the library's no-op build. Builds of several clones share
# the tree one at a time (a lock beside it).
#
# PC98DRV_DOSBOX_X_SNAPSHOT names another snapshot file; JOBS the parallel compile jobs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
out="${1:?usage: build.sh OUTDIR}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
jobs="${JOBS:-$(nproc)}"
# The snapshot is read from the shared folder beside the clone (read-only; never copied in), or
# from PC98DRV_DOSBOX_X_SNAPSHOT. A clone without it builds no DOSBox-X and says so in one line
# (make test then leaves the DOSBox-X tests out); under CI that is an error, so that CI never
# passes without them.
beside=../shared/third-party/dosbox-x-33d74f1.tar.xz
snapshot="${PC98DRV_DOSBOX_X_SNAPSHOT:-$repo/$beside}"
if [ ! -f "$snapshot" ]; then
  if [ -n "${PC98DRV_DOSBOX_X_SNAPSHOT:-}" ]; then
    echo "build.sh: PC98DRV_DOSBOX_X_SNAPSHOT names no file: $snapshot" >&2
    exit 2
  fi
  how="put it there or set PC98DRV_DOSBOX_X_SNAPSHOT to its path"
  case "${CI:-}" in
    "" | false | 0)
      rm -f "$out/dosbox-x" "$out/dosbox-x.stamp"
      echo "dosbox-x: skipped with its tests: no snapshot $beside beside the clone ($how)"
      exit 0
      ;;
    *)
      echo "build.sh: no DOSBox-X snapshot $beside beside the clone, and CI=$CI runs every" \
           "test ($how)" >&2
      exit 2
      ;;
  esac
fi

"$repo/scripts/install-deps.sh" --dosbox-x

say() { printf 'dosbox-x: %s\n' "$*"; }

patches=("$here"/patches/*.patch)
# Only what the hook and its tests use: PC-98 mode, SDL2's dummy drivers, screenshots, save states
# and both CPU cores. Left out: the sound synthesisers, printer, networking, scalers, OpenGL and
# the game-link output; and debug information (the binary is stripped of it anyway), which costs
# compile time on a machine with few cores. The options are part of the tree's key.
configure=(--enable-sdl2 --disable-sdlnet --disable-mt32 --disable-libfluidsynth --disable-printer
           --disable-libslirp --disable-xbrz --disable-opengl --disable-gamelink --disable-alsa-midi
           CFLAGS=-g0 CXXFLAGS=-g0)
key="$( { sha256sum < "$snapshot"; cat "${patches[@]}"; echo "${configure[*]}"; } |
        sha256sum | cut -c1-16)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/pc98drv"
tree="$cache/dosbox-x-$key"
mkdir -p "$cache"

# The driver library of this clone, as the hook links it.
cmake -S "$repo" -B "$out/lib" -DCMAKE_BUILD_TYPE=Release -DPC98DRV_TOOLS=OFF \
  -DPC98DRV_TESTS=OFF -DPC98DRV_BENCH=OFF -DPC98DRV_INSTALL=OFF -DPC98DRV_SHARED=OFF \
  -DPC98DRV_WERROR=OFF >"$out/lib.log" 2>&1 || { cat "$out/lib.log" >&2; exit 1; }
cmake --build "$out/lib" --target pc98drv_static -j"$jobs" >>"$out/lib.log" 2>&1 ||
  { cat "$out/lib.log" >&2; exit 1; }

# What the binary is made of besides the tree: when none of it changed, nothing is done.
inputs=("$here/src/pc98drv_hook.cpp" "$out/lib/libpc98drv.a" "$repo/include/pc98drv/pc98drv.h"
        "$out/lib/include/pc98drv/version.h")
stamp="$( { echo "$key"; cat "${inputs[@]}"; } | sha256sum | cut -c1-64)"
if [ -x "$out/dosbox-x" ] && [ "$(cat "$out/dosbox-x.stamp" 2>/dev/null)" = "$stamp" ]; then
  say "up to date ($out/dosbox-x)"
  exit 0
fi

exec 9>"$tree.lock"
flock 9

# configure writes the tree's absolute path into its makefiles: the tree is set up in place, and
# one that was left half set up is set up again.
if [ ! -f "$tree/.configured" ]; then
  say "unpacking and configuring the snapshot into $tree (once per machine)"
  rm -rf "$tree"
  mkdir -p "$tree"
  tar -xJf "$snapshot" -C "$tree" --strip-components=1
  for p in "${patches[@]}"; do patch -d "$tree" -p1 --quiet < "$p"; done
  mkdir -p "$tree/src/pc98drv/include/pc98drv"
  (cd "$tree" && ./autogen.sh && ./configure "${configure[@]}") \
    >"$out/configure.log" 2>&1 || { tail -40 "$out/configure.log" >&2; exit 1; }
  touch "$tree/.configured"
fi

# Copied only when different, so that make rebuilds only what changed.
sync() {
  if ! cmp -s "$1" "$2"; then cp "$1" "$2"; fi
}
sync "$here/src/pc98drv_hook.cpp" "$tree/src/ints/pc98drv_hook.cpp"
sync "$out/lib/libpc98drv.a" "$tree/src/pc98drv/libpc98drv.a"
sync "$repo/include/pc98drv/pc98drv.h" "$tree/src/pc98drv/include/pc98drv/pc98drv.h"
sync "$out/lib/include/pc98drv/version.h" "$tree/src/pc98drv/include/pc98drv/version.h"

say "building (the first build takes minutes; make's output: $out/make.log)"
# The link wraps DOSBox-X's CPU_CLI and CPU_STI for the hook's watch of a real-mode image
# (pc98drv_hook.cpp); the binary is linked again each time, as the tree may hold another
# clone's link.
rm -f "$tree/src/dosbox-x"
if ! make -C "$tree" -j"$jobs" \
    dosbox_x_LDFLAGS="-Wl,--wrap=_Z7CPU_CLIv -Wl,--wrap=_Z7CPU_STIv" >"$out/make.log" 2>&1; then
  # The compiler's and linker's errors, not the command lines (their -Wno-error=... flags).
  grep -m 30 -E "error:|undefined reference|\*\*\*" "$out/make.log" >&2 || true
  exit 1
fi
objcopy --strip-debug "$tree/src/dosbox-x" "$out/dosbox-x.new"
mv "$out/dosbox-x.new" "$out/dosbox-x"
echo "$stamp" >"$out/dosbox-x.stamp"
say "built $out/dosbox-x"
