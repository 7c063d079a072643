#!/usr/bin/env bash
# Starts the real program's conversation window (orvanel --chat) under a
# virtual X server and reads its controls through the accessibility bus, as
# a screen reader does (screen_probe.py controls). It fails when a
# focusable control has no name or no role, or when a control of the table
# below is missing or has another role. The controls are read three times:
# on opening, while an answer waits for its rating, and after the exchange
# is added (when it offers Undo and Why?), so that the controls of every
# state are seen. The transcript's lines are text, not controls, and are
# left out. Controls with only a generic role (a filler, which a
# screen reader announces as nothing in particular) are listed as notes.
#
# Every step waits, for a bounded time, for its visible effect (x_session.sh).
# Exits 77 (skipped) without the tools (x_session.sh lists them).
#
# usage: conversation_access_test.sh PATH-TO-ORVANEL
set -euo pipefail

fail() { echo "access: $*" >&2; exit 1; }

readonly kTitle="Orvanel"
# Every control a person reaches with Tab, by its accessible name, and the
# role it must have; * takes any role.
readonly kExpected="Say	text
Ask	push button
Wild	push button
Rating	panel
Better answer	text
Add	push button
Skip	push button
Think	push button
Stop	push button
Conversation	panel
Every theory's answer	check box
Undo the last add	push button"

if [[ "${1:-}" == --inside-x ]]; then
  program=$2
  data=$3
  # shellcheck source=x_session.sh
  source "$(dirname "$0")/x_session.sh"
  x_start_session
  "$program" --chat --dir "$data" &
  X_PROGRAM_PID=$!
  window=$(x_find_window "$kTitle" start)
  x_wait_for "start: the conversation window shown" x_viewable "$window"
  focus_on() { [[ "$(/usr/bin/python3 "$X_PROBE" focus)" == *$'\t'"$1" ]]; }
  labels_show() {  # read whole first: see conversation_driven_test.sh
    local all
    all=$(/usr/bin/python3 "$X_PROBE" labels "$kTitle") &&
      grep -qF -- "$1" <<<"$all"
  }
  controls() { /usr/bin/python3 "$X_PROBE" controls "$kTitle"; }
  x_wait_for "start: the focus in the input line" focus_on "Say"
  controls >controls.txt

  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool type --delay 10 "hello there"
  x_wait_for "typing: the input line holds it" x_box_holds "Say" "hello there"
  xdotool key Return
  x_wait_for "Enter: the answer waits for its rating" focus_on "Rating"
  controls >>controls.txt
  xdotool key Return
  x_wait_for "Enter on the rating: the exchange added" labels_show "added as"
  controls >>controls.txt

  kill "$X_PROGRAM_PID" 2>/dev/null || true
  wait "$X_PROGRAM_PID" 2>/dev/null || true
  exit 0
fi

self=$(realpath "$0")
program=$(realpath "$1")
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
x_skip_without_tools "access"

temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
mkdir "$temp/data" "$temp/home"
cd "$temp"
HOME="$temp/home" XDG_CONFIG_HOME="$temp/home/.config" \
  xvfb-run -a -s "-screen 0 1024x768x24" \
  dbus-run-session -- "$self" --inside-x "$program" "$temp/data"

[[ -s controls.txt ]] || fail "no focusable control was read"
sort -u controls.txt >seen.txt
problems=""
while IFS=$'\t' read -r role name _; do
  # The transcript's lines take the focus on a click, to select their text;
  # what they say is their name, and an empty one says nothing.
  [[ "$role" == label ]] && continue
  case "$role" in
    "" | invalid | unknown) problems+="  \"$name\" has no role"$'\n' ;;
    filler) echo "access: note: \"$name\" has only the generic role filler" ;;
  esac
  [[ -n "$name" ]] || problems+="  a $role has no name"$'\n'
done <seen.txt
while IFS=$'\t' read -r name role; do
  if [[ "$role" == "*" ]]; then
    grep -qxF -- "$name" <(cut -f2 seen.txt) ||
      problems+="  no control named \"$name\""$'\n'
  else
    grep -qxF -- "$role	$name" <(cut -f1,2 seen.txt) ||
      problems+="  no $role named \"$name\""$'\n'
  fi
done <<<"$kExpected"
if [[ -n "$problems" ]]; then
  echo "access: the focusable controls seen (role, name, description):" >&2
  cat seen.txt >&2
  fail $'\n'"$problems"
fi
echo "access: $(wc -l <seen.txt) focusable controls named, each with a role"
