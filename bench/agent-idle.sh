#!/usr/bin/env bash
# The agent at rest: on a virtual desktop (Xvfb, openbox, three xterms) the installed
# agent takes ten selections typed with a person's gaps, then is left alone. Prints
# its memory when it has started and after the selections (resident, proportional and
# private dirty, from /proc/PID/smaps_rollup), the mappings that hold most of it, and
# how often it woke up in a minute of
# nothing happening (voluntary and involuntary context switches).
#
#   bench/agent-idle.sh [BUILD_DIR] [IDLE_SECONDS] [SETTLE_SECONDS]
#
# The agent's memory grows with the fonts installed (fontconfig's faces, which Qt
# registers): the figures name the machine's count of them (fc-list). With
# KIVREL_HEAPTRACK=FILE the agent runs under heaptrack and is killed at the end, so what
# heaptrack reports as leaked is the heap the agent holds at rest:
#
#   heaptrack_print --print-leaks 1 FILE.zst
#
# The minute is counted from SETTLE_SECONDS (default 30) after the last selection:
# the selection's own follow-up work (the window manager's focus and stacking events,
# Qt's font cache letting go of the panel's fonts about ten seconds later) comes
# before it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
idle=${2:-60}
settle=${3:-30}

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime

exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 2>/dev/null &
pids+=($!)
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
openbox >/dev/null 2>&1 &
pids+=($!)
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do sleep 0.1; done
for place in 60x15+40+40 60x15+600+60 60x15+300+420; do
  xterm -geometry "$place" -e sleep 3600 &
  pids+=($!)
done
sleep 2

pane=$work/PreferencePanes/Kivrel.prefPane
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir -p "$work/PreferencePanes"
cp -r "$work/prefix/share/kivrel/PreferencePanes/Kivrel.prefPane" "$work/PreferencePanes/"
# Written out before the agent maps it: pages of a file just copied are still dirty in
# the page cache and would count as the agent's private dirty memory (about 1 MB).
sync
# Not a first start: no tutorial windows.
"$work/prefix/bin/kivrel-defaults" write org.kivrel.Kivrel tutorialWasClosed -bool true
program=$pane/Contents/Resources/KivrelAgent.app/Contents/MacOS/KivrelAgent
# Under heaptrack the agent takes many times as long to start.
ready=20
if [ -n "${KIVREL_HEAPTRACK:-}" ]; then
  ready=180
  heaptrack -o "$KIVREL_HEAPTRACK" "$program" >/dev/null &
  profiler=$!
  pids+=("$profiler")
  until agent=$(pgrep -P "$profiler" -x KivrelAgent); do sleep 0.1; done
else
  "$program" &
  agent=$!
fi
pids+=("$agent")
gdbus wait --session --timeout "$ready" org.kivrel.KivrelAgent

fonts=$(fc-list | wc -l)
# "RSS / PSS / private dirty" in MB.
memory() {
  awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } /^Private_Dirty:/ { d = $2 }
       END { printf "RSS %.1f MB, PSS %.1f MB, private dirty %.1f MB\n", r / 1024, p / 1024, d / 1024 }' \
    "/proc/$agent/smaps_rollup"
}
sleep 2
echo "memory when started ($fonts fonts): $(memory)"

for move in Right Down Left Up Right slash Right Down Left Up; do
  xdotool keydown Control_L; sleep 0.3
  xdotool keydown Alt_L; sleep 0.3
  xdotool keydown "$move"; sleep 0.3
  xdotool keyup "$move"; sleep 0.3
  xdotool keyup Alt_L; sleep 0.3
  xdotool keyup Control_L; sleep 0.3
done
sleep "$settle"

switches() {
  awk '/ctxt_switches/ { n += $2 } END { print n }' "/proc/$agent/status"
}
echo "memory after ten selections ($fonts fonts): $(memory)"
# Where the proportional memory lies: the mappings that hold most of it, by file (the
# anonymous heap and stacks as "[anonymous]"); sed reads all of sort's output, where head
# would leave early and sort's broken pipe would end the script.
echo "largest shares of PSS after ten selections (kB):"
awk '/^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6 ? $6 : "[anonymous]") }
     /^Pss:/ { pss[name] += $2 }
     /^Private_Dirty:/ { dirty[name] += $2 }
     END { for (n in pss) printf "  %7d  %6d dirty  %s\n", pss[n], dirty[n], n }' \
  "/proc/$agent/smaps" | sort -rn | sed -n 1,14p
before=$(switches)
sleep "$idle"
after=$(switches)
echo "wake-ups in $idle idle seconds: $((after - before))"
if [ -n "${KIVREL_HEAPTRACK:-}" ]; then
  # Killed, the agent frees nothing: heaptrack's leaks are its heap at rest.
  kill -KILL "$agent"
  wait "$profiler" 2>/dev/null || true
  echo "the heap at rest: heaptrack_print --print-leaks 1 $KIVREL_HEAPTRACK.zst"
fi
