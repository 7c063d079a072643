#!/usr/bin/env bash
# Starts the real window as another user (nobody) on a data directory whose
# lock that user cannot take (it may search the directory but not read
# it), while orvanel-cli, as the directory's owner, imports into it. The
# window must say so before anything is written, answer, refuse Add To
# History with the reason, and end on Exit having written nothing; the
# import must keep every record. Every step waits for its visible effect
# (x_session.sh). Exits 77 (skipped) when not root or without the tools.
# ORVANEL_SMOKE_SCREENSHOTS=DIR keeps pictures of the two boxes there.
#
# usage: read_only_window_test.sh PATH-TO-ORVANEL PATH-TO-ORVANEL-CLI
set -euo pipefail

fail() { echo "read-only window: $*" >&2; exit 1; }

readonly kUser=nobody
readonly kSentence="hello there stranger"

if [[ "${1:-}" == --inside-x ]]; then
  program=$2
  data=$3
  X_SCREENSHOTS=${ORVANEL_SMOKE_SCREENSHOTS:-}
  # shellcheck source=x_session.sh
  source "$(dirname "$0")/x_session.sh"
  x_start_session
  (cd "$data" && exec "$program") &
  X_PROGRAM_PID=$!
  x_wait_for "start: the box saying the lock cannot be taken" \
    x_dialog_says "Cannot lock the data directory"
  x_dialog_says "Orvanel opens the data read-only" ||
    fail "the box does not say the data opens read-only"
  x_picture read-only-at-start
  x_dismiss_dialog "start"
  window=$(x_find_window "Orvanel Test Program" "after the box")
  x_wait_for "start: the main window shown" x_viewable "$window"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool type --delay 10 --window "$window" "$kSentence"
  x_wait_for "typing: Sentence In holds the sentence" \
    x_box_holds "Sentence In:" "$kSentence"
  x_click "$window" 74 72 "Best Response"
  x_wait_for "Best Response: the Response box filled" x_box_filled "Response:"
  x_click "$window" 154 308 "Add To History"
  x_wait_for "Add To History: the box saying nothing was added" \
    x_dialog_says "nothing was added"
  x_picture read-only-add-refused
  x_dismiss_dialog "Add To History"
  x_click "$window" 538 32 "Exit"
  x_wait_for_program_end "Exit"
  exit 0  # it ended well: any other end has ended this script (set -e)
fi

self=$(realpath "$0")
program=$(realpath "$1")
cli=$(realpath "$2")
((EUID == 0)) || { echo "read-only window: needs root; skipped" >&2; exit 77; }
id "$kUser" >/dev/null 2>&1 || { echo "no user $kUser; skipped" >&2; exit 77; }
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
x_skip_without_tools "read-only window"

temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
chmod 0755 "$temp"
data="$temp/data"
home="$temp/home"
mkdir "$data" "$home"
chown "$kUser" "$home"
printf 'hello there\thi friend\tgood\nhow are you\tfine thanks\tneutral\n' \
  >"$temp/seed.tsv"
"$cli" --dir "$data" import "$temp/seed.tsv" >/dev/null ||
  fail "cannot seed the history"
for i in $(seq 100000); do
  printf 'lesson %d asks\tanswer %d\tgood\n' "$((i % 400))" "$i"
done >"$temp/lessons.tsv"
# Everybody may reach the files by name and read them, nobody but the owner
# may list the directory: the window's lock cannot be taken.
chmod 0711 "$data"
chmod 0644 "$data"/orvanel.*
before=$(sha256sum "$data/orvanel.dic")

# The owner imports while the window runs; the window must not write over
# its words or records.
"$cli" --dir "$data" --wait import "$temp/lessons.tsv" >"$temp/import.out" \
  2>&1 &
importer=$!
# The X server lets every local user in (-ac): the window runs as nobody.
xvfb-run -a -s "-ac -screen 0 1024x768x24" \
  runuser -u "$kUser" -- env -u XAUTHORITY HOME="$home" \
  dbus-run-session -- "$self" --inside-x "$program" "$data"
wait "$importer" || fail "the import failed: $(cat "$temp/import.out")"

"$cli" --dir "$data" check >"$temp/check.txt" 2>&1 ||
  fail "check is not clean: $(cat "$temp/check.txt")"
records=$("$cli" --dir "$data" export | wc -l)
((records == 100002)) ||
  fail "the history holds $records records, not 100002"
if grep -q -a stranger "$data/orvanel.dic"; then
  fail "the window saved its new word"
fi
[[ "$(sha256sum "$data/orvanel.dic")" != "$before" ]] ||
  fail "the import's words are not in the dictionary"
echo "read-only window: ok"
