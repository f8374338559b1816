/*
 * Drives CProcessSource with real /bin/sh commands and pipes. It checks what lands in the spool
 * file, the run phase and the state text, and how the source bounds its spool, runs again and ends
 * its processes. It also tests CSpoolFile and RemoveStaleSpools on their own. init gives each test
 * a new temporary folder, and spools go in its "spool" subfolder. A source is built from a
 * command's argv and two flags, or from a descriptor, then a byte bound, the spool folder and the
 * CSourceWords from Words; nothing is spooled before Begin.
 */
#include "sources/childprocess.h"
#include "sources/processsource.h"
#include "sources/spoolfile.h"

#include "processprobe.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Distinct templates with visible placeholders, so each expected state text shows which template
// was used and what filled it: "signal %1 %2" becomes "signal 9 SIGKILL".
CSourceWords Words()
{
    CSourceWords words;
    words.strEnded = QStringLiteral("code %1");
    words.strSignalled = QStringLiteral("signal %1 %2");
    words.strFailed = QStringLiteral("failed: %1");
    words.strInputEnded = QStringLiteral("input ended");
    words.strRestarting = QStringLiteral("%1, again");
    return words;
}

// A placeholder that no spool content here matches, so a missing or unreadable spool cannot pass
// for an empty one.
QByteArray ReadAll(const CBytePath &path)
{
    QFile file(path.ToText());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestProcessSource : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void commandOutput_data();
    void commandOutput();
    void descriptorToItsEnd();
    void boundDropsOldest();
    void restartsWhenEnded();
    void closeEndsTheGroup();
    void killedProgramLeavesNoChild();
    void staleSpoolsRemoved();
    void spoolIsPrivate();

private:
    // Replaced in init before each test, so no spool or pid file carries over.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The folder is not created here; spoolIsPrivate checks the mode it has once a spool exists.
    CBytePath Folder() const { return CBytePath::FromText(m_dir->filePath(QStringLiteral("spool"))); }
};

void TestProcessSource::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestProcessSource::commandOutput_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QByteArray>("spooled");
    QTest::addColumn<int>("phase");
    QTest::addColumn<QString>("state");
    using Phase = CSpoolRun::Phase;
    QTest::addRow("lines") << "printf 'one\\ntwo\\n'" << false << QByteArray("one\ntwo\n") << int(Phase::Ended)
                           << "code 0";
    QTest::addRow("no line end, exit code") << "printf 'no end'; exit 3" << false << QByteArray("no end")
                                            << int(Phase::Ended) << "code 3";
    QTest::addRow("binary") << "printf '\\000\\001\\377\\r'" << false << QByteArray("\0\1\377\r", 4)
                            << int(Phase::Ended) << "code 0";
    QTest::addRow("errors kept apart") << "echo out; echo err >&2" << false << QByteArray("out\n")
                                       << int(Phase::Ended) << "code 0";
    QTest::addRow("errors merged") << "echo out; echo err >&2" << true << QByteArray("out\nerr\n")
                                   << int(Phase::Ended) << "code 0";
    QTest::addRow("no such command") << "lumvue-no-such-command-here" << false << QByteArray()
                                     << int(Phase::Failed) << "failed: /bin/sh: 1: lumvue-no-such-command-here: not found";
    // $$ is the shell's own pid: it kills itself after the first line, and the state names the
    // signal by number and by name.
    QTest::addRow("killed by a signal") << "echo before; kill -KILL $$" << false << QByteArray("before\n")
                                        << int(Phase::Ended) << "signal 9 SIGKILL";
}

void TestProcessSource::commandOutput()
{
    QFETCH(QString, command);
    QFETCH(bool, merge);
    QFETCH(QByteArray, spooled);
    QFETCH(int, phase);
    QFETCH(QString, state);
    CProcessSource source({"/bin/sh", "-c", command.toUtf8()}, merge, false, 1 << 20, Folder(), Words());
    // The spool path is set as soon as the source is built, before Begin.
    QVERIFY(!source.SpoolPath().IsEmpty());
    QCOMPARE(ReadAll(source.SpoolPath()), QByteArray()); // nothing before Begin
    source.Begin();
    QVERIFY(source.ProcessId() > 0);
    // Waits for the run to leave Running; the state text may settle later, so it is polled as
    // well.
    QTRY_VERIFY(source.Run().phase != CSpoolRun::Phase::Running);
    QTRY_COMPARE(source.StateText(), state);
    QCOMPARE(int(source.Run().phase), phase);
    QCOMPARE(ReadAll(source.SpoolPath()), spooled);
    QVERIFY(!IsRunning(source.ProcessId()));
}

void TestProcessSource::descriptorToItsEnd()
{
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    // Built from a descriptor with no command; the source reads the pipe's read end.
    CProcessSource source(fds[0], 1 << 20, Folder(), Words());
    source.Begin();
    const QByteArray bytes = QByteArray("line\n").repeated(50000) + "last, unended";
    // More than the pipe holds: written only because the spooler reads on.
    QCOMPARE(::write(fds[1], bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fds[1]);
    // Closing the write end ends the input, which must show as "input ended" with every byte kept:
    // 50000 × 5 + 13 = 250013, the last line without its newline.
    QTRY_COMPARE(source.StateText(), QStringLiteral("input ended"));
    QCOMPARE(ReadAll(source.SpoolPath()), bytes);
    QCOMPARE(source.BytesIn(), qint64(bytes.size()));
}

void TestProcessSource::boundDropsOldest()
{
    const qint64 keep = 1 << 20;
    // seq 1 2000000 writes 14888896 bytes, more than 14 times the 1048576-byte bound.
    CProcessSource source({"/bin/sh", "-c", "seq 1 2000000"}, false, false, keep, Folder(), Words());
    source.Begin();
    QTRY_VERIFY_WITH_TIMEOUT(source.Run().phase == CSpoolRun::Phase::Ended, 20000);
    QByteArray expected;
    for (int i = 1; i <= 2000000; ++i)
        expected += QByteArray::number(i) + '\n';
    const QByteArray spooled = ReadAll(source.SpoolPath());
    QCOMPARE(spooled.size(), expected.size()); // offsets run on
    // The newest keep bytes are there, the oldest part reads as zeros and takes no room.
    QCOMPARE(spooled.right(keep), expected.right(keep));
    // The first 1000 bytes, long past the bound, must be zeros.
    QCOMPARE(spooled.left(1000), QByteArray(1000, '\0'));
    struct stat info;
    QCOMPARE(::stat(source.SpoolPath().CStr(), &info), 0);
    // st_blocks counts 512-byte units, so the file may use at most 1048576 + 262144 + 65536 =
    // 1376256 bytes of disk, though it is 14888896 bytes long.
    QVERIFY2(qint64(info.st_blocks) * 512 <= keep + keep / 4 + 65536, qPrintable(QString::number(info.st_blocks)));
}

void TestProcessSource::restartsWhenEnded()
{
    CProcessSource source({"/bin/sh", "-c", "echo run"}, false, true, 1 << 20, Folder(), Words());
    source.Begin();
    // Only this source passes true as its second flag; the spool must show the command's output
    // from two runs, one after the other.
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(source.SpoolPath()), QByteArray("run\nrun\n"), 5000);
    // Between runs the window says how the last one ended.
    QTRY_COMPARE(source.StateText(), QStringLiteral("code 0, again"));
}

void TestProcessSource::closeEndsTheGroup()
{
    // Deaf to SIGTERM, with a child of its own that is deaf too.
    const QString pids = m_dir->filePath(QStringLiteral("pids"));
    // The shell writes its own pid and then the background sleep's pid to pids; trap '' TERM makes
    // the shell ignore SIGTERM, and the sleep it starts inherits that.
    const QByteArray command = "trap '' TERM; echo $$ > '" + pids.toUtf8() + "'; sleep 300 & echo $! >> '"
                               + pids.toUtf8() + "'; while :; do sleep 1; done";
    auto source = std::make_unique<CProcessSource>(QList<QByteArray>{"/bin/sh", "-c", command}, false, false,
                                                   1 << 20, Folder(), Words());
    source->Begin();
    // ProcessId is checked apart from the two pids in the file.
    const qint64 guard = source->ProcessId();
    // Two pids mean the sleep is running before the source is destroyed.
    QTRY_COMPARE(PidsIn(pids).size(), 2);
    // Copied now, because the source is gone after reset.
    const CBytePath spool = source->SpoolPath();
    QVERIFY(IsRunning(guard));
    // Destroying the source is what must end the whole group.
    source.reset();
    // SIGTERM first, SIGKILL after two seconds; the guard is reaped.
    QTRY_VERIFY_WITH_TIMEOUT(!IsRunning(guard), 6000);
    for (qint64 pid : PidsIn(pids))
        QTRY_VERIFY_WITH_TIMEOUT(!IsRunning(pid), 6000);
    // The spool file must be removed too.
    QTRY_VERIFY(!QFile::exists(spool.ToText()));
    QVERIFY(CSpooler::WaitForAll(3000));
}

void TestProcessSource::killedProgramLeavesNoChild()
{
    const QString pids = m_dir->filePath(QStringLiteral("pids"));
    // Here the shell waits on its sleep instead of ignoring signals.
    const QString command = QStringLiteral("echo $$ > '%1'; sleep 300 & echo $! >> '%1'; wait").arg(pids);
    QProcess keeper;
    // sourcekeeper prints the source's process id on one line, then keeps running.
    keeper.start(QStringLiteral(SOURCEKEEPER), {Folder().ToText(), command});
    QVERIFY(keeper.waitForStarted());
    QTRY_COMPARE(PidsIn(pids).size(), 2);
    QTRY_VERIFY(keeper.canReadLine());
    const qint64 guard = keeper.readLine().trimmed().toLongLong();
    QVERIFY(guard > 0);
    QVERIFY(IsRunning(guard));
    ::kill(pid_t(keeper.processId()), SIGKILL);
    // SIGKILL gives the keeper no chance to clean up, yet the guard and the command's processes
    // must each end within 5 seconds.
    QVERIFY(keeper.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(!IsRunning(guard), 5000);
    for (qint64 pid : PidsIn(pids))
        QTRY_VERIFY_WITH_TIMEOUT(!IsRunning(pid), 5000);
    // What the killed program left behind goes at the next start.
    QCOMPARE(RemoveStaleSpools(Folder()), 1);
}

void TestProcessSource::staleSpoolsRemoved()
{
    QString error;
    // held stays open for the rest of the test.
    auto held = CSpoolFile::Create(Folder(), 1 << 20, &error);
    QVERIFY2(held, qPrintable(error));
    QFile stale(Folder().ToText() + QStringLiteral("/spool-left"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    QFile other(Folder().ToText() + QStringLiteral("/notes"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    // Only spool-left is removed: the spool that held keeps open and the file named notes both
    // stay.
    QCOMPARE(RemoveStaleSpools(Folder()), 1);
    QVERIFY(QFile::exists(held->Path().ToText()));
    QVERIFY(QFile::exists(other.fileName()));
}

void TestProcessSource::spoolIsPrivate()
{
    QString error;
    auto spool = CSpoolFile::Create(Folder(), 1 << 20, &error);
    QVERIFY2(spool, qPrintable(error));
    struct stat info;
    QCOMPARE(::stat(Folder().CStr(), &info), 0);
    // The folder is 0700 and the spool 0600, so no other user can reach either.
    QCOMPARE(info.st_mode & 0777, 0700u);
    QCOMPARE(::stat(spool->Path().CStr(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);
    // A folder others can reach is not used.
    const CBytePath open = CBytePath::FromText(m_dir->filePath(QStringLiteral("open")));
    QCOMPARE(::mkdir(open.CStr(), 0755), 0);
    // A 0755 folder makes Create fail and fill in the error.
    QVERIFY(!CSpoolFile::Create(open, 1 << 20, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestProcessSource)
#include "tst_processsource.moc"
