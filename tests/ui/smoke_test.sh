#!/usr/bin/env bash
# Starts the real program under a virtual X server in an empty directory,
# types a sentence, clicks "Best Response" and then "Exit", and checks the
# files the program leaves behind. Exits 77 (skipped) without xvfb-run or
# xdotool.
#
# usage: smoke_test.sh PATH-TO-ORVANEL
set -euo pipefail

if [[ "${1:-}" == --inside-x ]]; then
  program=$2
  "$program" &
  pid=$!
  # xdotool's --sync waits for the window to be mapped.
  window=$(timeout 30 xdotool search --sync --onlyvisible \
    --name '^Orvanel Test Program$' | head -n 1)
  xdotool windowfocus --sync "$window" || true
  xdotool type --delay 10 --window "$window" "Hello zebra, hello quokka!"
  click() {  # the middle of a control, in client-area pixels
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.5
  }
  click 74 72    # "Best Response" at 28,60, 93 x 25
  click 538 32   # "Exit" at 512,8, 53 x 49
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "smoke: the program did not end after Exit" >&2
    kill "$pid"
    exit 1
  fi
  wait "$pid"
  exit $?
fi

program=$(realpath "$1")
if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  echo "smoke: xvfb-run or xdotool missing; skipped" >&2
  exit 77
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
xvfb-run -a -s "-screen 0 1024x768x24" "$(realpath "$0")" --inside-x "$program"

fail() { echo "smoke: $*" >&2; exit 1; }
[[ -f orvanel.dic ]] || fail "no orvanel.dic"
size=$(stat -c %s orvanel.dic)
[[ $size -eq 105002 ]] || fail "orvanel.dic is $size bytes, not 105002"
for word in hello zebra quokka; do
  grep -q -a "$word" orvanel.dic || fail "orvanel.dic lacks '$word'"
done
[[ -f orvanel.hst ]] || fail "no orvanel.hst"
echo "smoke: ok"
