#!/usr/bin/env bash
# Starts or stops a private X server for the tests that open windows.
#   xvfb.sh start DISPLAY  |  xvfb.sh stop DISPLAY      (DISPLAY like :97)
# MOLVANE_XVFB_SCREEN sets the screen (1280x1024x24 by default).
set -u
action=$1
display=$2
pidfile=${TMPDIR:-/tmp}/molvane-xvfb-${display#:}.pid

. "$(dirname "$0")/../support/pidfile.sh"

case "$action" in
  start)
    stop_server "$pidfile"
    setsid Xvfb "$display" -screen 0 "${MOLVANE_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset >"${TMPDIR:-/tmp}/molvane-xvfb-${display#:}.log" 2>&1 </dev/null &
    echo $! >"$pidfile"
    for _ in $(seq 50); do
      if DISPLAY=$display xdpyinfo >/dev/null 2>&1; then
        # With no window manager these atoms do not exist yet, and JUCE would set
        # window properties named by atom 0: intern them up front (-noreset keeps
        # them after xprop disconnects).
        for atom in _NET_WM_PID WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE \
                    _NET_WM_PING _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_DIALOG \
                    _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_STATE_FULLSCREEN _NET_FRAME_EXTENTS \
                    _NET_WORKAREA _MOTIF_WM_HINTS _NET_WM_ALLOWED_ACTIONS; do
          DISPLAY=$display xprop -root -f "MOLVANE_TEST_$atom" 32a -set "MOLVANE_TEST_$atom" "$atom" >/dev/null 2>&1
        done
        exit 0
      fi
      sleep 0.1
    done
    echo "Xvfb $display did not start" >&2
    cat "${TMPDIR:-/tmp}/molvane-xvfb-${display#:}.log" >&2
    stop_server "$pidfile"
    exit 1
    ;;
  stop)
    stop_server "$pidfile"
    ;;
esac
