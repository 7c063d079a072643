#!/usr/bin/env bash
# Peak memory of orvanel-cli's whole-file commands on a generated data set.
#
#   bench/tool_memory.sh CLI GENERATE [RECORDS]
#
# CLI is an orvanel-cli binary, GENERATE an orvanel-generate binary (both
# built with the benchmarks). Makes a data set of RECORDS history records
# (default 1,000,000) and 10,000 rules in a temporary directory, then runs
# check, export, dump history (as text and --json), forget and import (of
# the exported lines, into an empty directory) each as its own process
# under /usr/bin/time and prints its peak resident memory and wall time
# beside the target. The commands must hold a fixed bound whatever the size
# of the files: 64 MiB, 16 MiB for dump, which prints each record as it
# reads it, and 128 MiB for import, which keeps what it needs to check
# every line first. Last, evaluate replays a history of 10,000 records,
# thinking after every 500, in memory: 64 MiB, and 30 s on two cores.
set -euo pipefail

cli=$(realpath "$1")
generate=$(realpath "$2")
records=${3:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$generate" --dir "$work/data" --history "$records" --rules 10000 >/dev/null
mkdir "$work/imported"

# run NAME TARGET_MIB COMMAND...: one measured command.
run() {
  local name=$1 target=$2
  shift 2
  local status=0
  /usr/bin/time -f '%M %e' -o "$work/time" "$@" >"$work/$name.out" \
    2>"$work/$name.err" || status=$?
  read -r kib seconds <"$work/time"
  local mib=$(((kib + 1023) / 1024))
  local verdict=ok
  ((mib <= target)) || verdict=OVER
  ((status == 0)) || verdict="failed ($status)"
  printf '%-10s %8s MiB  %8s s   target <= %3s MiB  %s\n' \
    "$name" "$mib" "$seconds" "$target" "$verdict"
}

echo "orvanel-cli peak memory, $records history records and 10000 rules"
run check 64 "$cli" --dir "$work/data" check
run export 64 "$cli" --dir "$work/data" export
cp "$work/export.out" "$work/lines.tsv"
run dump 16 "$cli" --dir "$work/data" dump history
run dump-json 16 "$cli" --dir "$work/data" dump history --json
rm -f "$work"/dump*.out
run forget 64 "$cli" --dir "$work/data" forget 0 1 2
run import 128 "$cli" --dir "$work/imported" import "$work/lines.tsv"

# A replay holds its scratch brain's history in memory, so it gets a
# history of its own size, not the big one.
"$generate" --dir "$work/replay" --history 10000 --rules 0 >/dev/null
run evaluate 64 "$cli" --dir "$work/replay" evaluate --think-every 500 --quiet
