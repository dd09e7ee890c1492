#!/usr/bin/env bash
# A tired engineer at the built Molvane, with the desktop on a 1 GB volume (so
# every REC of 8 tracks warns that less than 8 hours fit): a double click on
# REC, Return and Space, and a click on the window's close button answered
# with Escape all leave the one take running; STOP still works under the
# warning. Then an output folder chosen in the folder window outlives
# "< EDIT" and a restart.   tired_hands.sh BUILD_DIR [SCREENSHOT_DIR]
set -euo pipefail
. "$(dirname "$0")/session.sh"

if [ "$(id -u)" = 0 ]; then
  mkdir -p "$home/Desktop"
  mount -t tmpfs -o size=1g molvane-small "$home/Desktop"
fi

recording() { [ "$(http TRANSPORT | cut -f2)" = 5 ]; }
expect_recording() { recording || { echo "the take ended: $1"; exit 1; }; }
expect_stopped() { ! recording || { echo "still recording: $1"; exit 1; }; }
rec_button() { xdotool mousemove --window "$window" $rec_at click "$@" 1; }

open_recorder

rec_button --repeat 2 --delay 150
sleep 1
expect_recording "after a double click on REC"

xdotool windowfocus --sync "$window" || true
xdotool key Return
sleep 0.3
xdotool key space
sleep 0.5
expect_recording "after Return and Space"

"$build/tests/molvane_close_window" "$window"
question=$(find_window "^Stop the recording and quit Molvane\?$")
sleep 0.5
window_before=$window
window=$question screenshot "$shots/app-stop-question.png"
xdotool windowfocus --sync "$question" || true
xdotool key Escape
sleep 0.5
expect_recording "after the close button, answered with Escape"
kill -0 "$app_pid"
window=$window_before
screenshot "$shots/app-tired-recording.png"

rec_button
sleep 0.5
expect_stopped "STOP under the 8-hour warning"
check_take "$folder"
[ "$(ls "$folder"/*.log | wc -l)" = 1 ] || { echo "more than one take:"; ls "$folder"; exit 1; }

# The folder window: a path typed into its name box (at the browser's foot,
# over the message line and the buttons), Return, CHOOSE (left of CANCEL, both
# 90 wide with 8 between, 8 from the edge).
gig="$home/Desktop/Gig 12"
mkdir -p "$gig"
xdotool mousemove --window "$window" 403 22 click 1
chooser=$(find_window "^Select output directory$")
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$chooser")"
xdotool mousemove --window "$chooser" $((WIDTH / 2)) $((HEIGHT - 98)) click 1
xdotool type --delay 20 "$gig"
xdotool key Return
sleep 0.3
window=$chooser screenshot "$shots/app-folder-window.png"
xdotool mousemove --window "$chooser" $((WIDTH - 151)) $((HEIGHT - 22)) click 1
sleep 0.5

take_into_gig() {
  rec_button
  sleep 1.5
  rec_button
  sleep 0.5
  check_take "$gig"
  mkdir -p "$home/done" && mv "$gig"/* "$home/done/"
}

# "< EDIT", then back with Ctrl-R: the take goes to the chosen folder.
xdotool mousemove --window "$window" 267 22 click 1
editor=$(find_window "^Molvane - Project Editor$")
xdotool mousemove --window "$editor" 150 25 click 1
xdotool windowfocus --sync "$editor" || true
xdotool key ctrl+r
window=$(find_window "^Molvane - NewProject$")
sleep 1
take_into_gig

# A restart: the same folder again.
kill -TERM "$app_pid"
wait "$app_pid"
app_pid=
open_recorder
screenshot "$shots/app-after-restart.png"
take_into_gig
echo "one take through a double click, keys and the close button; the folder outlived the editor and a restart"
