#!/bin/sh
# Runs a test program on the X server of DISPLAY (xvfb-run gives one) under a window manager, as
# a clerk's desktop has: windows get frames, and the manager decides which window has the focus.
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
# The first window must map once the manager has taken the screen, which it announces on the
# root window; on a busy machine that takes longer than any fixed pause.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ]; then
    echo "the window manager did not start" >&2
    kill "$manager"
    exit 1
  fi
  sleep 0.05
done
"$@"
status=$?
kill "$manager"
exit "$status"
