#pragma once
// An X server of the test's own, for tests that start, kill and restart a
// notification-area host: the shared test display and its window manager
// stay as they are. Start it before the application object exists.

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class CPrivateDisplay
{
public:
    CPrivateDisplay() = default;
    CPrivateDisplay(const CPrivateDisplay &) = delete;
    CPrivateDisplay &operator=(const CPrivateDisplay &) = delete;
    ~CPrivateDisplay() { Stop(); }

    // Starts Xvfb on a free display number it picks itself and points
    // DISPLAY there; no D-Bus session, so Qt's tray goes through XEmbed.
    bool Start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            close(fds[0]);
            // The server goes with the test, also when the test crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const QByteArray fd = QByteArray::number(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        QByteArray number;
        char ch = 0;
        while (read(fds[0], &ch, 1) == 1 && ch != '\n')
            number.append(ch);
        close(fds[0]);
        if (number.isEmpty()) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return false;
        }
        m_display = ':' + number;
        setenv("DISPLAY", m_display.constData(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("WAYLAND_DISPLAY");
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return true;
    }

    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    QByteArray Name() const { return m_display; }

private:
    pid_t m_pid = -1;
    QByteArray m_display;
};

// A notification-area host (trayer) on the test's display, started and
// stopped by the test.
class CTrayHost
{
public:
    ~CTrayHost() { Stop(); }

    bool Start()
    {
        m_process.setProgram(QStringLiteral("trayer"));
        m_process.setArguments({QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
            QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
            QStringLiteral("--height"), QStringLiteral("24")});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.start();
        return m_process.waitForStarted(5000);
    }

    // Kills the host the way a crash would.
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};
