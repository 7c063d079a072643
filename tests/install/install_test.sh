#!/usr/bin/env bash
# Installs a built tree the two ways a user gets Orvanel and checks what
# arrives, never touching the machine outside a temporary folder:
#
#  1. `cmake --install` into a temporary DESTDIR under /usr: the programs,
#     the menu entry (desktop-file-validate), the icon in every size, the
#     AppStream metadata (appstreamcli validate --no-net), the starter
#     lessons and the manual pages (read with man -l); the installed
#     programs answer --version with the project's version; the installed
#     window, started under xvfb-run with --dir, and again with the Exec
#     line of the menu entry's "Test window" action, makes its three files
#     in that folder (the per-user data folder for the menu) and nowhere
#     else. The entry's own Exec starts the conversation window.
#  2. The Debian package, made by cpack from the same built tree: its
#     control fields and file list (read with dpkg-deb), and its programs
#     run from an extracted copy. The package is never installed.
#
# usage: install_test.sh BUILD-DIR VERSION
set -euo pipefail

fail() { echo "install: $*" >&2; exit 1; }

# Inside the virtual X server: starts the window with the arguments given,
# types a sentence, asks for the best response (which opens the rules
# file), clicks "Exit" and waits for the program to end; each step waits for
# its visible effect (tests/ui/x_session.sh).
if [[ "${1:-}" == --inside-x ]]; then
  shift
  # shellcheck source=../ui/x_session.sh
  source "$(dirname "$0")/../ui/x_session.sh"
  x_start_session
  "$@" &
  X_PROGRAM_PID=$!
  window=$(x_find_window "Orvanel Test Program" "start ($*)")
  x_wait_for "start: the window shown" x_viewable "$window"
  xdotool windowfocus --sync "$window" || true
  xdotool type --delay 10 --window "$window" "hello installed world"
  x_wait_for "typing: the sentence in Sentence In" \
    x_box_holds "Sentence In:" "hello installed world"
  x_click "$window" 74 72 "Best Response"
  x_wait_for "Best Response: the Response box filled" x_box_filled "Response:"
  x_click "$window" 538 32 "Exit"
  x_wait_for_program_end "Exit ($*)"
  exit 0  # it ended well: any other end has ended this script (set -e)
fi

(($# == 2)) || fail "usage: install_test.sh BUILD-DIR VERSION"
self=$(realpath "$0")
build=$(realpath "$1")
version=$2
for tool in desktop-file-validate appstreamcli man xvfb-run xdotool cpack \
  dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup"
done
missing=$(source "$(dirname "$0")/../ui/x_session.sh" && x_missing_tool)
[[ -z "$missing" ]] || fail "$missing is missing: run scripts/setup"

temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
stage=$temp/stage
mkdir -p "$temp/home" "$temp/work" "$temp/runtime"
chmod 700 "$temp/runtime"
# Nothing the programs do may reach the real home.
export HOME=$temp/home XDG_RUNTIME_DIR=$temp/runtime
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME

# --- 1. cmake --install -------------------------------------------------
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$temp/install.log" ||
  fail "cmake --install failed: $(cat "$temp/install.log")"
usr=$stage/usr
expected_files=(
  bin/orvanel
  bin/orvanel-cli
  share/applications/orvanel.desktop
  share/icons/hicolor/scalable/apps/orvanel.svg
  share/metainfo/org.orvanel.orvanel.metainfo.xml
  share/man/man1/orvanel.1.gz
  share/man/man1/orvanel-cli.1.gz
  share/orvanel/starter-lessons.tsv
)
for size in 16 22 24 32 48 64 128 256; do
  expected_files+=("share/icons/hicolor/${size}x${size}/apps/orvanel.png")
done
for file in "${expected_files[@]}"; do
  [[ -f "$usr/$file" ]] || fail "not installed: $file"
done
[[ -x "$usr/bin/orvanel" && -x "$usr/bin/orvanel-cli" ]] ||
  fail "the programs are not executable"
for size in 16 48 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/orvanel.png"
  [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
    fail "$png is no PNG"
done

desktop=$usr/share/applications/orvanel.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate found problems"
grep -qx 'Icon=orvanel' "$desktop" || fail "the menu entry names another icon"
# The entry's own Exec opens the conversation window; its action "Test
# window" the main window, which the run below drives.
entry_exec=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$desktop")
[[ "$entry_exec" == "orvanel --chat --user-data" ]] ||
  fail "the menu entry runs '$entry_exec'"
grep -qx 'Actions=test-window;' "$desktop" ||
  fail "the menu entry offers no Test window action"
exec_line=$(sed -n '/^\[Desktop Action test-window\]/,/^\[/s/^Exec=//p' \
  "$desktop")
[[ "$exec_line" == "orvanel --user-data" ]] ||
  fail "the menu entry's Test window runs '$exec_line'"

metainfo=$usr/share/metainfo/org.orvanel.orvanel.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$temp/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$temp/appstream.log")"
grep -q '<launchable type="desktop-id">orvanel.desktop</launchable>' \
  "$metainfo" || fail "the metadata does not launch orvanel.desktop"
grep -q "<release version=\"$version\"" "$metainfo" ||
  fail "the metadata does not list release $version"

for program in orvanel orvanel-cli; do
  answer=$("$usr/bin/$program" --version)
  [[ "$answer" == "$program (Orvanel) $version" ]] ||
    fail "$program --version says '$answer'"
done

# The pages render without a warning and carry what the help says.
check_page() {  # PAGE TEXT...
  local page=$1 text
  shift
  MANWIDTH=80 man -l "$page" >"$temp/page.txt" 2>"$temp/page.err" ||
    fail "man -l $page failed: $(cat "$temp/page.err")"
  [[ ! -s "$temp/page.err" ]] ||
    fail "man -l $page warns: $(cat "$temp/page.err")"
  for text in "$@"; do
    grep -qF -- "$text" "$temp/page.txt" || fail "$page lacks '$text'"
  done
}
check_page "$usr/share/man/man1/orvanel.1.gz" \
  "orvanel - a small learning chat program" "--user-data" "--dir DIR" \
  "--version"
check_page "$usr/share/man/man1/orvanel-cli.1.gz" \
  "orvanel-cli - the brain of Orvanel from a terminal" "COMMANDS" \
  ":wild" ":think" ":stop" ":help" ":quit" "b bad, p poor" "--fix"

# The installed window, with --dir and as the menu starts it; it runs in
# an empty working directory, which must stay empty.
run_window() {  # PROGRAM-AND-ARGUMENTS...
  (cd "$temp/work" &&
    xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- \
      "$self" --inside-x \
      "$@") >"$temp/window.log" 2>&1 ||
    fail "the window failed: $(cat "$temp/window.log")"
}
# Lists the data files found under the temporary folder, outside the
# installed tree.
data_files() {
  find "$temp" -path "$stage" -prune -o -path "$temp/extract" -prune -o \
    -name 'orvanel.*' -type f -printf '%P\n' | sort
}
expect_files_in() {  # FOLDER (relative to the temporary folder)
  local expected found
  expected=$(printf '%s\n' "$1/orvanel.ars" "$1/orvanel.dic" \
    "$1/orvanel.hst")
  found=$(data_files)
  [[ "$found" == "$expected" ]] ||
    fail "expected the data files in $1 only, found: $found"
  [[ $(stat -c %s "$temp/$1/orvanel.dic") -eq 105002 ]] ||
    fail "$1/orvanel.dic is not a whole dictionary"
  grep -q -a installed "$temp/$1/orvanel.dic" ||
    fail "$1/orvanel.dic lacks the typed word"
}

mkdir "$temp/chosen"
run_window "$usr/bin/orvanel" --dir "$temp/chosen"
expect_files_in chosen
rm -r "$temp/chosen"

export XDG_DATA_HOME=$temp/home/data
# shellcheck disable=SC2086  # the Exec line is split as the menu splits it
PATH=$usr/bin:$PATH run_window $exec_line
expect_files_in home/data/orvanel
[[ $(stat -c %a "$temp/home/data/orvanel") == 700 ]] ||
  fail "the per-user data folder is not private"
rm -r "$temp/home/data"
unset XDG_DATA_HOME
[[ -z $(ls -A "$temp/work") ]] || fail "the working directory got files"

# --- 2. The Debian package ---------------------------------------------
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$temp/package" \
  >"$temp/cpack.log" 2>&1 || fail "cpack failed: $(cat "$temp/cpack.log")"
arch=$(dpkg --print-architecture)
deb=$temp/package/orvanel_${version}_${arch}.deb
[[ -f "$deb" ]] || fail "no $(basename "$deb"): $(ls "$temp/package")"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == orvanel ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == "$arch" ]] ||
  fail "Architecture: $(field Architecture)"
[[ $(field Maintainer) == *"Orvanel project"* ]] ||
  fail "Maintainer: $(field Maintainer)"
[[ $(field Section) == education ]] || fail "Section: $(field Section)"
depends=$(field Depends)
for needed in libc6 libqt6widgets6 libreadline8 qt6-qpa-plugins; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
description=$(field Description)
[[ "$description" == "small learning chat program"$'\n'* ]] ||
  fail "Description: $description"

# The package carries exactly what cmake --install installs.
packed=$(dpkg-deb --contents "$deb" | awk '$1 ~ /^-/ {print $6}' |
  sed 's|^\./||' | sort)
installed=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
[[ "$packed" == "$installed" ]] ||
  fail "the package's files differ from the installed ones:
$(diff <(echo "$packed") <(echo "$installed") || true)"

dpkg-deb --extract "$deb" "$temp/extract"
extracted=$temp/extract/usr
for program in orvanel orvanel-cli; do
  answer=$("$extracted/bin/$program" --version)
  [[ "$answer" == "$program (Orvanel) $version" ]] ||
    fail "the packed $program --version says '$answer'"
done
mkdir "$temp/lessons"
cli=("$extracted/bin/orvanel-cli" --dir "$temp/lessons")
"${cli[@]}" import "$extracted/share/orvanel/starter-lessons.tsv" \
  >/dev/null || fail "the packed orvanel-cli cannot import the lessons"
"${cli[@]}" think --quiet >/dev/null || fail "the packed think failed"
answer=$("${cli[@]}" ask hello) || fail "the packed ask failed"
[[ -n "$answer" ]] || fail "the packed ask gave no answer"
"${cli[@]}" check >/dev/null || fail "check finds the lessons' files unclean"

echo "install: ok"
