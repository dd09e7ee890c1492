#!/usr/bin/env bash
# Markers in one take of the built Molvane from all four places an engineer
# drops them: the M key, the MARK button, OSC "/marker" with a name (not ASCII)
# from liblo's oscsend, and the web-remote command 40157 from curl. Every file
# of the take carries them as cue points (read by libsndfile and by our own
# RIFF reader, in agreement with the take's markers sheet), its iXML parses,
# and ffprobe, sox and mediainfo still read the audio.   markers.sh BUILD_DIR [SCREENSHOT_DIR]
set -euo pipefail
. "$(dirname "$0")/session.sh"

markers_in_log() { grep -c '  marker [0-9]' "$folder"/*.log || true; }
expect_markers() {
  for _ in $(seq 30); do [ "$(markers_in_log)" = "$1" ] && return 0; sleep 0.1; done
  echo "expected $1 markers after $2, the log has $(markers_in_log)"; exit 1
}
chorus='Chœur – 2'

open_recorder
http 1013 >/dev/null
wait_state 5
sleep 1

xdotool windowfocus --sync "$window" || true
xdotool key m
expect_markers 1 "the M key"
sleep 0.5
xdotool mousemove --window "$window" $mark_at click 1 # MARK, under REC
expect_markers 2 "MARK"
sleep 0.5
oscsend 127.0.0.1 8000 /marker s "$chorus"
expect_markers 3 "OSC /marker"
sleep 0.5
[ -z "$(http 40157)" ] || { echo "40157 answered something"; exit 1; }
expect_markers 4 "HTTP 40157"
sleep 0.5
screenshot "$shots/app-markers.png"
http 1016 >/dev/null
wait_state 0
samples=$(check_take "$folder" | tee /dev/stderr | sed -n 's/.* files of \([0-9]*\) samples.*/\1/p')

# The sheet: a heading and the four markers, in order, named as dropped.
sheet=$(ls "$folder"/*_markers.csv)
cat "$sheet"
expected=$(tail -n +2 "$sheet" | sed -E 's/^([0-9]+),"(.*)",([0-9]+),.*/\1 \3 \2/')
[ "$(echo "$expected" | cut -d' ' -f3-)" = "$(printf 'Marker 1\nMarker 2\n%s\nMarker 4' "$chorus")" ] || { echo "names: $expected"; exit 1; }
sort -n -k2 -c <<<"$expected"

for f in "$folder"/*.wav; do
  ours=$("$build/tests/molvane_wav_chunks" cues "$f")
  theirs=$(sndfile-info "$f" | sed -n 's/.*Cue ID : *\([0-9]*\) *Pos : *\([0-9]*\).*/\1 \2/p' | while read -r id pos; do
    echo "$id $pos $(sndfile-info "$f" | sed -n "s/.*labl : $id : //p")"
  done)
  [ "$ours" = "$expected" ] || { printf 'our reader, %s:\n%s\nexpected:\n%s\n' "$f" "$ours" "$expected"; exit 1; }
  [ "$theirs" = "$expected" ] || { printf 'libsndfile, %s:\n%s\n' "$f" "$theirs"; exit 1; }
  [ "$(ffprobe -v error -show_entries stream=duration_ts -of csv=p=0 "$f")" = "$samples" ]
  [ "$(soxi -s "$f")" = "$samples" ]
  [ "$(mediainfo --Inform='Audio;%SamplingCount%' "$f")" = "$samples" ]
  track=$(basename "$f" .wav | sed 's/.*_Track_//')
  "$build/tests/molvane_wav_chunks" ixml "$f" | python3 -c '
import sys, xml.etree.ElementTree as ET
root = ET.fromstring(sys.stdin.buffer.read())
want = {"PROJECT": "NewProject", "SPEED/TIMECODE_RATE": "25/1", "SPEED/FILE_SAMPLE_RATE": "48000",
        "SPEED/AUDIO_BIT_DEPTH": "24", "TRACK_LIST/TRACK/NAME": "Track " + sys.argv[1],
        "TRACK_LIST/TRACK/CHANNEL_INDEX": str(int(sys.argv[1])), "USER": "INPUT_CHANNEL=" + str(int(sys.argv[1]))}
got = {path: root.findtext(path) for path in want}
assert root.tag == "BWFXML" and got == want and len(root.findtext("FILE_UID")) == 32, got
' "$track"
done
echo "4 markers in each of $(ls "$folder"/*.wav | wc -l) files, as cue points that libsndfile and our reader agree on"
