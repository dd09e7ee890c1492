#!/usr/bin/env bash
# A whole session as a user runs it: Ctrl-R in the editor, REC, a few seconds,
# STOP, then the files on the desktop are checked against the signal our
# feeder plays.   gui_take.sh BUILD_DIR [SCREENSHOT_DIR]
set -euo pipefail
. "$(dirname "$0")/session.sh"
open_recorder

# REC sits at (6, 46, 80 x 32) on the recorder screen.
xdotool mousemove --window "$window" $rec_at click 1
sleep 3
screenshot "$shots/app-recording.png"
xdotool mousemove --window "$window" $rec_at click 1

check_take "$folder"
ls -l "$folder"
