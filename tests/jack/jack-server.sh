#!/usr/bin/env bash
# Starts or stops a private JACK dummy server for the tests.
#   jack-server.sh start NAME [RATE] [PERIOD] [CAPTURE]  |  jack-server.sh stop NAME
# The name comes from a small fixed set: JACK keeps 8 server slots per machine,
# a killed server leaks its slot, and only a server of the same name frees it.
set -u
action=$1
name=$2
pidfile=${TMPDIR:-/tmp}/molvane-jackd-$name.pid
logfile=${TMPDIR:-/tmp}/molvane-jackd-$name.log

. "$(dirname "$0")/../support/pidfile.sh"

case "$action" in
  start)
    stop_server "$pidfile"
    rate=${3:-48000}; period=${4:-512}; capture=${5:-32}
    JACK_NO_AUDIO_RESERVATION=1 setsid jackd -n "$name" -S --no-realtime -d dummy \
      -r "$rate" -p "$period" -C "$capture" -P 0 >"$logfile" 2>&1 </dev/null &
    echo $! >"$pidfile"
    if JACK_DEFAULT_SERVER=$name timeout 10 jack_wait -w >/dev/null 2>&1; then
      exit 0
    fi
    echo "jackd '$name' did not start:" >&2
    cat "$logfile" >&2
    stop_server "$pidfile"
    exit 1
    ;;
  stop)
    stop_server "$pidfile"
    ;;
  *)
    echo "usage: $0 start|stop NAME" >&2
    exit 2
    ;;
esac
