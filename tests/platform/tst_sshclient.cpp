/*
 * Runs the system ssh client against a CSshdFixture server, using SshArguments built from a parsed
 * location, and checks what the session prints on stdout and stderr, when and how it exits, and
 * what is left on the remote side. Each test writes its remote file with WriteRaw under the
 * fixture's RemoteDir, starts ssh through StartSsh, polls the QProcess with QTRY timeouts of up to
 * 20 seconds, then kills it or waits for it. The fixture is started once in initTestCase and
 * shared by every test. cleanup restores the Trusted client and drops connections after each test,
 * so no row's setting or session reaches the next.
 */
#include "platform/pathname.h"
#include "platform/sshlocation.h"

#include "hostilenames.h"
#include "sshdfixture.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// Lets QTest data columns hold the fixture's Client enum, which saysWhyInItsOwnWords fetches per
// row.
Q_DECLARE_METATYPE(CSshdFixture::Client)

namespace {

// Writes content to path through POSIX open, so the name's bytes are used as they are, even when
// they are not UTF-8. O_WRONLY is always added. The default flags create or truncate; O_EXCL fails
// on an existing file; O_APPEND without O_CREAT needs the file to exist. New files get mode 0600.
bool WriteRaw(const QByteArray &path, const QByteArray &content, int flags = O_CREAT | O_TRUNC)
{
    const int fd = ::open(path.constData(), O_WRONLY | flags, 0600);
    if (fd < 0)
        return false;
    // A short write counts as failure, and the descriptor is closed either way.
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    return ok;
}

} // namespace

// The system's ssh client, with the arguments and the remote command the
// program gives it, against a real sshd: what it shows, what it says when it
// cannot, and that no path runs anything on the other side.
class TestSshClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hostilePaths_data();
    void hostilePaths();
    void saysWhyInItsOwnWords_data();
    void saysWhyInItsOwnWords();
    void followsARotatedFile();
    void endsWhenTheConnectionDrops();
    void leavesNothingRunningRemotely();
    void cleanup();

private:
    // ssh following path's last tailBytes bytes, started.
    void StartSsh(QProcess &ssh, const QByteArray &path, qint64 tailBytes);
    // Keeps the path as raw bytes: the remote folder is encoded to the local file-name encoding
    // and name is appended unchanged.
    QByteArray Remote(const QByteArray &name) const { return QFile::encodeName(m_sshd.RemoteDir()) + '/' + name; }

    // Shared by every test; started in initTestCase and reset in cleanup.
    CSshdFixture m_sshd;
};

void TestSshClient::initTestCase()
{
    // On failure the fixture's own error text becomes the test message.
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.Error()));
    m_sshd.UsePathWithClient();
}

void TestSshClient::cleanup()
{
    // Runs after each test, even one that failed half way, so the next test starts with the
    // trusted client and no open sessions.
    m_sshd.SetClient(CSshdFixture::Client::Trusted);
    m_sshd.DropConnections();
}

void TestSshClient::StartSsh(QProcess &ssh, const QByteArray &path, qint64 tailBytes)
{
    // Goes through the text form a user would type: the fixture's location for path is parsed
    // back, so a path that does not survive parsing fails here.
    const CSshLocation location = CSshLocation::Parse(PathFromBytes(m_sshd.Location(path)));
    QVERIFY(location.IsValid());
    ssh.start(QStringLiteral("ssh"), SshArguments(location, tailBytes));
    QVERIFY(ssh.waitForStarted());
}

void TestSshClient::hostilePaths_data()
{
    QTest::addColumn<QByteArray>("name");
    for (const HostileName &hostile : HostileNames("$LUMVUE_REMOTE_MARK"))
        QTest::addRow("%s", hostile.row) << hostile.name;
}

void TestSshClient::hostilePaths()
{
    QFETCH(QByteArray, name);
    // O_EXCL makes a leftover from an earlier row fail the write instead of being reused.
    QVERIFY(WriteRaw(Remote(name), "an older line\nthe last line\n", O_CREAT | O_EXCL));

    QProcess ssh;
    StartSsh(ssh, Remote(name), 14);
    // 14 is the length of "the last line\n", so asking for the last 14 bytes must show that line
    // and nothing of the older one.
    QTRY_COMPARE_WITH_TIMEOUT(ssh.bytesAvailable(), 14, 20000);
    QCOMPARE(ssh.readAllStandardOutput(), QByteArray("the last line\n"));
    QCOMPARE(ssh.state(), QProcess::Running);
    ssh.kill();
    ssh.waitForFinished();
    QCOMPARE(ssh.readAllStandardError(), QByteArray());
    // The mark exists only if some part of the name ran as a command on the remote side.
    QVERIFY(!QFile::exists(m_sshd.Mark()));
    // By its bytes: QDir would not find a name that is not UTF-8 to remove it.
    QCOMPARE(::unlink(Remote(name).constData()), 0);
}

void TestSshClient::saysWhyInItsOwnWords_data()
{
    QTest::addColumn<CSshdFixture::Client>("client");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<int>("exitCode"); // -1: still running, as tail -F waits
    using C = CSshdFixture::Client;
    QTest::addRow("unknown host key") << C::UnknownHost << QByteArray("app.log")
                                      << QByteArray("Host key verification failed.") << 255;
    QTest::addRow("refused key") << C::WrongKey << QByteArray("app.log")
                                 << QByteArray("Permission denied (publickey)") << 255;
    QTest::addRow("missing file") << C::Trusted << QByteArray("missing.log")
                                  << QByteArray("No such file or directory") << -1;
    QTest::addRow("a folder") << C::Trusted << QByteArray() << QByteArray("Is a directory") << 1;
}

void TestSshClient::saysWhyInItsOwnWords()
{
    QFETCH(CSshdFixture::Client, client);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, said);
    QFETCH(int, exitCode);
    QVERIFY(WriteRaw(Remote("app.log"), "line\n"));
    m_sshd.SetClient(client);

    QProcess ssh;
    // An empty name asks ssh to follow the remote folder itself, which the "a folder" row expects
    // to fail with "Is a directory".
    StartSsh(ssh, name.isEmpty() ? QFile::encodeName(m_sshd.RemoteDir()) : Remote(name), 100);
    QByteArray error;
    // readAllStandardError drains what it returns, so each poll appends to error and the check
    // sees everything said so far.
    QTRY_VERIFY_WITH_TIMEOUT((error += ssh.readAllStandardError()).contains(said), 20000);
    if (exitCode < 0) {
        QCOMPARE(ssh.state(), QProcess::Running);
        // The file comes: tail shows it.
        QVERIFY(WriteRaw(Remote(name), "at last\n"));
        QByteArray shown;
        QTRY_COMPARE_WITH_TIMEOUT(shown += ssh.readAllStandardOutput(), QByteArray("at last\n"), 20000);
        ssh.kill();
    } else {
        // Failures from ssh or the remote tail must end the session with the row's exit code and
        // nothing on standard output.
        QTRY_COMPARE_WITH_TIMEOUT(ssh.state(), QProcess::NotRunning, 20000);
        QCOMPARE(ssh.exitCode(), exitCode);
        QCOMPARE(ssh.readAllStandardOutput(), QByteArray());
    }
    ssh.waitForFinished();
    QFile::remove(PathFromBytes(Remote(name)));
}

void TestSshClient::followsARotatedFile()
{
    const QByteArray log = Remote("rotated.log");
    QVERIFY(WriteRaw(log, "first\n"));
    QProcess ssh;
    StartSsh(ssh, log, 1000);
    QByteArray shown;
    QTRY_COMPARE_WITH_TIMEOUT(shown += ssh.readAllStandardOutput(), QByteArray("first\n"), 20000);

    // The line appended before the rename must still be shown from the old file, followed by the
    // new file from its start.
    QVERIFY(WriteRaw(log, "last of the old\n", O_APPEND));
    QVERIFY(::rename(log.constData(), (log + ".1").constData()) == 0);
    // O_EXCL makes the new log a fresh file under the old name, not the renamed one reopened.
    QVERIFY(WriteRaw(log, "new file\n", O_CREAT | O_EXCL));
    shown.clear();
    QTRY_COMPARE_WITH_TIMEOUT(shown += ssh.readAllStandardOutput(), QByteArray("last of the old\nnew file\n"), 20000);
    QCOMPARE(ssh.state(), QProcess::Running);
    ssh.kill();
    ssh.waitForFinished();
}

void TestSshClient::endsWhenTheConnectionDrops()
{
    QVERIFY(WriteRaw(Remote("dropped.log"), "line\n"));
    QProcess ssh;
    StartSsh(ssh, Remote("dropped.log"), 100);
    // Five bytes is "line\n", so the session is up and tail is running before the connection is
    // cut; on timeout ssh's stderr becomes the message.
    QTRY_VERIFY2_WITH_TIMEOUT(ssh.bytesAvailable() == 5, ssh.readAllStandardError(), 20000);
    // The count must be positive, so there was a session to cut.
    QVERIFY(m_sshd.DropConnections() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(ssh.state(), QProcess::NotRunning, 20000);
    // 255 is ssh's own error status, as opposed to an exit status passed back from the remote
    // command.
    QCOMPARE(ssh.exitCode(), 255);
    QVERIFY2(ssh.readAllStandardError().contains("closed by remote host"), qPrintable(m_sshd.Log()));
}

void TestSshClient::leavesNothingRunningRemotely()
{
    // A file nobody writes: tail has no write to fail on, and still goes
    // when the client does.
    QVERIFY(WriteRaw(Remote("quiet.log"), "line\n"));
    QProcess ssh;
    StartSsh(ssh, Remote("quiet.log"), 100);
    QTRY_VERIFY2_WITH_TIMEOUT(ssh.bytesAvailable() == 5, ssh.readAllStandardError(), 20000);
    // Checked while ssh runs, so the later empty list shows the remote processes went away, not
    // that there never were any.
    QVERIFY(!m_sshd.SessionProcesses().isEmpty());
    // Sends SIGTERM to the local client only; the test sends nothing to the remote side.
    ssh.terminate();
    QTRY_COMPARE_WITH_TIMEOUT(ssh.state(), QProcess::NotRunning, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_sshd.SessionProcesses().isEmpty(), 20000);
}

QTEST_GUILESS_MAIN(TestSshClient)
#include "tst_sshclient.moc"
