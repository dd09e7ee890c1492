#!/usr/bin/env bash
# A long take at full load from a JACK dummy server: 128 tracks at 192 kHz for
# 2 minutes (or SECONDS), every file checked sample by sample, CPU use reported.
#   scripts/soak.sh [SECONDS] [FOLDER]
# The files (about 74 MB per second of take) are deleted afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
folder=${2:-$(mktemp -d /var/tmp/molvane-soak.XXXXXX)}

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target molvane_soak_recorder molvane_jack_feeder

server=molvane-soak
trap 'tests/jack/jack-server.sh stop $server; rm -rf "$folder"' EXIT
tests/jack/jack-server.sh start $server 192000 1024 128
JACK_DEFAULT_SERVER=$server build/tests/molvane_soak_recorder \
  build/tests/molvane_jack_feeder "$seconds" 128 "$folder"
