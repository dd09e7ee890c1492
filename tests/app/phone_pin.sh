#!/usr/bin/env bash
# The phone page's PIN tries in headless Chromium against a stand-in for the
# recorder (phone_pin.cjs); needs no display, no JACK and no recorder.
set -euo pipefail
export NODE_PATH=${MOLVANE_NODE_MODULES:-$HOME/.cache/molvane/node/node_modules}
here=$(cd "$(dirname "$0")" && pwd)
exec node "$here/phone_pin.cjs" "$here/../../src/remote/phone/page.html"
