#!/usr/bin/env bash
# The fixture of the tests that open windows and record: a private X server and
# a private JACK dummy server.   desktop.sh start|stop DISPLAY JACK_SERVER_NAME
set -u
here=$(cd "$(dirname "$0")" && pwd)
case "$1" in
  start) "$here/xvfb.sh" start "$2" && "$here/../jack/jack-server.sh" start "$3" ;;
  stop) "$here/../jack/jack-server.sh" stop "$3"; "$here/xvfb.sh" stop "$2" ;;
esac
