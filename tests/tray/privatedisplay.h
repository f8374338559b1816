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

#include <vector>

class CPrivateDisplay
{
public:
    CPrivateDisplay() = default;
    CPrivateDisplay(const CPrivateDisplay &) = delete;
    CPrivateDisplay &operator=(const CPrivateDisplay &) = delete;
    ~CPrivateDisplay() { Stop(); }

    // Starts Xvfb and points DISPLAY there; no D-Bus session, so Qt's tray
    // goes through XEmbed. The display number is the first free one from
    // LUMVUE_DISPLAYS ("FIRST LAST", as the test script takes it) when that
    // is set, else one that Xvfb picks itself.
    bool Start(const QByteArray &screen = "1024x768x24")
    {
        m_screen = screen;
        int first = -1, last = -1;
        if (const char *range = std::getenv("LUMVUE_DISPLAYS"))
            std::sscanf(range, "%d %d", &first, &last);
        if (first < 0 || last < first)
            return Launch(QByteArray());
        for (int n = first; n <= last; ++n) {
            const QByteArray number = QByteArray::number(n);
            if (access(("/tmp/.X" + number + "-lock").constData(), F_OK) == 0)
                continue;
            if (Launch(':' + number))
                return true;
        }
        std::fprintf(stderr, "No free X display number from %d to %d\n", first, last);
        return false;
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
    // Runs Xvfb on display name (any free one when empty) and waits until it
    // says it is ready. False when it ended instead: the number was taken.
    bool Launch(const QByteArray &name)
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
            std::vector<const char *> args{"Xvfb"};
            if (!name.isEmpty())
                args.push_back(name.constData());
            for (const char *arg : {"-displayfd", fd.constData(), "-screen", "0", m_screen.constData(), "-nolisten", "tcp"})
                args.push_back(arg);
            args.push_back(nullptr);
            execvp("Xvfb", const_cast<char *const *>(args.data()));
            _exit(127);
        }
        close(fds[1]);
        QByteArray number;
        char ch = 0;
        while (read(fds[0], &ch, 1) == 1 && ch != '\n')
            number.append(ch);
        close(fds[0]);
        if (number.isEmpty()) {
            Stop();
            if (name.isEmpty())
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

    pid_t m_pid = -1;
    QByteArray m_display;
    QByteArray m_screen;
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

// A window manager (openbox, which has no notification area of its own) on
// the test's display, started and stopped by the test.
class CWindowManager
{
public:
    ~CWindowManager() { Stop(); }

    // Starts openbox and waits until it manages the screen.
    bool Start()
    {
        m_process.setProgram(QStringLiteral("openbox"));
        m_process.setArguments({QStringLiteral("--sm-disable")});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        // The window manager announces itself on the root window once it runs.
        for (int i = 0; i < 100; ++i) {
            if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
                    QStringLiteral("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'")})
                == 0)
                return true;
            if (m_process.waitForFinished(50))
                return false;
        }
        return false;
    }

    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};

// main() of a test that runs on an X server of its own: the server starts
// before the application object, which connects to DISPLAY.
#define LUMVUE_PRIVATE_DISPLAY_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char **argv)                                                                                \
    {                                                                                                              \
        CPrivateDisplay display;                                                                                   \
        if (!display.Start())                                                                                      \
            return 1;                                                                                              \
        QApplication app(argc, argv);                                                                              \
        TestObject test;                                                                                           \
        return QTest::qExec(&test, argc, argv);                                                                    \
    }
