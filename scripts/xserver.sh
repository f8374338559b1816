# Sourced by the scripts that need an X display of their own.

# start_xvfb FIRST LAST LOGDIR
# Starts Xvfb on the first free display number from FIRST to LAST and waits
# until it answers. Sets XVFB_DISPLAY (":N") and XVFB_PID (set as soon as the
# server runs, so a caller's cleanup can stop it even when it never answered).
# Returns non-zero, with a message, when no display could be had.
start_xvfb() {
  local first=$1 last=$2 logdir=$3 n
  XVFB_DISPLAY=""
  XVFB_PID=""
  for n in $(seq "$first" "$last"); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then XVFB_DISPLAY=":$n"; break; fi
  done
  if [[ -z "$XVFB_DISPLAY" ]]; then
    echo "No free X display number from $first to $last." >&2
    return 1
  fi
  Xvfb "$XVFB_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$logdir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 50); do
    DISPLAY=$XVFB_DISPLAY xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb did not start:" >&2
  cat "$logdir/xvfb.log" >&2
  return 1
}

# start_wm LOGDIR
# Starts the window manager (icewm, which has a tray) on $DISPLAY, with the
# caller's environment, and sets WM_PID. Without D-Bus a tray icon goes
# through XEmbed, so the caller unsets DBUS_SESSION_BUS_ADDRESS first.
start_wm() {
  icewm >"$1/wm.log" 2>&1 &
  WM_PID=$!
}
