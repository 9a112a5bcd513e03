#!/bin/sh
# Runs a command on an Xvfb server of its own, with Qt's X11 platform (QT_QPA_PLATFORM=xcb):
# kr-xvfb.sh [--or-offscreen] COMMAND [ARGUMENTS...]; KR_XVFB_SCREEN (default 1280x1024x24) sets
# the screen's size and depth. Where no X server can be started it says
# why and exits 77 (ctest's skip code), or with --or-offscreen runs the command offscreen instead.
#
# The server picks a free display itself and writes its number once it accepts clients. Probing
# lock files for a free number, as `xvfb-run -a` does, races with servers that other tests (or
# other runs on the machine) start at the same moment: two runs can pick one number, and the
# command then lands on another's display, or on one whose server ends with the other test.
offscreen=
if [ "$1" = "--or-offscreen" ]; then
  offscreen=1
  shift
fi
why=
if ! command -v Xvfb >/dev/null 2>&1; then
  why="Xvfb missing"
else
  dir=$(mktemp -d "${TMPDIR:-/tmp}/krxvfb.XXXXXX")
  Xvfb -displayfd 3 -screen 0 "${KR_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  server=$!
  tries=0
  while [ ! -s "$dir/display" ] && kill -0 "$server" 2>/dev/null && [ "$tries" -lt 200 ]; do
    sleep 0.05
    tries=$((tries + 1))
  done
  if [ ! -s "$dir/display" ]; then
    why="Xvfb failed: $(tail -n 1 "$dir/xvfb.log")"
    kill "$server" 2>/dev/null
    rm -rf "$dir"
  fi
fi
if [ -n "$why" ]; then
  if [ -n "$offscreen" ]; then
    echo "no X server could be started ($why): runs offscreen"
    exec env QT_QPA_PLATFORM=offscreen "$@"
  fi
  echo "no X server could be started ($why): skipped"
  exit 77
fi
DISPLAY=":$(head -n 1 "$dir/display")" QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit "$status"
