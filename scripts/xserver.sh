# Sourced by the scripts that need an X display of their own. Most want
# start_display (Xvfb and the window manager) and stop_display in their
# cleanup; start_xvfb and start_wm are its two halves.
XVFB_PID=${XVFB_PID:-}
WM_PID=${WM_PID:-}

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
    DISPLAY=$XVFB_DISPLAY timeout 2 xdpyinfo >/dev/null 2>&1 && return 0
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

# start_display FIRST LAST LOGDIR
# Xvfb on the first free display number from FIRST to LAST, exported as
# DISPLAY, and the window manager on it. The D-Bus session, Wayland and any
# Qt platform the caller had are dropped, so the program goes to this display
# and its tray icon through XEmbed. Sets XVFB_DISPLAY, XVFB_PID and WM_PID;
# non-zero, with a message, when no display could be had (stop_display still
# stops what did start).
start_display() {
  start_xvfb "$1" "$2" "$3" || return 1
  export DISPLAY=$XVFB_DISPLAY
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM
  start_wm "$3"
}

# stop_display
# Stops the window manager and the X server that start_display started, if
# any, and waits for them. For the caller's cleanup; safe to call twice.
stop_display() {
  local p
  for p in "$WM_PID" "$XVFB_PID"; do
    [[ -n $p ]] || continue
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  WM_PID=""
  XVFB_PID=""
}
