#!/bin/sh
# Runs the real-input tests on their own Xvfb display. Where no X server can be started the
# suite cannot drive anything: it says so and is skipped (exit 77). KR_REALINPUT_DISPLAY=:0 (or
# any running display) runs it there instead, to watch it.
if [ -n "$KR_REALINPUT_DISPLAY" ]; then
  exec env DISPLAY="$KR_REALINPUT_DISPLAY" "$@"
fi
if command -v xvfb-run >/dev/null 2>&1 && xvfb-run -a -s "-screen 0 1280x1024x24" true >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
fi
echo "no X server could be started (xvfb-run missing or failing): the real-input suite is skipped"
exit 77
