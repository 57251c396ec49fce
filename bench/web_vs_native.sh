#!/usr/bin/env bash
# The demo walk on the desktop build and on the WebAssembly build under node, run in turn in one
# go: simulated seconds per wall second for each and their ratio, the time from start to the first
# frame, and the size of rada.wasm with its gzip size.
# Usage: bench/web_vs_native.sh [RUNS]   (after make build and make web; default 5 runs each)
#
# Measured on a shared 15-core machine under load (medians of 7, two rounds; node 20, emscripten
# 3.1.6): the web build ran at 0.13-0.16 of native speed, 0.11-0.17 after the first frame, with
# rada.wasm at 2 274 996 bytes (723 410 gzipped); now at 0.28-0.36, 0.6-0.96 after the first frame
# (0.42-0.49 s from start to the first frame against 0.07 s native), 1 926 090 bytes (682 451
# gzipped). What it took: a plain photo's PNG encoded once a size and deflated by node's zlib (the
# stb compressor ran cold in Liftoff for most of a second), WebAssembly exceptions in place of
# emscripten's JavaScript ones, and --culture checked without listing every Intl culture. What
# start-up still spends (node itself, the Ogg and JPEG decoders' first runs) is most of the gap.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
native=build/rada
web=build-web/rada
for program in "$native" "$web"; do
  [ -x "$program" ] || { echo "web_vs_native: $program is missing: make build, make web" >&2; exit 1; }
done

# The wall seconds of one command, to the millisecond.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f\n", (b - a) / 1e9}'
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

simulated=$("$native" play 2>/dev/null | sed -n 's/^At the end (\([0-9.]*\) s of simulated time).*/\1/p')
declare -A walk first
for program in "$native" "$web"; do
  walk[$program]=""
  first[$program]=""
done
for ((i = 0; i < runs; i++)); do
  for program in "$native" "$web"; do
    walk[$program]+="$(seconds "$program" play --quiet)"$'\n'
    # One frame of simulated time: the run stops at its time limit (exit 1) right after it.
    first[$program]+="$(seconds "$program" play --quiet --max-time 0.034)"$'\n'
  done
done

rate() { awk -v s="$simulated" -v w="$1" 'BEGIN {printf "%d", s / w}'; }
nw=$(printf '%s' "${walk[$native]}" | median)
ww=$(printf '%s' "${walk[$web]}" | median)
printf 'demo walk (%s s simulated), median of %d runs:\n' "$simulated" "$runs"
printf '  native: %6.3f s wall, %s simulated s per wall s\n' "$nw" "$(rate "$nw")"
printf '  web:    %6.3f s wall, %s simulated s per wall s\n' "$ww" "$(rate "$ww")"
printf '  web speed / native speed: %s\n' "$(awk -v n="$nw" -v w="$ww" 'BEGIN {printf "%.2f", n / w}')"
nf=$(printf '%s' "${first[$native]}" | median)
wf=$(printf '%s' "${first[$web]}" | median)
printf 'start to first frame, median: native %.3f s, web %.3f s\n' "$nf" "$wf"
# The walk without its start: how the frames themselves compare.
printf 'after the first frame: web speed / native speed %s\n' \
  "$(awk -v n="$nw" -v w="$ww" -v a="$nf" -v b="$wf" 'BEGIN {printf "%.2f", (n - a) / (w - b)}')"
wasm=build-web/rada.wasm
printf 'rada.wasm: %d bytes, %d gzipped\n' "$(stat -c %s "$wasm")" "$(gzip -9c "$wasm" | wc -c)"
