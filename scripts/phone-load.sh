#!/usr/bin/env bash
# What the phone page costs the recorder: the built Molvane records 128 tracks
# at 48 kHz from a JACK dummy server (under a private Xvfb), first with no page
# open, then with PAGES (8) pages open in headless Chromium, each SECONDS (15)
# long. Prints the process's CPU and the page server thread's, both from
# /proc, and the take's drops and write errors from the page's own status.
#   scripts/phone-load.sh [BUILD_DIR] [PAGES] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
pages=${2:-8}
seconds=${3:-15}
bash "$here/scripts/install-deps.sh"
MOLVANE_XVFB_SCREEN=1280x1024x24 "$here/tests/screen/xvfb.sh" start :96
"$here/tests/jack/jack-server.sh" start molvane-load 48000 512 128
export DISPLAY=:96 JACK_DEFAULT_SERVER=molvane-load MOLVANE_TRACKS=128
export NODE_PATH=${MOLVANE_NODE_MODULES:-$HOME/.cache/molvane/node/node_modules}
set -- "$build" "$(mktemp -d)"
. "$here/tests/app/session.sh"
trap 'cleanup; "$here/tests/jack/jack-server.sh" stop molvane-load; "$here/tests/screen/xvfb.sh" stop :96' EXIT

ticks() { awk '{ print $14 + $15 }' "$1"; }
page_thread() { grep -l '^PhonePage$' /proc/"$app_pid"/task/*/comm | head -1 | sed 's/comm$/stat/'; }
measure() { # LABEL: CPU of the process and of the page server thread over $seconds
  local hz p0 t0 p1 t1
  hz=$(getconf CLK_TCK)
  p0=$(ticks /proc/"$app_pid"/stat); t0=$(ticks "$(page_thread)")
  sleep "$seconds"
  p1=$(ticks /proc/"$app_pid"/stat); t1=$(ticks "$(page_thread)")
  awk -v l="$1" -v p=$((p1 - p0)) -v t=$((t1 - t0)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%-24s process %5.1f%% of a core, page server thread %4.2f%%\n", l, 100 * p / hz / s, 100 * t / hz / s }'
}

open_recorder
curl -s --max-time 5 http://127.0.0.1:8080/_/1013 >/dev/null
sleep 2
measure "128 tracks, no page:"
node "$here/tests/app/phone_load.cjs" http://127.0.0.1:8081/ "$pages" "$((seconds + 2))" >"$home/pages.log" &
browser=$!
until grep -q ready "$home/pages.log"; do
  kill -0 "$browser" || { cat "$home/pages.log"; exit 1; }
  sleep 0.2
done
measure "128 tracks, $pages pages:"
wait "$browser"
grep -v ready "$home/pages.log"
curl -s --max-time 5 http://127.0.0.1:8081/api/status | python3 -c '
import json, sys
s = json.load(sys.stdin)
print("take %s at %s: drops %d, write errors %d, %d tracks" % (s["transport"]["take"], s["transport"]["time"], s["safety"]["drops"], s["safety"]["errors"], len(s["tracks"])))
sys.exit(1 if s["safety"]["drops"] or s["safety"]["errors"] else 0)'
curl -s --max-time 5 http://127.0.0.1:8080/_/1016 >/dev/null
