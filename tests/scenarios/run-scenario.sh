#!/bin/sh
# Runs a scenario under Xvfb with real X11 windows (QT_QPA_PLATFORM=xcb) when an X server can be
# started, else offscreen with a message saying so.
if command -v xvfb-run >/dev/null 2>&1 && xvfb-run -a -s "-screen 0 1280x1024x24" true >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$@"
fi
echo "no X server could be started: the scenario runs offscreen"
exec env QT_QPA_PLATFORM=offscreen "$@"
