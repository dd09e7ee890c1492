#!/usr/bin/env bash
# The recording path beside jack_capture: the built Molvane (under a private
# Xvfb) and jack_capture record the same 128 JACK ports of the feeder at
# 48 kHz, 24-bit, at the same time, for SECONDS (30). Prints the CPU of
# Molvane's recording threads (its JACK process thread and its disk thread),
# of its whole process and of jack_capture's whole process, all from /proc
# over the same stretch, and the ratios.
#   scripts/capture-load.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
seconds=${2:-30}
bash "$here/scripts/install-deps.sh"
"$here/tests/screen/xvfb.sh" start :96
"$here/tests/jack/jack-server.sh" start molvane-load 48000 512 128
export DISPLAY=:96 JACK_DEFAULT_SERVER=molvane-load MOLVANE_TRACKS=128
set -- "$build" "$(mktemp -d)"
. "$here/tests/app/session.sh"
capture_pid=
trap 'if [ -n "$capture_pid" ]; then kill "$capture_pid" 2>/dev/null || true; fi; cleanup; "$here/tests/jack/jack-server.sh" stop molvane-load; "$here/tests/screen/xvfb.sh" stop :96' EXIT

ticks() { cat "$@" 2>/dev/null | awk '{ sum += $14 + $15 } END { print sum + 0 }'; }
# The JACK process thread is the one libjack names after the client's process
# thread; the disk thread is named by us.
thread_stats() {
  local task
  for task in /proc/"$app_pid"/task/*; do
    case "$(cat "$task/comm")" in
      DiskWriter) echo "$task/stat" ;;
    esac
  done
  echo "$jack_thread/stat"
}

open_recorder
feeder=$(JACK_DEFAULT_SERVER=molvane-load jack_lsp | grep -m1 -o '^molvane_feeder_[0-9]*')
# The process thread: of the application's threads, the one that runs most
# while the feeder plays (the message thread excepted).
jack_thread=$(for task in /proc/"$app_pid"/task/*; do
  [ "${task##*/}" = "$app_pid" ] && continue
  echo "$(ticks "$task/stat") $task"
done | sort -n | tail -1 | cut -d' ' -f2)

http 1013 >/dev/null # REC
wait_state 5
(cd "$home" && exec jack_capture --daemon -b 24 -c 128 -p "$feeder:out_*" -d $((seconds + 5)) capture.wav) &
capture_pid=$!
sleep 3

hz=$(getconf CLK_TCK)
per_thread() { for task in /proc/"$app_pid"/task/*; do echo "${task##*/} $(ticks "$task/stat") $(cat "$task/comm")"; done; }
before=$(per_thread)
r0=$(ticks $(thread_stats)); p0=$(ticks /proc/"$app_pid"/stat); c0=$(ticks /proc/"$capture_pid"/stat)
sleep "$seconds"
r1=$(ticks $(thread_stats)); p1=$(ticks /proc/"$app_pid"/stat); c1=$(ticks /proc/"$capture_pid"/stat)
after=$(per_thread)
echo "Molvane's threads above 0.2 % of a core (the process thread: ${jack_thread##*/}):"
join <(sort <<<"$before") <(sort <<<"$after") | awk -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
  '{ p = 100 * ($4 - $2) / hz / s; if (p > 0.2) printf "  %-8s %-16s %6.2f%%\n", $1, $3, p }' 
http 1016 >/dev/null # STOP
wait "$capture_pid" || true
capture_pid=
awk -v r=$((r1 - r0)) -v p=$((p1 - p0)) -v c=$((c1 - c0)) -v hz="$hz" -v s="$seconds" 'BEGIN {
  printf "over %d s, 128 tracks at 48 kHz, %% of one core:\n", s
  printf "  jack_capture, whole process        %6.2f%%\n", 100 * c / hz / s
  printf "  Molvane, recording threads         %6.2f%%   %.2fx jack_capture\n", 100 * r / hz / s, (c > 0 ? r / c : 0)
  printf "  Molvane, whole process             %6.2f%%   %.2fx jack_capture\n", 100 * p / hz / s, (c > 0 ? p / c : 0)
}'
soxi "$home/capture.wav" | grep -E "Channels|Precision|Duration"
