#!/usr/bin/env bash
# Starts the real program under a virtual X server in an empty directory,
# types a sentence, clicks "Best Response" and then "Exit", and checks the
# files the program leaves behind. Exits 77 (skipped) without the tools a
# driven test needs (x_session.sh lists them).
#
# Every step clicks and types as a person would and then waits for its
# visible effect, read from the screen (x_session.sh): the sentence in
# "Sentence In" once typed, the knowledge window shown, then gone, the main
# window active and under the pointer before each click, the Response box
# filled after Best Response, the record in the history after Add To
# History, the program ended after Exit. A step whose effect does not come
# fails at once, naming the step and describing the screen.
#
# Ctrl+Shift+K, pressed with the focus in "Sentence In", must open the
# knowledge window.
#
# Given orvanel-cli as well, it first seeds the history with it, so the
# window has answers to give; while the window is open it checks that the
# window holds the data directory (an import is refused, naming the window's
# program and pid, while an ask still answers), and adds the window's
# exchange with "Add To History" before "Exit"; afterwards "check" must find
# the files clean and "dump history" must show the window's record.
#
# Where openbox is installed, the program runs under it, a real window
# manager: the window must come up framed at its designed place and size,
# and a maximise (openbox's own action, bound to a key for the test) must
# make it larger, and a restore bring it back, with the controls still
# where the clicks below expect them.
#
# ORVANEL_SMOKE_SCREENSHOTS=DIR keeps pictures of the screen there: at the
# designed size, maximised, with the knowledge window open, just before and
# after each click, and at a failure.
#
# usage: smoke_test.sh PATH-TO-ORVANEL [PATH-TO-ORVANEL-CLI]
set -euo pipefail

fail() { echo "smoke: $*" >&2; exit 1; }

readonly kSentence="Hello zebra, hello quokka!"
# The main window's outer rectangle, frame included, as it was designed.
readonly kDesignedFrame="580x389+274+189"

if [[ "${1:-}" == --inside-x ]]; then
  program=$2
  cli=${3:-}
  X_SCREENSHOTS=${ORVANEL_SMOKE_SCREENSHOTS:-}
  # shellcheck source=x_session.sh
  source "$(dirname "$0")/x_session.sh"
  picture() {  # NAME: a picture of the screen, when asked for
    if [[ -n "$X_SCREENSHOTS" ]] && command -v import >/dev/null; then
      import -window root "$X_SCREENSHOTS/$1.png"
    fi
  }
  x_start_session
  if command -v openbox >/dev/null; then
    # Only the keys the test needs.
    x_start_openbox_with_keys "C-A-Up Maximize" "C-A-Down Unmaximize"
    trap x_stop_openbox EXIT
  fi
  "$program" &
  X_PROGRAM_PID=$!
  pid=$X_PROGRAM_PID
  # A loaded machine may take a while to start Qt on a new X server; the
  # test's own time limit is longer still.
  window=$(x_find_window "Orvanel Test Program" start)
  # A window mapped while openbox was still starting may never be managed
  # (seen as an unmapped, unframed window): after five seconds the map
  # request is made again.
  deadline=$((SECONDS + 5))
  while ! x_viewable "$window" && ((SECONDS < deadline)); do sleep 0.05; done
  x_viewable "$window" || xdotool windowmap "$window"
  x_wait_for "start: the main window shown" x_viewable "$window"

  if [[ -n "$X_WM_PID" ]]; then
    frame_of() {  # the outer rectangle of the main window, frame included
      xwininfo -id "$(x_top_level "$window")" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF }
        END { printf "%sx%s+%s+%s\n", w, h, x, y }'
    }
    framed_as() { [[ "$(frame_of)" == "$1" ]]; }
    x_wait_for "start: the main window framed at $kDesignedFrame" \
      framed_as "$kDesignedFrame"
    picture designed
    # openbox's own actions, bound to keys; they act on the active window.
    x_wait_for "maximise: the main window active" x_active "$window"
    xdotool key ctrl+alt+Up
    larger() {  # wider and higher than designed
      local frame wide high
      frame=$(frame_of)
      wide=${frame%%x*}
      high=${frame#*x}
      high=${high%%+*}
      ((wide > 580 && high > 389))
    }
    x_wait_for "maximise (Ctrl+Alt+Up): the frame larger than designed" larger
    picture maximised
    xdotool key ctrl+alt+Down
    x_wait_for "restore (Ctrl+Alt+Down): the frame back at $kDesignedFrame" \
      framed_as "$kDesignedFrame"
  fi

  if [[ -n "$cli" ]]; then
    # The window holds the lock from its start: a writing command waits its
    # two seconds and refuses, naming the window; a question is answered.
    printf 'is it locked\tit is\tgood\n' >more.tsv
    status=0
    "$cli" --dir "$PWD" import more.tsv 2>refusal.txt || status=$?
    [[ $status -eq 1 ]] ||
      fail "import beside the window exited $status, not 1"
    grep -q "in use by orvanel (pid $pid)" refusal.txt ||
      fail "import's refusal does not name the window: $(cat refusal.txt)"
    "$cli" --dir "$PWD" ask hello >/dev/null ||
      fail "ask beside the window failed"
  fi

  # Typed into the active window, where "Sentence In" has the focus from
  # the start.
  x_wait_for "typing: the main window active" x_active "$window"
  xdotool type --delay 10 --window "$window" "$kSentence"
  x_wait_for "typing: Sentence In holds \"$kSentence\"" \
    x_box_holds "Sentence In:" "$kSentence"
  # With the focus still in "Sentence In", Ctrl+Shift+K opens the knowledge
  # window; it is then put out of the way of the clicks below.
  xdotool key ctrl+shift+k
  knowledge=$(x_find_window "Orvanel Knowledge" "Ctrl+Shift+K in Sentence In")
  x_wait_for "Ctrl+Shift+K: the knowledge window shown" x_viewable "$knowledge"
  picture knowledge
  if [[ -n "$X_WM_PID" ]]; then
    # openbox animates a minimise: the frame slides away for a while after
    # the window itself is unmapped, and a click on the spot it still
    # covers lands on that frame. Gone means its frame is unmapped too.
    knowledge_frame=$(x_top_level "$knowledge")
    xdotool windowminimize "$knowledge"
    x_wait_for "minimise: the knowledge window gone" x_unmapped "$knowledge_frame"
    xdotool windowactivate "$window"
  else
    xdotool windowunmap "$knowledge"
    x_wait_for "minimise: the knowledge window gone" x_unmapped "$knowledge"
  fi

  click() {  # STEP X Y: the middle of a control, in client-area pixels
    picture "before-$1"
    x_click "$window" "$2" "$3" "$1"
  }
  click best-response 74 72  # "Best Response" at 28,60, 93 x 25
  x_wait_for "Best Response: the Response box filled" x_box_filled "Response:"
  x_wait_for "Best Response: the ID box filled" x_box_filled "ID:"
  picture after-best-response
  if [[ -n "$cli" ]]; then
    three_records() {
      [[ $("$cli" --dir "$PWD" dump history | grep -c '^#') -eq 3 ]]
    }
    click add-to-history 154 308  # "Add To History" at 92,296, 125 x 25
    x_wait_for "Add To History: the record in the history" three_records
    picture after-add-to-history
  fi
  click exit 538 32  # "Exit" at 512,8, 53 x 49
  x_wait_for_program_end "Exit"
  exit 0  # it ended well: any other end has ended this script (set -e)
fi

self=$(realpath "$0")
program=$(realpath "$1")
cli=""
if [[ -n "${2:-}" ]]; then cli=$(realpath "$2"); fi
# shellcheck source=x_session.sh
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
x_skip_without_tools "smoke"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
if [[ -n "$cli" ]]; then
  printf 'hello there\thi friend\tgood\nhow are you\tfine thanks\tneutral\n' \
    >seed.tsv
  "$cli" import seed.tsv >/dev/null || fail "cannot seed the history"
fi
xvfb-run -a -s "-screen 0 1024x768x24" \
  dbus-run-session -- "$self" --inside-x "$program" "$cli"

[[ -f orvanel.dic ]] || fail "no orvanel.dic"
size=$(stat -c %s orvanel.dic)
[[ $size -eq 105002 ]] || fail "orvanel.dic is $size bytes, not 105002"
for word in hello zebra quokka; do
  grep -q -a "$word" orvanel.dic || fail "orvanel.dic lacks '$word'"
done
[[ -f orvanel.hst ]] || fail "no orvanel.hst"
if [[ -n "$cli" ]]; then
  "$cli" check >check.txt 2>&1 || fail "check is not clean: $(cat check.txt)"
  history=$("$cli" dump history)
  records=$(grep -c '^#' <<<"$history" || true)
  [[ $records -eq 3 ]] ||
    fail "the history holds $records records, not 3: $history"
  grep -q '^#2 .*neutral .*hello zebra .*quokka' <<<"$history" ||
    fail "the history lacks the window's record: $history"
fi
echo "smoke: ok"
