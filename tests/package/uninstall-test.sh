#!/usr/bin/env bash
# scripts/run on an X11 session in a fresh home, then scripts/run --uninstall: nothing of
# Kivrel is left but the settings, the agent has stopped, and the user's other address
# handlers stay; --purge then takes the settings too.
#
#   uninstall-test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
home=$(mktemp -d)
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  pkill -u "$(id -u)" -f "$home/" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_RUNTIME_DIR=$home/run
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY SWAYSOCK XDG_SESSION_TYPE KIVREL_BACKEND
mkdir -m 700 "$XDG_RUNTIME_DIR"
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$home/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 20 number <&3 || { echo "Xvfb did not start"; cat "$home/xvfb.log"; exit 1; }
export DISPLAY=:$number

mkdir -p "$home/.config"
printf '[Default Applications]\ntext/plain=editor.desktop\n' >"$home/.config/mimeapps.list"
listing() { (cd "$home" && find . \( -type f -o -type l \) ! -path './run/*' ! -name xvfb.log ! -name run.log | sort); }

KIVREL_BUILD_DIR=$build_dir "$source_dir/scripts/run" >"$home/run.log" 2>&1 ||
  { cat "$home/run.log"; exit 1; }
agent="$home/.local/share/kivrel/PreferencePanes/Kivrel.prefPane/Contents/Resources/KivrelAgent.app/Contents/MacOS/KivrelAgent"
pgrep -f -x "$agent" >/dev/null || { echo "no agent runs"; cat "$home/run.log"; exit 1; }
# The agent writes its address entry and the line in mimeapps.list as it starts.
for _ in $(seq 50); do
  grep -q '^x-scheme-handler/kivrel=' "$home/.config/mimeapps.list" && break
  sleep 0.1
done
echo "installed:"; listing | sed 's/^/  /'
grep -q '^x-scheme-handler/kivrel=' "$home/.config/mimeapps.list" || { echo "no address line"; exit 1; }

"$source_dir/scripts/run" --uninstall
echo "after --uninstall:"; listing | sed 's/^/  /'
if pgrep -f -x "$agent" >/dev/null; then echo "the agent still runs"; exit 1; fi
left=$(listing | grep -v '^\./\.config/kivrel/' | grep -v '^\./\.config/mimeapps\.list$' || true)
if [ -n "$left" ]; then echo "left behind:"; echo "$left"; exit 1; fi
grep -qx 'text/plain=editor.desktop' "$home/.config/mimeapps.list" || { echo "another line went"; exit 1; }
if grep -q kivrel "$home/.config/mimeapps.list"; then echo "the address line stayed"; exit 1; fi
[ -n "$(ls -A "$home/.config/kivrel")" ] || { echo "the settings went"; exit 1; }

"$source_dir/scripts/run" --uninstall --purge
[ ! -e "$home/.config/kivrel" ] || { echo "--purge kept the settings"; exit 1; }
echo "uninstalled"
