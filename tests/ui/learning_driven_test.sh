#!/usr/bin/env bash
# The knowledge window's Learning tab driven from the keyboard under a
# virtual X server with openbox, on a brain taught the starter lessons:
#
#   Ctrl+Shift+L  in the main window opens the knowledge window on its
#                 Learning tab
#   Alt+R         runs the replay; the tab says "Replayed 322 records", and
#                 its controls are read with their names, as a screen
#                 reader reads them
#   Alt+I         Save image...: the file's path typed into the save
#                 dialog and Enter; the tab says where the chart went
#   Tab, Right    the focus on the charts' tabs, the calibration shown
#
# Every step waits, for a bounded time, for its visible effect, read from
# the accessibility bus (x_session.sh, screen_probe.py). Afterwards the
# picture must be a PNG, and the three data files must be byte for byte
# what they were before the replay.
#
# ORVANEL_LEARNING_PICTURE=FILE keeps the saved chart there: that is how
# docs/images/learning-curve.png is made (docs/learning.md says how).
# ORVANEL_SMOKE_SCREENSHOTS=DIR keeps pictures of the screen there: the tab
# before the run, after it, the calibration, and at a failure. Exits 77 (skipped) without
# the tools (x_session.sh lists them) or openbox.
#
# usage: learning_driven_test.sh PATH-TO-ORVANEL PATH-TO-ORVANEL-CLI LESSONS
set -euo pipefail

fail() { echo "learning: $*" >&2; exit 1; }

readonly kMain="Orvanel Test Program"
readonly kKnowledge="Orvanel Knowledge"

if [[ "${1:-}" == --inside-x ]]; then
  program=$2
  data=$3
  picture=$4
  X_SCREENSHOTS=${ORVANEL_SMOKE_SCREENSHOTS:-}
  # shellcheck source=x_session.sh
  source "$(dirname "$0")/x_session.sh"
  x_start_session
  x_start_openbox_with_keys "A-F4 Close"
  trap x_stop_openbox EXIT

  "$program" --dir "$data" &
  X_PROGRAM_PID=$!
  main=$(x_find_window "$kMain" start)
  deadline=$((SECONDS + 5))
  while ! x_viewable "$main" && ((SECONDS < deadline)); do sleep 0.05; done
  x_viewable "$main" || xdotool windowmap "$main"
  x_wait_for "start: the main window active" x_active "$main"

  labels() { /usr/bin/python3 "$X_PROBE" labels "$kKnowledge"; }
  shows_part() {
    local all
    all=$(labels) && grep -qF -- "$1" <<<"$all"
  }

  xdotool key ctrl+shift+l
  knowledge=$(x_find_window "$kKnowledge" "Ctrl+Shift+L")
  x_wait_for "Ctrl+Shift+L: the knowledge window active" x_active "$knowledge"
  x_wait_for "Ctrl+Shift+L: the Learning tab shown" shows_part "Not run yet"
  # Whole on the screen, and big enough for a picture that reads well.
  xdotool windowmove --sync "$knowledge" 0 0 || true
  xdotool windowsize --sync "$knowledge" 1000 760 || true
  x_picture learning-before-run

  xdotool key alt+r
  x_wait_for "Alt+R: the replay ended" 120 shows_part "Replayed 322 records in"
  x_picture learning-after-run
  # What a screen reader hears of the tab's controls.
  /usr/bin/python3 "$X_PROBE" controls "$kKnowledge" >controls.txt
  for control in "spin button"$'\t'"Think every so many exchanges" \
      "push button"$'\t'"Run the replay" \
      "push button"$'\t'"Cancel the replay" \
      "push button"$'\t'"Save the chart shown as an image" \
      "page tab"$'\t'"Calibration" "table"$'\t'"Answers by theory"; do
    grep -qF -- "$control"$'\t' controls.txt ||
      { x_describe_screen; x_die "no control \"${control//$'\t'/ }\" is read"; }
  done

  xdotool key alt+i
  dialog=$(x_find_window "Save the chart as an image" "Alt+I")
  x_wait_for "Alt+I: the save dialog active" x_active "$dialog"
  # The file name box holds the suggested name, selected: typing replaces it.
  xdotool key ctrl+a
  xdotool type --delay 10 -- "$picture"
  xdotool key Return
  x_wait_for "Save: the tab says where" shows_part "Saved the chart to $picture"
  x_picture learning-saved

  # Tab from Save image... reaches the charts' tabs; Right turns to the
  # calibration.
  describes() {
    local all
    all=$(/usr/bin/python3 "$X_PROBE" describe) && grep -qF -- "$1" <<<"$all"
  }
  focus_on() { [[ "$(/usr/bin/python3 "$X_PROBE" focus)" == *$'\t'"$1" ]]; }
  x_wait_for "Save: the knowledge window active again" x_active "$knowledge"
  # A Tab sent while the dialog's focus is still on its way back may be
  # lost: Tab again until the focus is there (the chain comes round).
  tab_to() {
    focus_on "$1" && return 0
    xdotool key Tab
    sleep 0.2
    focus_on "$1"
  }
  x_wait_for "Tab: the focus on the charts' tabs" tab_to "Charts"
  xdotool key Right
  x_wait_for "Right: the calibration shown" \
    describes "focus: page tab 'Calibration'"
  x_picture learning-calibration

  kill "$X_PROGRAM_PID"
  wait "$X_PROGRAM_PID" || true
  exit 0
fi

self=$(realpath "$0")
program=$(realpath "$1")
cli=$(realpath "$2")
lessons=$(realpath "$3")
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
x_skip_without_tools "learning" openbox

temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
mkdir "$temp/data" "$temp/home"
cd "$temp"
export ORVANEL_RANDOM_SEED=1
"$cli" --dir "$temp/data" import "$lessons" >/dev/null
"$cli" --dir "$temp/data" think --quiet >/dev/null
before=$(cd "$temp/data" && sha256sum orvanel.dic orvanel.hst orvanel.ars)

HOME="$temp/home" XDG_CONFIG_HOME="$temp/home/.config" \
  xvfb-run -a -s "-screen 0 1280x900x24" \
  dbus-run-session -- "$self" --inside-x "$program" "$temp/data" \
  "$temp/learning.png"

file "$temp/learning.png" | grep -q "PNG image data" ||
  fail "the saved chart is not a PNG: $(file "$temp/learning.png")"
after=$(cd "$temp/data" && sha256sum orvanel.dic orvanel.hst orvanel.ars)
[[ "$before" == "$after" ]] ||
  fail "the data files changed: before $before, after $after"
if [[ -n "${ORVANEL_LEARNING_PICTURE:-}" ]]; then
  cp "$temp/learning.png" "$ORVANEL_LEARNING_PICTURE"
fi
echo "learning: ok"
