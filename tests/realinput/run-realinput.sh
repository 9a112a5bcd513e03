#!/bin/sh
# Runs the real-input tests on their own Xvfb display. Where no X server can be started the
# suite cannot drive anything: it says so and is skipped (exit 77). KR_REALINPUT_DISPLAY=:0 (or
# any running display) runs it there instead, to watch it.
if [ -n "$KR_REALINPUT_DISPLAY" ]; then
  exec env DISPLAY="$KR_REALINPUT_DISPLAY" "$@"
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "no X server could be started (Xvfb missing): the real-input suite is skipped"
  exit 77
fi
# The server picks a free display itself and writes its number once it accepts clients. Probing
# lock files for a free number, as `xvfb-run -a` does, races with servers that other tests start
# at the same moment: two runs can pick one number, and the editor then lands on a display whose
# server ends with the other test.
dir=$(mktemp -d "${TMPDIR:-/tmp}/krrealinput.XXXXXX")
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
tries=0
while [ ! -s "$dir/display" ] && kill -0 "$server" 2>/dev/null && [ "$tries" -lt 200 ]; do
  sleep 0.05
  tries=$((tries + 1))
done
if [ ! -s "$dir/display" ]; then
  echo "no X server could be started (Xvfb failed: $(tail -n 1 "$dir/xvfb.log")): the real-input suite is skipped"
  kill "$server" 2>/dev/null
  rm -rf "$dir"
  exit 77
fi
DISPLAY=":$(head -n 1 "$dir/display")" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit "$status"
