#!/bin/sh
# Runs a scenario on an Xvfb display of its own with real X11 windows (QT_QPA_PLATFORM=xcb) when
# an X server can be started, else offscreen with a message saying so (cmake/kr-xvfb.sh).
exec sh "$(dirname "$0")/../../cmake/kr-xvfb.sh" --or-offscreen "$@"
