#!/usr/bin/env bash
# Builds the libFuzzer targets with AddressSanitizer and
# UndefinedBehaviorSanitizer: bash build.sh OUTPUT_DIR [SOURCE_DIR]
#
# The engine sources (all but shell/main.cpp, which holds the program's own
# main) are compiled once into OUTPUT_DIR/obj and linked into each target,
# so no build system change is needed. Needs clang++ and the libFuzzer
# runtime (Debian: clang, libclang-rt-14-dev).
#
# Fuzzing one target for half an hour from its seeds (new inputs go to the
# first folder, the seeds are only read):
#   mkdir -p work && OUT/fuzz_fen -max_total_time=1800 -timeout=10 \
#     -dict=tests/fuzz/fen.dict work tests/fuzz/corpus/fuzz_fen
# Replaying a reproducer with the engine's output shown:
#   FUZZ_SHOW_OUTPUT=1 OUT/fuzz_commands tests/fuzz/regressions/fuzz_commands/FILE
# Reproducers live in tests/fuzz/regressions/TARGET/; fuzz_smoke.sh replays
# them all.
set -euo pipefail

out=${1:?usage: build.sh OUTPUT_DIR [SOURCE_DIR]}
src=${2:-$(cd "$(dirname "$0")/../.." && pwd)}
cxx=${CXX_FUZZ:-clang++}
jobs=$(nproc)

mkdir -p "$out/obj"
out=$(cd "$out" && pwd)

flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer
       -fsanitize=address,undefined -fno-sanitize-recover=undefined
       -DOSTREL_CHECK_STATE -I "$src")

engine_sources=()
for dir in position moves search book shell; do
  for file in "$src/$dir"/*.cpp; do
    [ "$(basename "$file")" = main.cpp ] && [ "$dir" = shell ] && continue
    engine_sources+=("$file")
  done
done

# Engine objects: instrumented for coverage, without libFuzzer's main;
# compiled in parallel, at most one job a core.
pids=()
objects=()
for file in "${engine_sources[@]}"; do
  object="$out/obj/$(basename "$(dirname "$file")")_$(basename "$file" .cpp).o"
  objects+=("$object")
  "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link -c "$file" -o "$object" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}"
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid"; done
pids=()

# fuzz_commands counts the game driver's moves through a wrapped
# book_probe (see the target).
for target in fuzz_commands fuzz_fen fuzz_parse fuzz_pgn fuzz_uci fuzz_uci_session; do
  link=()
  [ "$target" = fuzz_commands ] && link=(-Wl,--wrap=_Z10book_probeR5BoardR9MoveStack)
  "$cxx" "${flags[@]}" -fsanitize=fuzzer "$src/tests/fuzz/$target.cpp" "${objects[@]}" \
    "${link[@]}" -o "$out/$target" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
echo "fuzz targets built in $out"
