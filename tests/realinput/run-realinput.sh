#!/bin/sh
# Runs the real-input tests on their own Xvfb display (cmake/kr-xvfb.sh). Where no X server can
# be started the suite cannot drive anything: it says so and is skipped (exit 77).
# KR_REALINPUT_DISPLAY=:0 (or any running display) runs it there instead, to watch it.
if [ -n "$KR_REALINPUT_DISPLAY" ]; then
  exec env DISPLAY="$KR_REALINPUT_DISPLAY" "$@"
fi
exec sh "$(dirname "$0")/../../cmake/kr-xvfb.sh" "$@"
