#!/usr/bin/env bash
# Runs a command as a client of a private, headless PipeWire (its own runtime
# folder, no session bus, no hardware: the graph runs on PipeWire's dummy
# driver) through PipeWire's JACK library, then stops PipeWire.
#   pipewire-run.sh COMMAND [ARGS...]
set -u
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime
pidfile=$runtime/pipewire.pid
. "$(dirname "$0")/../support/pidfile.sh"
trap 'stop_server "$pidfile"; rm -rf "$runtime"' EXIT

setsid pipewire >"$runtime/pipewire.log" 2>&1 </dev/null &
echo $! >"$pidfile"

for _ in $(seq 50); do
  pw-jack jack_lsp >/dev/null 2>&1 && break
  sleep 0.1
done
pw-jack jack_lsp >/dev/null 2>&1 || { echo "PipeWire did not start:" >&2; cat "$runtime/pipewire.log" >&2; exit 1; }

# Under LeakSanitizer, what PipeWire's JACK library itself leaks is not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/pipewire-lsan.supp"
pw-jack "$@"
