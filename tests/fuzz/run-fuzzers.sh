#!/usr/bin/env bash
# Runs the libFuzzer programs of a MIRN_FUZZ build (the lines of <build>/tests/fuzz/fuzzers.tsv) all
# at once, each for the given seconds. Each reads two corpus folders: a scratch one under <runs>,
# which starts with the target's seeds and receives the inputs the run adds, and the checked-in
# corpus/<name>/, which is only read. The longest input a run may make is the longest of its seeds
# and corpus (at least 4096 bytes), so that the full-size bank and program images are mutated whole.
#
# Prints each target's inputs run and edges covered. Fails when a program fails (a finding: a failed
# check, a sanitizer report, a crash, a timeout, a leak), printing its report and the input.
#
# Usage: run-fuzzers.sh <build dir> <seconds> [<runs dir>]   (default <build>/tests/fuzz/runs)
set -euo pipefail

if (($# < 2 || $# > 3)); then
  echo "usage: $0 <build dir> <seconds> [<runs dir>]" >&2
  exit 2
fi
build=$1
seconds=$2
runs=${3:-$build/tests/fuzz/runs}
manifest=$build/tests/fuzz/fuzzers.tsv
if [[ ! -f $manifest ]]; then
  echo "$manifest: missing (configure with -DMIRN_FUZZ=ON and build mirn_fuzzers)" >&2
  exit 2
fi

names=()
declare -A pids
while IFS= read -r line; do
  [[ -n $line ]] || continue
  IFS=$'\t' read -r -a fields <<<"$line"
  name=${fields[0]}
  program=${fields[1]}
  corpus=${fields[2]}
  run=$runs/$name
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/found"
  for seed in "${fields[@]:3}"; do
    cp "$seed" "$run/corpus/"
  done
  longest=$(find "$run/corpus" "$corpus" -type f -printf '%s\n' | sort -n | tail -1)
  max_len=$((${longest:-0} > 4096 ? longest : 4096))
  "$program" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 \
    -artifact_prefix="$run/found/" -print_final_stats=1 "$run/corpus" "$corpus" >"$run/log" 2>&1 &
  pids[$name]=$!
  names+=("$name")
done <"$manifest"

failed=()
for name in "${names[@]}"; do
  if ! wait "${pids[$name]}"; then
    failed+=("$name")
  fi
done

printf '%-14s %12s %8s\n' target inputs edges
for name in "${names[@]}"; do
  log=$runs/$name/log
  inputs=$(awk '/^stat::number_of_executed_units:/ { n = $2 } END { print n }' "$log")
  edges=$(awk '{ for (i = 1; i < NF; ++i) if ($i == "cov:") n = $(i + 1) } END { print n }' "$log")
  printf '%-14s %12s %8s\n' "$name" "${inputs:--}" "${edges:--}"
done

for name in "${failed[@]}"; do
  run=$runs/$name
  echo
  echo "=== fuzz target $name failed; its report ($run/log):"
  grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|INITED|DONE|RELOAD)' "$run/log" | tail -n 80
  for input in "$run"/found/*; do
    [[ -f $input ]] || continue
    size=$(stat -c %s "$input")
    echo "--- the input $input ($size bytes):"
    if ((size <= 4096)); then
      hexdump -C "$input"
    else
      echo "(gzip, then base64: base64 -d | gunzip > input)"
      gzip -c "$input" | base64 -w 100
    fi
  done
done
# The closing count, in the plain form test runners read.
echo
echo "fuzz: $((${#names[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
if ((${#failed[@]})); then
  echo "fuzz targets failed: ${failed[*]}" >&2
  exit 1
fi
