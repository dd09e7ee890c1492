#!/usr/bin/env bash
# Screenshots of the recorder screen recording eight tracks from a JACK dummy
# server, under a private X server:  screenshots.sh BUILD_DIR OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
out=$2
mkdir -p "$out"
takes=$(mktemp -d)
trap '"$here/../jack/jack-server.sh" stop molvane-shot; "$here/xvfb.sh" stop :98; rm -rf "$takes"' EXIT

"$here/xvfb.sh" start :98
"$here/../jack/jack-server.sh" start molvane-shot
export DISPLAY=:98 JACK_DEFAULT_SERVER=molvane-shot

"$build/tests/molvane_screen_demo" "$build/tests/molvane_jack_feeder" "$takes" | while read -r view; do
  import -window root -crop 960x760+0+0 "$out/recorder-$view.png"
  echo "saved $out/recorder-$view.png"
done
ls "$takes"
