#include "platform/sessionbus.h"

#include <QtGlobal>

#include <sys/stat.h>

bool SessionBusKnown(const QByteArray &address, const QByteArray &runtimeDir)
{
    if (!address.isEmpty())
        return true;
    if (runtimeDir.isEmpty())
        return false;
    struct stat st {};
    const QByteArray socket = runtimeDir + "/bus";
    return ::stat(socket.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void KeepSessionBusFromStarting()
{
    if (SessionBusKnown(qgetenv("DBUS_SESSION_BUS_ADDRESS"), qgetenv("XDG_RUNTIME_DIR")))
        return;
    // An address of no transport libdbus knows: asking for the session bus
    // fails at once, without starting anything.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
