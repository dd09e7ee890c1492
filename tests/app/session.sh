# Sourced by the end-to-end scripts: the built Molvane on the X server and JACK
# server of the test fixtures (DISPLAY, JACK_DEFAULT_SERVER) with a fresh HOME,
# and our feeder playing the test signal into its inputs.
#   open_recorder BUILD_DIR SHOTS_DIR   leaves the recorder screen of
#   "NewProject" shown; sets window, folder; cleans up on exit.
home=$(mktemp -d)
app_pid=
feeder_pid=
cleanup() {
  [ -n "$feeder_pid" ] && kill "$feeder_pid" 2>/dev/null || true
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
folder="$home/Desktop/Molvane Sessions"

open_recorder() {
  local build=$1 shots=$2
  HOME=$home "$build/src/app/Molvane" >"$home/app.log" 2>&1 &
  app_pid=$!

  window=$(timeout 20 xdotool search --sync --name "^Molvane - Project Editor$" | head -1)
  echo "editor window $window"
  sleep 1
  import -window "$window" "$shots/app-editor.png"

  # The feeder plays into the application's JACK inputs once they exist.
  coproc FEEDER { "$build/tests/molvane_jack_feeder" 8 JUCEJack:in_; }
  feeder_pid=$FEEDER_PID
  read -r -t 20 ready <&"${FEEDER[0]}"
  [ "$ready" = ready ] || { echo "feeder not ready"; exit 1; }

  # Focus the project name, then Ctrl-R: the editor hands the project over.
  xdotool mousemove --window "$window" 150 25 click 1
  sleep 0.3
  xdotool windowfocus --sync "$window" || true
  xdotool key ctrl+r
  timeout 10 xdotool search --sync --name "^Molvane - NewProject$" >/dev/null
  echo "recorder shown"
  sleep 1
}
