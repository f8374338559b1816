/*
 * Checks SessionBusKnown, which takes a bus address and a runtime folder, and
 * KeepSessionBusFromStarting, which reads XDG_RUNTIME_DIR and sets DBUS_SESSION_BUS_ADDRESS to
 * "disabled:" only when no bus is known. A bus counts as known when an address is given or when
 * the folder holds a socket named bus; a plain file of that name does not count.
 */
#include "platform/sessionbus.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

// When the program keeps D-Bus from starting a session bus of its own.
class tst_SessionBus : public QObject
{
    Q_OBJECT

private slots:
    void busKnown_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("inRuntimeDir"); // what is named "bus" there
        QTest::addColumn<bool>("known");
        QTest::addRow("address given") << QByteArray("unix:path=/run/user/1000/bus") << QString() << true;
        QTest::addRow("the session's socket") << QByteArray() << "socket" << true;
        QTest::addRow("nothing") << QByteArray() << QString() << false;
        QTest::addRow("a plain file named bus") << QByteArray() << "file" << false;
    }
    void busKnown()
    {
        QFETCH(QByteArray, address);
        QFETCH(QString, inRuntimeDir);
        QFETCH(bool, known);
        QTemporaryDir dir;
        // The path as local 8-bit bytes, the form both the socket address and SessionBusKnown
        // take.
        const QByteArray bus = QFile::encodeName(dir.filePath(QStringLiteral("bus")));
        if (inRuntimeDir == QLatin1String("file"))
            QVERIFY(QFile(dir.filePath(QStringLiteral("bus"))).open(QIODevice::WriteOnly));
        int fd = -1;
        if (inRuntimeDir == QLatin1String("socket")) {
            fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un name{};
            name.sun_family = AF_UNIX;
            // Copies the terminating NUL too, so sun_path ends where the path does.
            std::memcpy(name.sun_path, bus.constData(), size_t(bus.size()) + 1);
            // Binding creates the socket file named bus in the folder.
            QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&name), sizeof name) == 0);
        }
        QCOMPARE(SessionBusKnown(address, QFile::encodeName(dir.path())), known);
        // The socket is closed after the check; the file it made goes with the folder.
        if (fd >= 0)
            ::close(fd);
    }

    void launchKeptFromStartingOnlyWithoutBus()
    {
        QTemporaryDir dir;
        // XDG_RUNTIME_DIR points at an empty folder, so only the address decides.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus");
        KeepSessionBusFromStarting();
        // With an address already set, the variable is left unchanged.
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("unix:path=/run/user/1000/bus"));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        KeepSessionBusFromStarting();
        // With no address and no socket, the variable is set to "disabled:".
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("disabled:"));
    }
};

QTEST_GUILESS_MAIN(tst_SessionBus)
#include "tst_sessionbus.moc"
