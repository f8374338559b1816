#pragma once

#include <QByteArray>

// Whether a D-Bus session bus is there to be found: an address in the
// environment (DBUS_SESSION_BUS_ADDRESS), or the socket "bus" that a user
// session's bus keeps in the runtime folder.
bool SessionBusKnown(const QByteArray &address, const QByteArray &runtimeDir);

// Without a session bus, keeps libdbus from starting one for this program
// when Qt asks for it (its accessibility bridge does at the first widget):
// that would run dbus-launch, whose dbus-daemon stays after the program ends.
// Nothing is lost: assistive tools are reached over the session bus, and the
// tray icon falls back to the X11 tray without one. Call before the
// QApplication is made; changes only this process's environment.
void KeepSessionBusFromStarting();
