#!/usr/bin/env bash
# `make run` without the noise: one line per stage (the build tools' own output goes to
# OUT/build.log and is shown only when a stage fails), then the files written and how to look at
# them. Usage: scripts/make-run.sh [BUILD_DIR] [OUT_DIR]; CMAKE_FLAGS and JOBS as in the Makefile.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-out}
jobs=${JOBS:-$(nproc)}
mkdir -p "$out"
log="$out/build.log"
fail() {
  tail -n 30 "$log" >&2
  echo "make run: $1 failed; all of its output is in $log" >&2
  exit 1
}
echo "configure  $build/ with CMake"
# shellcheck disable=SC2086  # CMAKE_FLAGS holds several words
cmake -S . -B "$build" ${CMAKE_FLAGS:-} >"$log" 2>&1 || fail "configuring"
echo "build      the driver, the command and the tests ($jobs jobs)"
cmake --build "$build" -j"$jobs" >>"$log" 2>&1 || fail "building"
echo "render     examples/showcase.calls"
"$build/pc98drv" run examples/showcase.calls --png "$out/showcase.png" --png-zoom 2 \
  --log "$out/showcase.log"
echo "wrote      $out/showcase.png  the screen, enlarged twice to 1280 x 800"
echo "           $out/showcase.log  the results the calls returned"
echo "view it:   xdg-open $out/showcase.png"
