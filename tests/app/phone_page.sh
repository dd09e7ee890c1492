#!/usr/bin/env bash
# The phone page of the built Molvane in headless Chromium (puppeteer-core,
# installed by scripts/install-deps.sh): the page loads with the state and the
# tracks, REC starts a take whose files grow, a tap on STOP does not end it,
# a track is disarmed and armed, a marker dropped, and STOP held for a second
# ends it; the take is then checked sample for sample, its marker in the
# sheet. When the recorder quits, the page says it lost the connection.
#   phone_page.sh BUILD_DIR [SCREENSHOT_DIR]
set -euo pipefail
. "$(dirname "$0")/session.sh"
export NODE_PATH=${MOLVANE_NODE_MODULES:-$HOME/.cache/molvane/node/node_modules}

open_recorder
node "$(dirname "$0")/phone_page.cjs" http://127.0.0.1:8081/ "$folder" "$shots" "$app_pid"
wait "$app_pid" # quit by SIGTERM, the take written out
app_pid=
check_take "$folder"
grep -q '^1,"Marker 1",' "$folder"/*_markers.csv
echo "the take from the phone page: exact, with its marker"
