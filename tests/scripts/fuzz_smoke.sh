#!/usr/bin/env bash
# Fuzz smoke test: builds the libFuzzer targets (AddressSanitizer and
# UndefinedBehaviorSanitizer) into BUILD_DIR/fuzz, replays every saved
# reproducer, then fuzzes each target for a minute from its seed corpus, all
# side by side. Any crash, sanitizer report or timeout fails the test.
# Without clang and libFuzzer it says so and passes.
# Run as: bash fuzz_smoke.sh BUILD_DIR SOURCE_DIR
set -uo pipefail

build=${1:?usage: fuzz_smoke.sh BUILD_DIR SOURCE_DIR}
source_dir=$(cd "${2:?usage: fuzz_smoke.sh BUILD_DIR SOURCE_DIR}" && pwd)
fuzz_dir="$source_dir/tests/fuzz"
seconds=${FUZZ_SECONDS:-60}
# An input that runs longer than this is a hang. It is well above what any
# input takes alone (the slowest take a second or two), so that a loaded machine running
# six targets side by side does not report one.
input_seconds=${FUZZ_INPUT_SECONDS:-30}
targets=(fuzz_commands fuzz_fen fuzz_parse fuzz_pgn fuzz_uci fuzz_uci_session)

mkdir -p "$build/fuzz"
out=$(cd "$build/fuzz" && pwd)

# libFuzzer comes with clang's runtime libraries (Debian: clang and
# libclang-rt-14-dev); try a minimal target.
probe="$out/probe"
printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' >"$probe.cpp"
if ! command -v clang++ >/dev/null || ! clang++ -fsanitize=fuzzer,address,undefined "$probe.cpp" -o "$probe" 2>/dev/null; then
  echo "fuzz_smoke: clang++ with libFuzzer is not available (apt-get install clang libclang-rt-14-dev); skipped"
  exit 0
fi

bash "$fuzz_dir/build.sh" "$out" "$source_dir" || { echo "FAIL: the fuzz targets do not build"; exit 1; }

failures=0
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# Every reproducer found so far must now run clean.
for target in "${targets[@]}"; do
  reproducers=()
  for file in "$fuzz_dir/regressions/$target"/*; do
    [ -f "$file" ] && reproducers+=("$file")
  done
  [ ${#reproducers[@]} -gt 0 ] || continue
  if "$out/$target" -timeout="$input_seconds" "${reproducers[@]}" >"$out/$target.regressions.log" 2>&1; then
    echo "$target: ${#reproducers[@]} reproducers run clean"
  else
    echo "FAIL: $target fails on a saved reproducer:"
    tail -n 60 "$out/$target.regressions.log"
    failures=$((failures + 1))
  fi
done

# A minute of fuzzing each, in parallel. New inputs go to a scratch corpus;
# the seeds and the reproducers are read only.
pids=()
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  name=${name%_session}  # the UCI session target shares uci.dict
  rm -rf "$out/$target.corpus" "$out/$target.artifacts"
  mkdir -p "$out/$target.corpus" "$out/$target.artifacts"
  corpora=("$out/$target.corpus" "$fuzz_dir/corpus/$target")
  [ -d "$fuzz_dir/regressions/$target" ] && corpora+=("$fuzz_dir/regressions/$target")
  "$out/$target" -max_total_time="$seconds" -timeout="$input_seconds" -print_final_stats=1 \
    -dict="$fuzz_dir/$name.dict" -artifact_prefix="$out/$target.artifacts/" \
    "${corpora[@]}" >"$out/$target.log" 2>&1 &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$target.log")
    echo "$target: ${runs:-?} inputs in ${seconds} s, no finding"
  else
    echo "FAIL: $target found a problem (reproducer in $out/$target.artifacts):"
    grep -v '^#\|^INFO\|NEW_FUNC' "$out/$target.log" | tail -n 60
    failures=$((failures + 1))
  fi
done

echo "fuzz_smoke: $failures failures"
[ "$failures" -eq 0 ]
