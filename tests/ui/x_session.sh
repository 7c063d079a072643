# Shared by the tests that drive the real program on a virtual X server
# (sourced, not run). A driven step acts as a person would (xdotool moves
# the pointer, clicks and types) and then waits, for a bounded time, for
# the step's visible effect; a step whose effect does not come fails at
# once, naming the step and describing the screen, so that a failure in CI
# explains itself. Nothing here waits for a fixed time.
#
# What the windows show is read through the accessibility bus
# (screen_probe.py); the program finds that bus because x_start_session
# brings it up and sets QT_LINUX_ACCESSIBILITY_ALWAYS_ON. Run the test
# inside `dbus-run-session` under `xvfb-run`.
#
# The caller sets X_PROGRAM_PID to the program's pid once it has started
# it, so the description can say whether the program still runs, and may
# set X_SCREENSHOTS to a folder that then receives a picture of the screen
# at every failure.

readonly X_PROBE="$(dirname "${BASH_SOURCE[0]}")/screen_probe.py"
X_PROGRAM_PID=""
X_SCREENSHOTS=${X_SCREENSHOTS:-}
X_WM_PID=""
X_STEP_SECONDS=${X_STEP_SECONDS:-30}

x_die() { echo "x: $*" >&2; exit 1; }

# The tools a driven test needs; prints the first one missing.
x_missing_tool() {
  local tool
  for tool in xvfb-run xdotool xwininfo xprop dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || { echo "$tool"; return; }
  done
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || echo "python3-pyatspi"
}

# For a test's own start, before any X server: exits 77 (skipped), saying
# "NAME: TOOL missing; skipped", when a tool the driven tests need is
# missing, or openbox too when the second argument is "openbox".
x_skip_without_tools() {
  local name=$1 missing
  missing=$(x_missing_tool)
  if [[ -z "$missing" && "${2:-}" == openbox ]]; then
    command -v openbox >/dev/null || missing=openbox
  fi
  if [[ -n "$missing" ]]; then
    echo "$name: $missing missing; skipped" >&2
    exit 77
  fi
}

# Brings up the accessibility bus on the session bus and lets Qt use it.
# Qt looks for the bus once, when the program starts, so this comes first.
x_start_session() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress >/dev/null ||
    x_die "the accessibility bus did not start (at-spi2-core)"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Polls COMMAND every twentieth of a second until it succeeds; after
# X_STEP_SECONDS (or SECONDS, when given as a number) it fails the test,
# naming STEP. usage: x_wait_for STEP [SECONDS] COMMAND...
x_wait_for() {
  local step=$1
  shift
  local seconds=$X_STEP_SECONDS
  if [[ "$1" =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
  fi
  local deadline=$((SECONDS + seconds))
  while ! "$@" 2>/dev/null; do
    if ((SECONDS >= deadline)); then
      echo "x: step \"$step\": its effect did not come within $seconds s" >&2
      x_describe_screen
      exit 1
    fi
    sleep 0.05
  done
}

# The child of the root window that holds WINDOW: its frame under a window
# manager, the window itself without one. Prints a decimal id.
x_top_level() {
  local window=$1 root parent
  root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  while :; do
    parent=$(xwininfo -children -id "$window" |
      sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [[ -n "$parent" ]] || return 1
    ((parent == root)) && break
    ((parent == 0)) && return 1  # the root window itself
    window=$parent
  done
  echo $((window))
}

# Prints the id of the program's window titled exactly TITLE once it
# exists; fails the test naming STEP when none comes, at once if the
# program has ended.
x_find_window() {
  local title=$1 step=$2 found
  x_window_found() {
    found=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
    [[ -n "$found" ]] && return 0
    if [[ -n "$X_PROGRAM_PID" ]] && ! kill -0 "$X_PROGRAM_PID" 2>/dev/null; then
      echo "x: step \"$step\": the program ended before \"$title\" came" >&2
      x_describe_screen
      exit 1
    fi
    return 1
  }
  x_wait_for "$step: a window \"$title\"" 60 x_window_found
  echo "$found"
}

x_viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
x_unmapped() { ! x_viewable "$1"; }

# Whether the pointer rests over WINDOW (its frame included) and no other
# window covers that spot.
x_pointer_over() {
  local window=$1 under
  under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
  [[ -n "$under" && "$under" == "$(x_top_level "$window")" ]]
}

# Whether WINDOW is the active one: the window manager's active window, or
# without a window manager the one holding the keyboard focus (or the
# pointer root, which sends the keys to the window under the pointer).
x_active() {
  local window=$1 active
  if [[ -n "$X_WM_PID" ]]; then
    active=$(xdotool getactivewindow) || return 1
    [[ "$active" == "$((window))" ]]
  else
    active=$(xdotool getwindowfocus 2>/dev/null) || return 1
    ((active <= 1)) || [[ "$(x_top_level "$active")" == "$(x_top_level "$window")" ]]
  fi
}

# Moves the pointer to X,Y of WINDOW's client area and clicks there once
# WINDOW is active (under a window manager, which may swallow a click that
# activates) and under the pointer; STEP names the click.
x_click() {
  local window=$1 x=$2 y=$3 step=$4
  xdotool mousemove --window "$window" "$x" "$y"
  x_wait_for "$step: the window active and under the pointer" \
    x_active_and_under "$window"
  xdotool click 1
}
x_active_and_under() {
  if [[ -n "$X_WM_PID" ]]; then x_active "$1" || return 1; fi
  x_pointer_over "$1"
}

# The text of the box whose caption is NAME (exit status 1 if none shows).
x_box_text() { /usr/bin/python3 "$X_PROBE" text "$1"; }
x_box_holds() { [[ "$(x_box_text "$1")" == "$2" ]]; }
x_box_filled() { [[ -n "$(x_box_text "$1")" ]]; }

# Whether a dialog of the program shows, saying TEXT (part of a line).
x_dialog_says() {
  /usr/bin/python3 "$X_PROBE" dialog | grep -qF -- "$1"
}
x_no_dialog() { ! /usr/bin/python3 "$X_PROBE" dialog >/dev/null; }

# Answers the showing dialog of the program with Return (its default
# button), as a person at the keyboard does, and waits until it is gone.
x_dismiss_dialog() {
  local step=$1 box="" candidate size widest=0
  # Named after the program, as the program's own hidden 1x1 window is: the
  # box is the widest shown window of that name.
  for candidate in $(xdotool search --onlyvisible --name "^Orvanel Demo\$" \
      2>/dev/null); do
    size=$(xdotool getwindowgeometry "$candidate" 2>/dev/null |
      sed -n 's/ *Geometry: \([0-9]*\)x.*/\1/p')
    if [[ -n "$size" ]] && ((size > widest)); then
      widest=$size
      box=$candidate
    fi
  done
  [[ -n "$box" ]] || {
    echo "x: step \"$step\": no dialog window to answer" >&2
    x_describe_screen
    exit 1
  }
  # The key goes to the focused window; the box closes on the press, so a
  # key sent to the box itself would find it gone for the release.
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  x_wait_for "$step: the dialog answered and gone" x_no_dialog
}

# Waits, naming STEP, until the program (X_PROGRAM_PID) has ended, and
# returns its exit status.
x_program_ended() { ! kill -0 "$X_PROGRAM_PID" 2>/dev/null; }
x_wait_for_program_end() {
  x_wait_for "$1: the program ended" x_program_ended
  local status=0
  wait "$X_PROGRAM_PID" || status=$?
  return "$status"
}

# A picture of the screen as X_SCREENSHOTS/NAME.png, when asked for.
x_picture() {
  if [[ -n "$X_SCREENSHOTS" ]] && command -v import >/dev/null; then
    import -window root "$X_SCREENSHOTS/$1.png"
  fi
}

# What the screen holds: whether the program runs, every window shown with
# its place, which window is active and which has the focus, where the
# pointer is and over what, and what every box and dialog of the program
# says; a picture of it too, when X_SCREENSHOTS names a folder.
x_describe_screen() {
  {
    echo "--- the screen:"
    if [[ -n "$X_PROGRAM_PID" ]]; then
      if kill -0 "$X_PROGRAM_PID" 2>/dev/null; then
        echo "the program (pid $X_PROGRAM_PID) still runs"
      else
        echo "the program (pid $X_PROGRAM_PID) has ended"
      fi
    fi
    local window
    for window in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      printf 'shown: %s "%s" %s\n' "$window" \
        "$(xdotool getwindowname "$window" 2>/dev/null)" \
        "$(xdotool getwindowgeometry "$window" 2>/dev/null |
          sed -n 's/ *Position: \(.*\) (screen.*/at \1/p;s/ *Geometry: /size /p' |
          tr '\n' ' ')"
    done
    if [[ -n "$X_WM_PID" ]]; then
      window=$(xdotool getactivewindow 2>/dev/null) &&
        echo "active: $window \"$(xdotool getwindowname "$window")\""
    fi
    window=$(xdotool getwindowfocus 2>/dev/null) &&
      echo "focus: $window \"$(xdotool getwindowname "$window" 2>/dev/null)\""
    echo "pointer: $(xdotool getmouselocation 2>/dev/null)"
    /usr/bin/python3 "$X_PROBE" describe 2>&1 || true
    if [[ -n "$X_SCREENSHOTS" ]] && command -v import >/dev/null; then
      import -window root "$X_SCREENSHOTS/failure.png" &&
        echo "picture: $X_SCREENSHOTS/failure.png"
    fi
    echo "---"
  } >&2
}

# Starts openbox with CONFIG (an rc.xml) and waits until it manages
# windows; sets X_WM_PID. openbox now and then fails to open a display that
# has just come up; it is started again then, a few times.
x_start_openbox() {
  local config=$1 try
  for try in 1 2 3; do
    openbox --config-file "$config" >>openbox.log 2>&1 &
    X_WM_PID=$!
    local deadline=$((SECONDS + 10))
    while ((SECONDS < deadline)) && kill -0 "$X_WM_PID" 2>/dev/null; do
      # _NET_WORKAREA is set once openbox has taken the screen and laid
      # out its desktop, after it announced itself as the window manager.
      if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window &&
          xprop -root _NET_WORKAREA 2>/dev/null | grep -q '='; then
        return 0
      fi
      sleep 0.05
    done
    kill "$X_WM_PID" 2>/dev/null || true
  done
  X_WM_PID=""
  x_die "openbox did not start: $(cat openbox.log)"
}

# Writes openbox-rc.xml in the working directory with only the key
# bindings given, one "KEY ACTION" per argument ("A-F4 Close"), and starts
# openbox with it (x_start_openbox); openbox takes its defaults for the
# rest.
x_start_openbox_with_keys() {
  local binding
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<openbox_config xmlns="http://openbox.org/3.4/rc">'
    echo '  <keyboard>'
    for binding in "$@"; do
      echo "    <keybind key=\"${binding%% *}\"><action name=\"${binding#* }\"/></keybind>"
    done
    echo '  </keyboard>'
    echo '</openbox_config>'
  } >openbox-rc.xml
  x_start_openbox "$PWD/openbox-rc.xml"
}

x_stop_openbox() {
  [[ -n "$X_WM_PID" ]] && kill "$X_WM_PID" 2>/dev/null
  true
}
