#!/usr/bin/env bash
# Runs fuzz targets of a fuzz build for a while each and fails when one finds a fault.
#   fuzz/run-fuzz.sh <build dir> <seconds per target> [extra libFuzzer options...]
# The seeds in fuzz/corpus/<target> start each run; new inputs go to <out>/corpus/<target>, so
# the repository's seeds stay as they are, and a failing input is kept in <out>/artifacts/<target>/.
# <out> is FUZZ_OUT, else the build dir. FUZZ_TARGETS picks targets (default: all).
set -euo pipefail

build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
out=${FUZZ_OUT:-$build}

all_targets="integer_text line_breaks text_store text_finder comma_text minimize_name blank_text code_page version_info
             ini_text ini_file"
read -r -a targets <<< "$(echo ${FUZZ_TARGETS:-$all_targets})"

failed=()
for target in "${targets[@]}"; do
  binary="$build/fuzz/fuzz_$target"
  corpus="$out/corpus/$target"
  artifacts="$out/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
           -artifact_prefix="$artifacts/")
  # Values past the 2047-byte cut need room.
  if [ "$target" = ini_file ]; then options+=(-max_len=8192); fi
  echo "== $target (${seconds}s)"
  if "$binary" "${options[@]}" "$@" "$corpus" "$here/corpus/$target" > "$out/$target.log" 2>&1; then
    grep -E 'stat::number_of_executed_units' "$out/$target.log" || true
  else
    tail -n 30 "$out/$target.log"
    failed+=("$target")
  fi
done

echo "fuzz: $(( ${#targets[@]} - ${#failed[@]} )) passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that found a fault: ${failed[*]}" >&2
  exit 1
fi
