#!/usr/bin/env bash
# Remote control of the built Molvane as a user's controllers drive it: a take
# started and stopped over HTTP with curl, then one over OSC with liblo's
# oscsend, each checked against the signal our feeder plays.
#   remote_take.sh BUILD_DIR [SCREENSHOT_DIR]
set -euo pipefail
. "$(dirname "$0")/session.sh"
open_recorder

transport_state() { http TRANSPORT | cut -f2; }
check_and_file_away() {
  check_take "$folder"
  ls -l "$folder"
  mkdir -p "$home/$1" && mv "$folder"/*.wav "$home/$1/"
}

http TRACK
[ "$(transport_state)" = 0 ]

http 1013 >/dev/null
wait_state 5
sleep 3
http TRANSPORT
screenshot "$shots/app-remote-recording.png"
http 1016 >/dev/null
wait_state 0
check_and_file_away http-take

oscsend 127.0.0.1 8000 /record
wait_state 5
sleep 3
oscsend 127.0.0.1 8000 /record i 1   # the toggle stops it
wait_state 0
check_and_file_away osc-take
