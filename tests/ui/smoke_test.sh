#!/usr/bin/env bash
# Starts the real program under a virtual X server in an empty directory,
# types a sentence, clicks "Best Response" and then "Exit", and checks the
# files the program leaves behind. Exits 77 (skipped) without xvfb-run,
# xdotool, xwininfo or xprop.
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
# usage: smoke_test.sh PATH-TO-ORVANEL [PATH-TO-ORVANEL-CLI]
set -euo pipefail

fail() { echo "smoke: $*" >&2; exit 1; }

readonly kSentence="Hello zebra, hello quokka!"

if [[ "${1:-}" == --inside-x ]]; then
  program=$2
  cli=${3:-}
  wm_pid=""
  if command -v openbox >/dev/null; then
    # Only the keys the test needs; openbox takes its defaults for the rest.
    cat >openbox-rc.xml <<'RC'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="C-A-Up"><action name="Maximize"/></keybind>
    <keybind key="C-A-Down"><action name="Unmaximize"/></keybind>
  </keyboard>
</openbox_config>
RC
    # openbox now and then fails to open a display that has just come up;
    # it is started again then, a few times.
    wm_ready=""
    for _ in 1 2 3; do
      openbox --config-file "$PWD/openbox-rc.xml" >>openbox.log 2>&1 &
      wm_pid=$!
      for _ in $(seq 50); do  # until openbox announces itself
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
            grep -q window; then
          wm_ready=yes
          break
        fi
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
      done
      [[ -n "$wm_ready" ]] && break
      kill "$wm_pid" 2>/dev/null || true
    done
    trap '[[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null' EXIT
    [[ -n "$wm_ready" ]] || fail "openbox did not start: $(cat openbox.log)"
    # openbox announces itself before it has finished starting; a window
    # mapped in between may never be managed (seen as an unmapped, unframed
    # window). A pause lets it finish; the remap below covers a slow one.
    sleep 1
  fi
  "$program" &
  pid=$!
  # What the screen held, for a failure that happens before the window
  # shows: whether the program still runs, every named window, and what
  # openbox said.
  describe_screen() {
    if kill -0 "$pid" 2>/dev/null; then
      echo "smoke: the program (pid $pid) still runs" >&2
    else
      echo "smoke: the program (pid $pid) has ended" >&2
    fi
    if command -v xwininfo >/dev/null; then
      xwininfo -root -tree 2>&1 | grep '"' | head -n 20 >&2 || true
    fi
    [[ -f openbox.log ]] && sed 's/^/openbox: /' openbox.log >&2
    true
  }
  # xdotool's --sync waits for the window to be mapped. A loaded machine
  # may take a while to start Qt on a new X server; the test's own time
  # limit is longer still.
  window=$(timeout 60 xdotool search --sync \
    --name '^Orvanel Test Program$' | head -n 1) || true
  [[ -n "$window" ]] || {
    describe_screen
    fail "the program made no main window within 60 seconds"
  }
  viewable() { xwininfo -id "$window" | grep -q 'Map State: IsViewable'; }
  for tenth in $(seq 300); do
    viewable && break
    if ((tenth == 50)) && [[ -n "$wm_pid" ]]; then
      xdotool windowmap "$window"  # the request openbox may have dropped
    fi
    sleep 0.1
  done
  viewable || {
    describe_screen
    fail "the main window did not show within 30 seconds"
  }
  xdotool windowfocus --sync "$window" || true

  if [[ -n "$wm_pid" ]]; then
    size_of() {
      xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'
    }
    sleep 1  # the frame is drawn and the designed rectangle applied
    designed=$(size_of)
    # ORVANEL_SMOKE_SCREENSHOTS=DIR keeps pictures of the screen there.
    shots=${ORVANEL_SMOKE_SCREENSHOTS:-}
    if [[ -n "$shots" ]] && command -v import >/dev/null; then
      import -window root "$shots/designed.png"
    fi
    xdotool key ctrl+alt+Up
    maximised=""
    for _ in $(seq 50); do
      maximised=$(size_of)
      [[ "$maximised" != "$designed" ]] && break
      sleep 0.1
    done
    [[ "$maximised" != "$designed" ]] ||
      fail "maximise left the window at $designed"
    wide=${maximised%x*}
    high=${maximised#*x}
    ((wide > ${designed%x*} && high > ${designed#*x})) ||
      fail "maximised to $maximised, not larger than $designed"
    if [[ -n "$shots" ]] && command -v import >/dev/null; then
      import -window root "$shots/maximised.png"
    fi
    xdotool key ctrl+alt+Down
    restored=""
    for _ in $(seq 50); do
      restored=$(size_of)
      [[ "$restored" == "$designed" ]] && break
      sleep 0.1
    done
    [[ "$restored" == "$designed" ]] ||
      fail "restore left the window at $restored, not $designed"
    xdotool windowfocus --sync "$window" || true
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

  xdotool type --delay 10 --window "$window" "$kSentence"
  # With the focus still in "Sentence In", Ctrl+Shift+K opens the knowledge
  # window; it is then put out of the way of the clicks below.
  xdotool key ctrl+shift+k
  knowledge=$(timeout 10 xdotool search --sync --onlyvisible \
    --name '^Orvanel Knowledge$' | head -n 1) ||
    fail "Ctrl+Shift+K in Sentence In opened no knowledge window"
  sleep 0.5
  if [[ -n "${ORVANEL_SMOKE_SCREENSHOTS:-}" ]] && command -v import >/dev/null
  then
    import -window root "$ORVANEL_SMOKE_SCREENSHOTS/knowledge.png"
  fi
  xdotool windowminimize --sync "$knowledge" 2>/dev/null ||
    xdotool windowunmap --sync "$knowledge"
  xdotool windowfocus --sync "$window" || true
  click() {  # the middle of a control, in client-area pixels
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.5
  }
  click 74 72      # "Best Response" at 28,60, 93 x 25
  if [[ -n "$cli" ]]; then
    click 154 308  # "Add To History" at 92,296, 125 x 25
  fi
  click 538 32     # "Exit" at 512,8, 53 x 49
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
cli=""
if [[ -n "${2:-}" ]]; then cli=$(realpath "$2"); fi
for tool in xvfb-run xdotool xwininfo xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "smoke: $tool missing; skipped" >&2
    exit 77
  fi
done

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
if [[ -n "$cli" ]]; then
  printf 'hello there\thi friend\tgood\nhow are you\tfine thanks\tneutral\n' \
    >seed.tsv
  "$cli" import seed.tsv >/dev/null || fail "cannot seed the history"
fi
xvfb-run -a -s "-screen 0 1024x768x24" \
  "$(realpath "$0")" --inside-x "$program" "$cli"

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
