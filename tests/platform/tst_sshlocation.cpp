#include "platform/pathname.h"
#include "platform/reconnectpolicy.h"
#include "platform/sshlocation.h"

#include "hostilenames.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// Lets the parse rows carry a Problem value as a column.
Q_DECLARE_METATYPE(CSshLocation::Problem)

// ssh:// texts, the ssh client's arguments and the command the remote shell
// runs: only plain names reach ssh, and no path reaches the shell as code.
class TestSshLocation : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void textRoundTrips_data();
    void textRoundTrips();
    void sshArguments_data();
    void sshArguments();
    void remoteCommandUnderLocalShells_data();
    void remoteCommandUnderLocalShells();
    void reconnectWaits_data();
    void reconnectWaits();
};

void TestSshLocation::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CSshLocation::Problem>("problem");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("remotePath");

    using P = CSshLocation::Problem;
    const QString none;
    // Path keeps the leading slash as given; RemotePath, what the remote tail gets, is the same
    // here.
    QTest::addRow("host and path") << "ssh://logs.example.com/var/log/syslog" << P::None << none
                                   << "logs.example.com" << 0 << QByteArray("/var/log/syslog")
                                   << QByteArray("/var/log/syslog");
    // Dots, underscores and dashes inside a user or host are accepted, and the port is kept as
    // given.
    QTest::addRow("user and port") << "ssh://al_ice.b-2@web-1:2222/srv/app.log" << P::None << "al_ice.b-2" << "web-1"
                                   << 2222 << QByteArray("/srv/app.log") << QByteArray("/srv/app.log");
    // Only the scheme ignores case; the host keeps its capital, which textRoundTrips also expects.
    QTest::addRow("scheme in capitals") << "SSH://Host/x" << P::None << none << "Host" << 0 << QByteArray("/x")
                                        << QByteArray("/x");
    // The brackets are taken off, so Host() returns the bare IPv6 address.
    QTest::addRow("IPv6 host") << "ssh://root@[::1]:22/x" << P::None << "root" << "::1" << 22 << QByteArray("/x")
                               << QByteArray("/x");
    QTest::addRow("IPv4-mapped IPv6 host") << "ssh://[::ffff:127.0.0.1]/x" << P::None << none << "::ffff:127.0.0.1"
                                           << 0 << QByteArray("/x") << QByteArray("/x");
    // Quotes, $( ), backticks, semicolons, newlines, @, colons and brackets after the host are all
    // kept in the path as bytes, and nothing more is parsed out of them.
    QTest::addRow("odd bytes in the path")
        << QString::fromUtf8("ssh://h/로그/a b'$(x)`y`;\n@:[]") << P::None << none << "h" << 0
        << QByteArray("/로그/a b'$(x)`y`;\n@:[]") << QByteArray("/로그/a b'$(x)`y`;\n@:[]");
    // PathFromBytes carries bytes that are not UTF-8 into the QString, and Path() must give back
    // the same bytes.
    QTest::addRow("bytes that are not UTF-8") << PathFromBytes("ssh://h/a\xff\xfe") << P::None << none << "h" << 0
                                              << QByteArray("/a\xff\xfe") << QByteArray("/a\xff\xfe");
    // A path starting /~/ is taken from the home folder: RemotePath becomes ./app.log, which the
    // remote shell resolves from where it starts.
    QTest::addRow("home folder") << "ssh://h/~/app.log" << P::None << none << "h" << 0 << QByteArray("/~/app.log")
                                 << QByteArray("./app.log");
    // The ./ prefix also keeps a name such as -n from being read as an option by the remote tail.
    QTest::addRow("leading dash in the home folder") << "ssh://h/~/-n" << P::None << none << "h" << 0
                                                     << QByteArray("/~/-n") << QByteArray("./-n");

    // Every refused row expects empty text fields, a zero port and empty paths.
    auto refused = [&](const char *row, const QString &text, P problem) {
        QTest::addRow("%s", row) << text << problem << none << QString() << 0 << QByteArray() << QByteArray();
    };
    // IsSshText must be false for exactly the NotSsh rows, as parse checks.
    refused("local path", "/var/log/syslog", P::NotSsh);
    refused("one slash", "ssh:/h/x", P::NotSsh);
    refused("no path", "ssh://h", P::NoPath);
    refused("root only", "ssh://h/", P::NoPath);
    refused("NUL in the path", QStringLiteral("ssh://h/a") + QChar(0) + QStringLiteral("b"), P::BadPath);
    // The path here is MaxPathBytes() letters plus its leading slash.
    refused("path too long", "ssh://h/" + QString(MaxPathBytes(), QLatin1Char('a')), P::BadPath);
    // A host starting with a dash would reach ssh as an option.
    refused("host as an option", "ssh://-oProxyCommand=x/y", P::BadHost);
    refused("shell in the host", "ssh://h;id/x", P::BadHost);
    refused("empty host", "ssh://:22/x", P::BadHost);
    refused("empty host after user", "ssh://u@/x", P::BadHost);
    refused("non-ASCII host", QString::fromUtf8("ssh://호스트/x"), P::BadHost);
    refused("unclosed bracket", "ssh://[::1/x", P::BadHost);
    refused("bracketed name", "ssh://[host]/x", P::BadHost);
    // %25 is an encoded percent sign; a zone suffix is refused, not decoded.
    refused("IPv6 zone", "ssh://[fe80::1%25eth0]/x", P::BadHost);
    refused("junk after bracket", "ssh://[::1]x/x", P::BadHost);
    refused("shell in the user", "ssh://$(id)@h/x", P::BadUser);
    refused("user as an option", "ssh://-l@h/x", P::BadUser);
    refused("empty user", "ssh://@h/x", P::BadUser);
    refused("two at signs", "ssh://a@b@h/x", P::BadUser);
    refused("empty port", "ssh://h:/x", P::BadPort);
    refused("port zero", "ssh://h:0/x", P::BadPort);
    refused("port too large", "ssh://h:65536/x", P::BadPort);
    refused("port with letters", "ssh://h:22a/x", P::BadPort);
    // Leading zeros are accepted ("0022" becomes 22 in textRoundTrips), but this nine-digit port
    // is refused.
    refused("port with many digits", "ssh://h:000000022/x", P::BadPort);
}

void TestSshLocation::parse()
{
    QFETCH(QString, text);
    QFETCH(CSshLocation::Problem, problem);

    QVERIFY(CSshLocation::IsSshText(text) == (problem != CSshLocation::Problem::NotSsh));
    // Starts at a value other than None, so the valid rows prove that Parse writes None itself.
    CSshLocation::Problem why = CSshLocation::Problem::BadPath;
    const CSshLocation location = CSshLocation::Parse(text, &why);
    QCOMPARE(why, problem);
    QCOMPARE(location.IsValid(), problem == CSshLocation::Problem::None);
    if (!location.IsValid()) {
        // An invalid location has no text form at all.
        QVERIFY(location.ToText().isEmpty());
        return;
    }
    QTEST(location.User(), "user");
    QTEST(location.Host(), "host");
    QTEST(location.Port(), "port");
    QTEST(location.Path(), "path");
    QTEST(location.RemotePath(), "remotePath");
}

void TestSshLocation::textRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical");
    QTest::addRow("plain") << "ssh://h/var/log/x" << "ssh://h/var/log/x";
    QTest::addRow("everything") << "ssh://u@h:2/a b/c" << "ssh://u@h:2/a b/c";
    QTest::addRow("scheme lowered, host kept") << "sSh://Web/x" << "ssh://Web/x";
    QTest::addRow("port without leading zeros") << "ssh://h:0022/x" << "ssh://h:22/x";
    QTest::addRow("IPv6 in brackets") << "ssh://u@[::1]:22/x" << "ssh://u@[::1]:22/x";
    // %41, ./ and ../ stay as written: the path is neither percent-decoded nor normalised.
    QTest::addRow("path bytes kept") << PathFromBytes("ssh://h/\xff/%41/./../x\n")
                                     << PathFromBytes("ssh://h/\xff/%41/./../x\n");
}

void TestSshLocation::textRoundTrips()
{
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    const CSshLocation location = CSshLocation::Parse(text);
    // ToText gives the canonical form, and parsing that form gives an equal location, so the text
    // is stable after one round.
    QCOMPARE(location.ToText(), canonical);
    QCOMPARE(CSshLocation::Parse(canonical), location);
}

void TestSshLocation::sshArguments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("login");
    // The login arguments end with "--" before the host, so ssh never reads the host as an option.
    QTest::addRow("host only") << "ssh://h/x" << QStringList{"--", "h"};
    QTest::addRow("user and port") << "ssh://u@h:2222/x" << QStringList{"-l", "u", "-p", "2222", "--", "h"};
    // The IPv6 host reaches ssh without brackets.
    QTest::addRow("IPv6") << "ssh://[::1]:22/x" << QStringList{"-p", "22", "--", "::1"};
}

void TestSshLocation::sshArguments()
{
    QFETCH(QString, text);
    QFETCH(QStringList, login);
    const CSshLocation location = CSshLocation::Parse(text);
    // 4096 is only the tail size passed through; the last argument must equal RemoteTailCommand
    // for the same size.
    const QStringList arguments = SshArguments(location, 4096);

    // Options first, each "-o" with its value; what the user's configuration
    // may not change comes from the command line, which ssh reads first.
    const QStringList options{"-T",
                              "-o", "BatchMode=yes",
                              "-o", "ServerAliveInterval=10",
                              "-o", "ServerAliveCountMax=3",
                              "-o", "ConnectTimeout=20",
                              "-o", "ClearAllForwardings=yes"};
    // Eleven option strings: -T and five -o pairs.
    QCOMPARE(arguments.mid(0, options.size()), options);
    QCOMPARE(arguments.mid(options.size(), login.size()), login);
    // Exactly one argument follows the host, the remote command; for "host only" that makes 11 + 2
    // + 1 = 14 arguments.
    QCOMPARE(arguments.size(), options.size() + login.size() + 1);
    // Compared as bytes through Latin-1, so each byte of the command must appear as one character
    // in the argument.
    QCOMPARE(arguments.last().toLatin1(), RemoteTailCommand(location.RemotePath(), 4096));
}

void TestSshLocation::remoteCommandUnderLocalShells_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QByteArray>("name");
    // The login shells the command may meet; those this machine has.
    for (const char *shell : {"sh", "bash", "dash", "zsh", "ksh", "mksh", "busybox", "csh", "tcsh", "fish"}) {
        // Shells not installed here are skipped, so the set of rows differs from machine to
        // machine.
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(shell));
        if (program.isEmpty())
            continue;
        for (const HostileName &hostile : HostileNames("pwned"))
            QTest::addRow("%s: %s", shell, hostile.row) << program << hostile.name;
    }
}

void TestSshLocation::remoteCommandUnderLocalShells()
{
    QFETCH(QString, shell);
    QFETCH(QByteArray, name);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Encoded once, so name's raw bytes are appended without going through QString.
    const QByteArray folder = QFile::encodeName(dir.path());
    // The path as ssh:// gives it: absolute, but for a leading dash, which
    // only a file in the home folder can have ("./-n 1"; here tail gets "-n 1"
    // itself, behind "--").
    const QByteArray path = name.startsWith('-') ? name : folder + '/' + name;
    {
        const QByteArray content("an older line\nthe last line\n");
        // The file is created by its bytes in the folder, even for a dash name; O_EXCL fails on a
        // leftover.
        const int fd = ::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
        ::close(fd);
        QVERIFY(written);
    }

    QProcess process;
    // The temporary folder is the working folder, so a bare dash name given to tail is found
    // there.
    process.setWorkingDirectory(dir.path());
    // 14 bytes is exactly "the last line\n".
    QStringList arguments{QStringLiteral("-c"), QString::fromLatin1(RemoteTailCommand(path, 14))};
    // busybox runs its shell when "sh" is given as its first argument.
    if (shell.endsWith(QLatin1String("busybox")))
        arguments.prepend(QStringLiteral("sh"));
    process.start(shell, arguments);
    QVERIFY(process.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(process.bytesAvailable(), 14, 10000);
    QCOMPARE(process.readAllStandardOutput(), QByteArray("the last line\n"));
    // tail -F goes on following.
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
    QCOMPARE(process.readAllStandardError(), QByteArray());
    // pwned is the mark these rows passed to HostileNames; the file appears only if part of a name
    // ran as code.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    // By its bytes: QDir would not find a name that is not UTF-8 to remove it.
    QCOMPARE(::unlink((folder + '/' + name).constData()), 0);
}

void TestSshLocation::reconnectWaits_data()
{
    // Each connection's life in ms (-1: the user started following again),
    // and the wait after each end.
    QTest::addColumn<QList<int>>("lives");
    QTest::addColumn<QList<int>>("waits");
    // Each quick end doubles the wait from 1000 ms; 32000 would double to 64000, which is held at
    // 60000.
    QTest::addRow("quick ends double the wait up to a minute")
        << QList<int>{50, 50, 50, 50, 50, 50, 50, 50, 50, 50}
        << QList<int>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000, 60000};
    // A connection that lived 30000 ms brings the wait back to 1000 ms, and the next quick end
    // gives 2000 ms.
    QTest::addRow("a steady connection starts over") << QList<int>{50, 50, 50, 30000, 50}
                                                     << QList<int>{1000, 2000, 4000, 1000, 2000};
    // 29999 ms is just below that, so the wait still doubles.
    QTest::addRow("just short of steady") << QList<int>{50, 29999} << QList<int>{1000, 2000};
    // -1 calls Reset, so the next wait starts again at 1000 ms.
    QTest::addRow("a new start after failures") << QList<int>{50, 50, -1, 50} << QList<int>{1000, 2000, 1000};
    const QList<int> doubling{1000, 2000, 4000, 8000, 16000, 32000};
    // 2000 ends of 10 ms each: six doublings from 1000 ms, then all 1994 others at the 60000 ms
    // ceiling, about 119.6 million ms of waiting.
    QTest::addRow("days of failures stay at the ceiling") << QList<int>(2000, 10) << doubling + QList<int>(1994, 60000);
}

void TestSshLocation::reconnectWaits()
{
    QFETCH(QList<int>, lives);
    QFETCH(QList<int>, waits);
    CReconnectPolicy policy;
    // The clock starts at an arbitrary nonzero time and moves on by each life and each returned
    // wait, as a real retry loop's would.
    qint64 now = 1000000;
    QList<int> got;
    for (int life : lives) {
        if (life < 0) {
            // A reset records no wait and starts no connection.
            policy.Reset();
            continue;
        }
        policy.OnStarted(now);
        now += life;
        got << policy.OnEnded(now);
        now += got.last();
    }
    QCOMPARE(got, waits);
}

QTEST_GUILESS_MAIN(TestSshLocation)
#include "tst_sshlocation.moc"
