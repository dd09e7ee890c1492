# Sourced by the test fixtures' server scripts.
# stop_server PIDFILE: SIGTERM the process named in PIDFILE, wait up to 10 s for
# it to end (a server stopped by force can leave shared state behind), then
# SIGKILL what is left and remove the file.
stop_server() {
  local pidfile=$1 pid
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
  fi
  rm -f "$pidfile"
}
