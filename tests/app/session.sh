# Sourced by the end-to-end scripts: the built Molvane on the X server and JACK
# server of the test fixtures (DISPLAY, JACK_DEFAULT_SERVER) with a fresh HOME,
# and our feeder playing the test signal into its inputs.
# The caller's arguments: BUILD_DIR [SCREENSHOT_DIR].
#   open_recorder   leaves the recorder screen of "NewProject" shown; sets
#   window, folder; cleans up on exit. With MOLVANE_TRACKS=128 the project
#   has 128 tracks (and the feeder 128 channels), else 8.
[ -z "${TRACE:-}" ] || set -x
build=$1
shots=${2:-$build/tests/renders}
mkdir -p "$shots"
home=$(mktemp -d)
app_pid=
feeder_pid=
cleanup() {
  local status=$?
  [ "$status" = 0 ] || { echo "failed ($status); the application's output:"; tail -n 60 "$home/app.log" 2>/dev/null; }
  [ -n "$feeder_pid" ] && kill "$feeder_pid" 2>/dev/null || true
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  mountpoint -q "$home/Desktop" && umount "$home/Desktop"
  [ -n "${KEEP_HOME:-}" ] || rm -rf "$home"
}
trap cleanup EXIT
folder="$home/Desktop/Molvane Sessions"

# The newest visible window of that title. JUCE replaces a window's first X
# window when it switches to the native title bar, so an ID found too early
# can go stale; `import` given a stale ID would wait for a click, hence the
# timeout on every screenshot. A window destroyed while xdotool walks the tree
# ends xdotool with BadWindow, so a failed search is simply repeated.
find_window() {
  local id deadline=$((SECONDS + 20))
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  echo "no window named $1" >&2
  return 1
}
screenshot() { timeout 10 import -window "$window" "$1"; }

# REC/STOP and MARK, one above the other right of the state block, in the
# recorder's window at its first size (960x720).
rec_at="359 68"
mark_at="359 115"

# The web remote on port 8080: a command's answer, and waiting for the
# transport's state (0 stopped, 5 recording).
http() { curl -s --max-time 5 "http://127.0.0.1:8080/_/$1"; }
wait_state() {
  for _ in $(seq 50); do [ "$(http TRANSPORT | cut -f2)" = "$1" ] && return 0; sleep 0.1; done
  echo "transport never reached state $1"; return 1
}

# The take in FOLDER checked against the signal; a STOP leaves the disk a
# moment to write the last of it, so a failing check is repeated for a while.
check_take() {
  local result deadline=$((SECONDS + 10))
  until result=$("$build/tests/molvane_check_take" "$1" 8); do
    [ "$SECONDS" -lt "$deadline" ] || { echo "$result"; return 1; }
    sleep 0.2
  done
  echo "$result"
}

# Can be run again after the application quit (a restart): the feeder follows.
open_recorder() {
  [ -n "$feeder_pid" ] && { kill "$feeder_pid" 2>/dev/null; wait "$feeder_pid" 2>/dev/null || true; }
  HOME=$home "$build/src/app/Molvane" >"$home/app.log" 2>&1 &
  app_pid=$!

  find_window "^Molvane - Project Editor$" >/dev/null
  sleep 1.5
  window=$(find_window "^Molvane - Project Editor$")
  echo "editor window $window"
  screenshot "$shots/app-editor.png"

  # The feeder plays into the application's JACK inputs once they exist.
  local tracks=${MOLVANE_TRACKS:-8}
  coproc FEEDER { "$build/tests/molvane_jack_feeder" "$tracks" Molvane:in_; }
  feeder_pid=$FEEDER_PID
  read -r -t 20 ready <&"${FEEDER[0]}"
  [ "$ready" = ready ] || { echo "feeder not ready"; exit 1; }

  # + 128 (the editor's tool row) fills the eight default tracks up to 128.
  if [ "$tracks" = 128 ]; then
    xdotool mousemove --window "$window" 282 61 click 1
    sleep 1
  fi

  # Focus the project name, then Ctrl-R: the editor hands the project over.
  xdotool mousemove --window "$window" 150 25 click 1
  sleep 0.3
  xdotool windowfocus --sync "$window" || true
  xdotool key ctrl+r
  find_window "^Molvane - NewProject$" >/dev/null
  echo "recorder shown"
  sleep 1
}
