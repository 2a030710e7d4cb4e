#!/usr/bin/env bash
# Long fuzzing runs: builds the fuzz preset and runs every target for the given number of seconds
# (600 by default) from its committed corpus, two at a time. What a run adds to a corpus stays in
# build/fuzz/long/<target>; a finding is written there too and ends that target's run.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
seconds=${1:-600}
cmake --preset fuzz >/dev/null && cmake --build --preset fuzz >/dev/null || exit 1
fail=0
run() {
  local target=$1 work=$root/build/fuzz/long/$1
  mkdir -p "$work"
  (cd "$work" && "$root/build/fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=60 \
      -rss_limit_mb=2048 -print_final_stats=1 "$work" "$root/tests/fuzz/corpus/$target" >"$work.log" 2>&1)
}
targets=(game_start_address utf8 settings_file top_up desktop_entry error_page)
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  for t in "${targets[@]:i:2}"; do run "$t" & pids+=($!); done
  for j in "${!pids[@]}"; do
    t=${targets[i + j]}
    if wait "${pids[j]}"; then
      echo "$t: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$root/build/fuzz/long/$t.log"), no finding"
    else
      echo "$t: FINDING, see build/fuzz/long/$t.log"; fail=1
    fi
  done
done
exit $fail
