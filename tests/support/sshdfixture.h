#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// A private sshd on 127.0.0.1, with its own host key, an authorised key of
// its own and a client configuration that knows both, for tests that reach
// "another machine" through the system's ssh client.
//
// It logs in as the account that runs the test: as a normal user sshd runs
// without privileges and can log in only as that user; as root it logs root
// in with the key (PermitRootLogin prohibit-password), and the account must
// not be locked ('!' in its password field), as on Debian's images, where
// root has '*'. No password is used either way.
//
// ssh reads ~/.ssh/config from the password database's home, not $HOME, so
// the client configuration reaches ssh through a small "ssh" that adds -F
// and runs the system client; UsePathWithClient() puts it first on PATH.
class CSshdFixture
{
public:
    // How the client configuration meets the server.
    enum class Client {
        Trusted,     // knows the host key, offers the authorised key
        UnknownHost, // knows no host key
        WrongKey,    // offers a key the server does not take
    };

    CSshdFixture() = default;
    ~CSshdFixture() { Stop(); }
    CSshdFixture(const CSshdFixture &) = delete;
    CSshdFixture &operator=(const CSshdFixture &) = delete;

    // Makes the keys and configurations and starts sshd; false with Error()
    // when it cannot. The environment variable LUMVUE_REMOTE_MARK holds, in
    // every remote session, the path of Mark().
    bool Start()
    {
        m_strSshd = QStringLiteral("/usr/sbin/sshd");
        const QString client = QStandardPaths::findExecutable(QStringLiteral("ssh"));
        const QString keygen = QStandardPaths::findExecutable(QStringLiteral("ssh-keygen"));
        if (!QFile::exists(m_strSshd) || client.isEmpty() || keygen.isEmpty())
            return Fail(QStringLiteral("openssh-server and openssh-client are not installed (scripts/deps.sh test)"));
        if (!m_dir.isValid())
            return Fail(QStringLiteral("no temporary folder"));
        const passwd *account = ::getpwuid(::getuid());
        if (!account)
            return Fail(QStringLiteral("the account running the test has no name"));
        m_strLogin = QString::fromLocal8Bit(account->pw_name);
        // As root, sshd wants its privilege separation folder, which the
        // package's service makes when it starts.
        if (::getuid() == 0 && !QDir(QStringLiteral("/run/sshd")).exists()
            && ::mkdir("/run/sshd", 0755) != 0)
            return Fail(QStringLiteral("cannot make /run/sshd"));
        QDir().mkpath(Path("remote"));
        QDir().mkpath(Path("bin"));
        for (const char *key : {"host_key", "user_key", "other_key"}) {
            QProcess make;
            make.start(keygen, {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                QStringLiteral("-N"), QString(), QStringLiteral("-C"), QString(),
                                QStringLiteral("-f"), Path(key)});
            if (!make.waitForFinished(30000) || make.exitCode() != 0)
                return Fail(QStringLiteral("ssh-keygen: ") + QString::fromLocal8Bit(make.readAllStandardError()));
        }
        if (!QFile::copy(Path("user_key.pub"), Path("authorized_keys")))
            return Fail(QStringLiteral("cannot write authorized_keys"));
        QFile(Path("no_known_hosts")).open(QIODevice::WriteOnly);

        // A free port: taken, let go and handed to sshd; tried again the rare
        // time another program took it in between.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!ChooseFreePort())
                return Fail(QStringLiteral("no free port on 127.0.0.1"));
            WriteServerConfig();
            if (StartServer())
                break;
        }
        if (m_server.state() != QProcess::Running)
            return Fail(QStringLiteral("sshd did not start: ") + Log());
        WriteKnownHosts();
        SetClient(Client::Trusted);
        QFile wrapper(Path("bin/ssh"));
        if (!wrapper.open(QIODevice::WriteOnly))
            return Fail(QStringLiteral("cannot write the ssh wrapper"));
        wrapper.write("#!/bin/sh\nexec '" + QFile::encodeName(client) + "' -F '"
                      + QFile::encodeName(Path("client_config")) + "' \"$@\"\n");
        wrapper.close();
        wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return true;
    }

    // Ends every session and the server; the PATH is as it was.
    void Stop()
    {
        if (m_server.state() != QProcess::NotRunning) {
            DropConnections();
            m_server.kill();
            m_server.waitForFinished(5000);
        }
        if (!m_savedPath.isNull()) {
            qputenv("PATH", m_savedPath);
            m_savedPath.clear();
        }
    }

    const QString &Error() const { return m_strError; }
    // What sshd said on standard error so far (for a failing test's message).
    QString Log()
    {
        if (m_server.isOpen())
            m_log += m_server.readAll();
        return QString::fromLocal8Bit(m_log);
    }
    int Port() const { return m_nPort; }
    const QString &Login() const { return m_strLogin; }
    // A folder for the "remote" files; the remote sessions start in the
    // account's home, not here.
    QString RemoteDir() const { return Path("remote"); }
    // The path a remote session's $LUMVUE_REMOTE_MARK names.
    QString Mark() const { return Path("remote-mark"); }
    // ssh://login@127.0.0.1:port followed by path's bytes as they are.
    QByteArray Location(const QByteArray &path) const
    {
        return "ssh://" + m_strLogin.toLocal8Bit() + "@127.0.0.1:" + QByteArray::number(m_nPort) + path;
    }
    // The folder whose "ssh" runs the system client with this configuration.
    QString ClientFolder() const { return Path("bin"); }
    // Puts ClientFolder() first on this process's PATH (until Stop).
    void UsePathWithClient()
    {
        if (m_savedPath.isNull())
            m_savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(ClientFolder()) + ':' + m_savedPath);
    }

    void SetClient(Client client)
    {
        QFile config(Path("client_config"));
        config.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QByteArray known = QFile::encodeName(Path(client == Client::UnknownHost ? "no_known_hosts" : "known_hosts"));
        const QByteArray key = QFile::encodeName(Path(client == Client::WrongKey ? "other_key" : "user_key"));
        config.write("Host *\n"
                     "  IdentityFile \"" + key + "\"\n"
                     "  IdentitiesOnly yes\n"
                     "  IdentityAgent none\n"
                     "  UserKnownHostsFile \"" + known + "\"\n"
                     "  GlobalKnownHostsFile /dev/null\n"
                     "  StrictHostKeyChecking yes\n"
                     "  UpdateHostKeys no\n"
                     "  PasswordAuthentication no\n"
                     "  KbdInteractiveAuthentication no\n"
                     "  ControlMaster no\n"
                     "  ControlPath none\n");
    }

    // The processes of the sessions: every descendant of sshd.
    QList<pid_t> SessionProcesses() const
    {
        const pid_t server = pid_t(m_server.processId());
        if (server <= 0)
            return {};
        QMultiHash<pid_t, pid_t> children;
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t pid = pid_t(entry.toInt(&number));
            if (!number)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // "pid (name) state ppid ...": the name may hold anything but ends at the last ')'.
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1)
                children.insert(pid_t(fields[1].toInt()), pid);
        }
        QList<pid_t> found;
        QList<pid_t> open{server};
        while (!open.isEmpty())
            for (pid_t child : children.values(open.takeFirst())) {
                found << child;
                open << child;
            }
        return found;
    }
    // Kills every session's processes while the listener stays, as a
    // connection that drops; how many processes there were.
    int DropConnections()
    {
        const QList<pid_t> sessions = SessionProcesses();
        for (pid_t pid : sessions)
            ::kill(pid, SIGKILL);
        return int(sessions.size());
    }

private:
    QString Path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    bool Fail(const QString &why)
    {
        m_strError = why;
        return false;
    }
    bool ChooseFreePort()
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0)
            return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        const bool ok = ::bind(probe, reinterpret_cast<sockaddr *>(&address), size) == 0
                        && ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &size) == 0;
        ::close(probe);
        m_nPort = ok ? ntohs(address.sin_port) : 0;
        return ok;
    }
    void WriteServerConfig()
    {
        QFile config(Path("sshd_config"));
        config.open(QIODevice::WriteOnly | QIODevice::Truncate);
        config.write("Port " + QByteArray::number(m_nPort) + "\n"
                     "ListenAddress 127.0.0.1\n"
                     "HostKey \"" + QFile::encodeName(Path("host_key")) + "\"\n"
                     "PidFile \"" + QFile::encodeName(Path("sshd.pid")) + "\"\n"
                     "AuthorizedKeysFile \"" + QFile::encodeName(Path("authorized_keys")) + "\"\n"
                     "AuthenticationMethods publickey\n"
                     "PubkeyAuthentication yes\n"
                     "PasswordAuthentication no\n"
                     "KbdInteractiveAuthentication no\n"
                     "PermitRootLogin prohibit-password\n"
                     "UsePAM no\n"
                     "StrictModes no\n"
                     "PrintMotd no\n"
                     "MaxStartups 100\n"
                     "SetEnv LUMVUE_REMOTE_MARK=" + QFile::encodeName(Mark()) + "\n");
    }
    bool StartServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
            m_log += m_server.readAll();
        }
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(m_strSshd, {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), Path("sshd_config")});
        if (!m_server.waitForStarted(10000))
            return false;
        // "Server listening on 127.0.0.1 port N." once it takes connections.
        for (int waited = 0; waited < 100 && m_server.state() == QProcess::Running; ++waited) {
            m_server.waitForReadyRead(100);
            m_log += m_server.readAll();
            if (m_log.contains("Server listening on"))
                return true;
        }
        return false;
    }
    void WriteKnownHosts()
    {
        QFile pub(Path("host_key.pub"));
        pub.open(QIODevice::ReadOnly);
        const QList<QByteArray> fields = pub.readAll().simplified().split(' ');
        QFile known(Path("known_hosts"));
        known.open(QIODevice::WriteOnly | QIODevice::Truncate);
        known.write("[127.0.0.1]:" + QByteArray::number(m_nPort) + ' ' + fields.value(0) + ' ' + fields.value(1) + '\n');
    }

    QTemporaryDir m_dir;
    QProcess m_server;
    QByteArray m_log;
    QString m_strSshd;
    QString m_strLogin;
    QString m_strError;
    QByteArray m_savedPath;
    int m_nPort = 0;
};
