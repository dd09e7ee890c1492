#!/usr/bin/env bash
# A long take at full load from a JACK dummy server: 128 tracks at 192 kHz for
# 2 minutes (or SECONDS), every file checked sample by sample, CPU use and
# resident memory reported. With MIRROR, the take goes there too and begins
# with PRE seconds of pre-record; the mirror's files are checked as well.
#   scripts/soak.sh [SECONDS] [FOLDER] [MIRROR PRE]
# The files (about 74 MB per second of take, each folder) are deleted afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
folder=${2:-$(mktemp -d /var/tmp/molvane-soak.XXXXXX)}
mirror=(${3:+"$3" "${4:-0}"})

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target molvane_soak_recorder molvane_jack_feeder

server=molvane-soak
trap 'tests/jack/jack-server.sh stop $server; rm -rf "$folder" ${3:+"$3"}' EXIT
tests/jack/jack-server.sh start $server 192000 1024 128
JACK_DEFAULT_SERVER=$server build/tests/molvane_soak_recorder \
  build/tests/molvane_jack_feeder "$seconds" 128 "$folder" "${mirror[@]}"
