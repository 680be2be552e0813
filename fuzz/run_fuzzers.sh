#!/usr/bin/env bash
# Runs fuzz targets for a fixed time each, one after the other, from the stored corpus and the
# past findings; what they find new goes to BUILD/fuzz-work/TARGET, never into the repository.
#
#   fuzz/run_fuzzers.sh BUILD SECONDS [TARGET...]     (make fuzz: build-fuzz, 45 s, every target)
#
# Without TARGETs it runs every target BUILD holds (BUILD/fuzz/pc98drv_fuzz_*), so that a target
# added to fuzz/CMakeLists.txt is fuzzed without being named here too.
#
# Prints libFuzzer's progress lines as it goes and each target's count of entry calls; exits 1
# when a target found something (the input is in BUILD/fuzz-work/TARGET/artifacts/).
set -uo pipefail
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz/pc98drv_fuzz_*; do
    [ -x "$f" ] && targets+=("${f##*/pc98drv_fuzz_}")
  done
  if [ ${#targets[@]} -eq 0 ]; then
    echo "run_fuzzers.sh: no fuzz target in $build/fuzz (build it with -DPC98DRV_FUZZ=ON)" >&2
    exit 2
  fi
fi

max_len() {
  case $1 in
    entry_sequences) echo 2048 ;;
    call_script) echo 4096 ;;
    image_loader) echo 1024 ;;
    *) echo 1024 ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
failed=()
for t in "${targets[@]}"; do
  work=$build/fuzz-work/$t
  mkdir -p "$work/new" "$work/artifacts"
  options=(-max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -max_len="$(max_len "$t")"
           -print_final_stats=1 -artifact_prefix="$work/artifacts/")
  [ -f "$here/$t.dict" ] && options+=(-dict="$here/$t.dict")
  # libFuzzer stops at a corpus folder that is not there: a new target may have none yet.
  corpora=("$work/new")
  for c in "$here/corpus/$t" "$here/regressions/$t"; do [ ! -d "$c" ] || corpora+=("$c"); done
  echo "== fuzzing $t for $seconds s"
  "$build/fuzz/pc98drv_fuzz_$t" "${options[@]}" "${corpora[@]}" 2>&1 | tee "$work/log" |
    grep --line-buffered -E "pulse|INITED|DONE|finding|ERROR|SUMMARY|entry calls"
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found something in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing found nothing"
