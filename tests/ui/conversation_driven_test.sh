#!/usr/bin/env bash
# Teaches the real program through its conversation window, from the
# keyboard only, under a virtual X server with openbox, as a person would:
#
#   three corrected exchanges  the sentence and Enter, a rating key, the
#                              better answer and Enter (two of them teach
#                              "my colour is X" -> "i like X")
#   one unrated exchange       the sentence and Enter, Enter (Neutral)
#   one skipped exchange       the sentence and Enter, Escape
#   Think                      Ctrl+Shift+T; its outcome in the transcript
#   a new sentence             answered from the new rule, added, and that
#                              add undone with Alt+U
#   exit                       Alt+F4 (openbox closes the window)
#
# Every step waits, for a bounded time, for its visible effect, read from
# the accessibility bus (x_session.sh, screen_probe.py): the typed text in
# its box, the answer and its line in the transcript, the focus where the
# next key goes, "added as record #N", the Think outcome. Afterwards
# "orvanel-cli dump history" must show exactly the four records taught,
# each with the answer the window showed for it. The test counts the
# actions used (typing a text, with or without its Enter, counts as one;
# a key as one), fails when a corrected exchange took more than three, and
# prints the count.
#
# ORVANEL_SMOKE_SCREENSHOTS=DIR keeps pictures of the screen there: the
# window on a first open, an answer waiting for its rating, an added
# exchange, Think's outcome, the answer from the rule, and at a failure.
# Exits 77 (skipped) without the tools (x_session.sh lists them) or
# openbox.
#
# usage: conversation_driven_test.sh PATH-TO-ORVANEL PATH-TO-ORVANEL-CLI
set -euo pipefail

fail() { echo "conversation: $*" >&2; exit 1; }

readonly kTitle="Orvanel"

if [[ "${1:-}" == --inside-x ]]; then
  program=$2
  data=$3
  X_SCREENSHOTS=${ORVANEL_SMOKE_SCREENSHOTS:-}
  # shellcheck source=x_session.sh
  source "$(dirname "$0")/x_session.sh"
  x_start_session
  x_start_openbox_with_keys "A-F4 Close"
  trap x_stop_openbox EXIT

  "$program" --chat --dir "$data" &
  X_PROGRAM_PID=$!
  window=$(x_find_window "$kTitle" start)
  # As in the smoke test: a window mapped while openbox was still settling
  # may stay unmanaged; its map request is made again after five seconds.
  deadline=$((SECONDS + 5))
  while ! x_viewable "$window" && ((SECONDS < deadline)); do sleep 0.05; done
  x_viewable "$window" || xdotool windowmap "$window"
  x_wait_for "start: the conversation window shown" x_viewable "$window"
  x_wait_for "start: the conversation window active" x_active "$window"

  labels() { /usr/bin/python3 "$X_PROBE" labels "$kTitle"; }
  focus_on() { [[ "$(/usr/bin/python3 "$X_PROBE" focus)" == *$'\t'"$1" ]]; }
  # Read whole before grep looks: a grep -q that ends at its first match
  # would leave the probe writing into a closed pipe, and fail the step.
  shows_line() {
    local all
    all=$(labels) && grep -qxF -- "$1" <<<"$all"
  }
  shows_part() {
    local all
    all=$(labels) && grep -qF -- "$1" <<<"$all"
  }
  x_wait_for "start: the focus in the input line" focus_on "Say"
  x_picture conversation-first-open

  actions=0
  # One action each: a text typed (into the focused box) and, when asked,
  # its Enter; a key.
  type_text() {  # BOX TEXT [enter]
    xdotool type --delay 10 -- "$2"
    x_wait_for "typing \"$2\": the box \"$1\" holds it" x_box_holds "$1" "$2"
    if [[ "${3:-}" == enter ]]; then xdotool key Return; fi
    actions=$((actions + 1))
  }
  press() {  # KEY
    xdotool key "$1"
    actions=$((actions + 1))
  }

  # The last exchange's answer, as "RESPONSE<tab>ID", from its two labels.
  last_answer() {
    local all said line
    all=$(labels)
    said=$(grep '^Orvanel: ' <<<"$all" | tail -n 1)
    line=$(grep -E '\(id [0-9]+\), surety [0-9]+' <<<"$all" | tail -n 1)
    said=${said#Orvanel: }
    [[ "$said" == "(no answer)" ]] && said=""
    printf '%s\t%s\n' "$said" "$(sed -E 's/.*\(id ([0-9]+)\).*/\1/' <<<"$line")"
  }

  records=()  # the records the history must hold, as dump history shows them
  record_line() {  # INDEX RATING INPUT RESPONSE ID ALTERNATE
    local line
    line=$(printf '#%s  %-8s %s  =>  %s' "$1" "$2" "$3" "$4")
    [[ -n "$6" ]] && line+="   alternate: $6"
    printf '%s   id %s' "$line" "$5"
  }

  ask() {  # SENTENCE: typed and Enter; the answer then waits for its rating
    type_text "Say" "$1" enter
    x_wait_for "Enter after \"$1\": the sentence in the transcript" \
      shows_line "You: $1"
    x_wait_for "Enter after \"$1\": the focus on the rating" focus_on "Rating"
    IFS=$'\t' read -r answer answer_id < <(last_answer)
  }

  teach() {  # INDEX SENTENCE RATING-KEY RATING BETTER: a corrected exchange
    local before=$actions
    ask "$2"
    (($1 == 0)) && x_picture conversation-answer-waiting
    press "$3"
    x_wait_for "key $3: the focus in the better-answer field" \
      focus_on "Better answer"
    type_text "Better answer" "$5" enter
    x_wait_for "Enter after \"$5\": the exchange added" \
      shows_part "added as record #$1 ($4, with a better answer)"
    x_wait_for "Enter after \"$5\": the focus back in the input line" \
      focus_on "Say"
    (($1 == 0)) && x_picture conversation-added
    ((actions - before <= 3)) ||
      fail "the corrected exchange \"$2\" took $((actions - before)) actions"
    records+=("$(record_line "$1" "$4" "$2" "$answer" "$answer_id" "$5")")
  }

  teach 0 "my colour is red" 1 bad "i like red"
  teach 1 "my colour is blue" 2 poor "i like blue"
  teach 2 "the sky is grey" 2 poor "it may rain soon"

  ask "hello there"
  press Return
  x_wait_for "Enter on the rating: the exchange added as neutral" \
    shows_part "added as record #3 (neutral)"
  records+=("$(record_line 3 neutral "hello there" "$answer" "$answer_id" "")")

  ask "what time is it"
  press Escape
  x_wait_for "Escape on the rating: the exchange skipped" \
    shows_part "skipped: nothing stored"
  x_wait_for "Escape: the focus back in the input line" focus_on "Say"

  press ctrl+shift+t
  x_wait_for "Ctrl+Shift+T: Think's outcome in the transcript" \
    shows_part "Thought in "
  x_wait_for "Think: the focus back in the input line" focus_on "Say"
  outcome=$(labels | grep '^Thought in ')
  [[ "$outcome" == *": 1 "* ]] || fail "Think did not mine one rule: $outcome"
  x_picture conversation-thought

  ask "my colour is pink"
  [[ "$answer" == "i like pink" && "$answer_id" == 4000 ]] ||
    fail "\"my colour is pink\" was answered \"$answer\" (id $answer_id)"
  shows_part "rule #0 (id 4000), surety " ||
    fail "the answer does not say it came from rule #0"
  x_picture conversation-rule-answer
  press Return
  x_wait_for "Enter: the rule's answer added" \
    shows_part "added as record #4 (neutral)"
  press alt+u
  x_wait_for "Alt+U: the add undone" shows_part "record #4 forgotten"
  x_wait_for "Alt+U: the focus back in the input line" focus_on "Say"
  x_picture conversation-undone

  press alt+F4
  x_wait_for_program_end "Alt+F4"
  printf '%s\n' "${records[@]}" >expected-history.txt
  echo "conversation: $actions actions in all"
  exit 0  # it ended well: any other end has ended this script (set -e)
fi

self=$(realpath "$0")
program=$(realpath "$1")
cli=$(realpath "$2")
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
x_skip_without_tools "conversation" openbox

temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
mkdir "$temp/data" "$temp/home"
cd "$temp"
# A home of its own: the window keeps its place there.
HOME="$temp/home" XDG_CONFIG_HOME="$temp/home/.config" \
  xvfb-run -a -s "-screen 0 1024x768x24" \
  dbus-run-session -- "$self" --inside-x "$program" "$temp/data"

"$cli" --dir "$temp/data" check >check.txt 2>&1 ||
  fail "check is not clean: $(cat check.txt)"
"$cli" --dir "$temp/data" dump history >history.txt
diff -u expected-history.txt history.txt >&2 ||
  fail "the history is not the four records taught"
echo "conversation: ok"
