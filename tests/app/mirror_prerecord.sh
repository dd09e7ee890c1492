#!/usr/bin/env bash
# The safety nets of the built Molvane as a user meets them: a mirror folder
# and 5 s of pre-record chosen in an earlier run (the settings file), and a take
# the last run left open in the mirror folder. The screen says it mended that
# take; a take started by HTTP after the feeder has played for a while begins
# 5 s before REC, and both folders hold the same files, exact against the
# signal.   mirror_prerecord.sh BUILD_DIR [SCREENSHOT_DIR]
set -euo pipefail
. "$(dirname "$0")/session.sh"


mirror="$home/Mirror"
mkdir -p "$mirror" "$home/.config/Molvane"
cat >"$home/.config/Molvane/Molvane.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="mirrorFolder" val="$mirror"/>
  <VALUE name="preRecordSeconds" val="5"/>
</PROPERTIES>
XML

# A take left open by Molvane (its bext says so): its header counts 1000
# samples of the 24000 its data holds.
python3 - "$mirror/Old_20261212_200000_Kick.wav" <<'PY'
import struct, sys
data = bytes(3 * 24000)
bext = bytearray(602)
bext[256:263] = b"Molvane"
head = b"RIFF" + struct.pack("<I", 4 + 8 + 602 + 24 + 8 + 3000) + b"WAVE"
head += b"bext" + struct.pack("<I", 602) + bytes(bext)
head += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, 48000, 144000, 3, 24)
head += b"data" + struct.pack("<I", 3000)
open(sys.argv[1], "wb").write(head + data)
PY
echo "Molvane take Old_20261212_200000" >"$mirror/Old_20261212_200000.log"
touch -d "1 hour ago" "$mirror"/Old_*

open_recorder
for _ in $(seq 50); do grep -q "recovered:" "$mirror/Old_20261212_200000.log" && break; sleep 0.1; done
grep "recovered: the take was not closed; 1 files brought up" "$mirror/Old_20261212_200000.log"
[ "$(soxi -s "$mirror/Old_20261212_200000_Kick.wav")" = 24000 ] || { echo "the open take was not mended"; exit 1; }
screenshot "$shots/app-recovered.png"

# The pre-record holds only what the feeder played: REC once it is full.
sleep 6
http 1013 >/dev/null
wait_state 5
sleep 3
screenshot "$shots/app-mirror-recording.png"
http 1016 >/dev/null
wait_state 0

check_take "$folder"
result=$(check_take "$mirror")
echo "$result"
samples=$(echo "$result" | sed -n 's/.* files of \([0-9]*\) samples.*/\1/p')
[ "$samples" -ge $((8 * 48000)) ] || { echo "the take holds $samples samples: no pre-record"; exit 1; }

# Once the log has its last lines: the same files, byte for byte, in both
# folders (the mended take aside).
for _ in $(seq 100); do grep -q "mirror written" "$folder"/*.log && break; sleep 0.1; done
grep "mirror written: .* 0 write errors, 0 samples dropped" "$folder"/*.log
for f in "$folder"/*; do cmp "$f" "$mirror/${f##*/}"; done
[ "$(ls "$folder" | wc -l)" = "$(ls "$mirror" | grep -vc '^Old_')" ]
ls -l "$folder" "$mirror"
