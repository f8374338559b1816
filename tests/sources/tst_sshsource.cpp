/*
 * Tests CSshSource against a real sshd started by CSshdFixture; each source follows a remote file
 * into a spool under a fresh temporary folder, and the tests read the spool back. initTestCase
 * starts sshd once; init gives each test a new spool folder; cleanup sets the client back to
 * trusted and drops any connection left, so the next test starts from a clean state. Words gives
 * short fixed texts with placeholders, so state texts can be matched exactly or by pattern.
 */
#include "platform/pathname.h"
#include "sources/sshsource.h"

#include "sshdfixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// Lets the client kind be a column in the data-driven test.
Q_DECLARE_METATYPE(CSshdFixture::Client)

namespace {

CSshWords Words()
{
    CSshWords words;
    words.strRetrying = QStringLiteral("%1 / again at %2");
    words.strEnded = QStringLiteral("code %1");
    words.strSignalled = QStringLiteral("signal %1 %2");
    words.strBadAddress = QStringLiteral("bad address: %1");
    words.strBadUser = QStringLiteral("user");
    words.strBadHost = QStringLiteral("host");
    words.strBadPort = QStringLiteral("port");
    words.strNoPath = QStringLiteral("no path");
    words.strBadPath = QStringLiteral("path");
    return words;
}

// Gives "<unreadable>" rather than an empty array when the spool can't be opened, so a missing
// spool never matches an expected empty text.
QByteArray ReadAll(const CBytePath &path)
{
    QFile file(path.ToText());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// True only when the file opened and every byte was written.
bool Write(const QString &path, const QByteArray &content, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(content) == content.size();
}

} // namespace

// A file on another machine followed through ssh into a spool, against a
// real sshd: reconnects with a marker at the gap, says why it waits in
// ssh's and tail's words, leaves nothing running.
class TestSshSource : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void reconnectsAfterADropWithAMarker();
    void followsARemoteRotation();
    void waitsSayingWhy_data();
    void waitsSayingWhy();
    void closingLeavesNothingRunning();
    void badAddressSaysWhy_data();
    void badAddressSaysWhy();

private:
    std::unique_ptr<CSshSource> MakeSource(const QString &name, qint64 tailBytes = 1000);
    QString Remote(const QString &name) const { return m_sshd.RemoteDir() + QLatin1Char('/') + name; }

    CSshdFixture m_sshd;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSshSource::initTestCase()
{
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.Error()));
    m_sshd.UsePathWithClient();
}

void TestSshSource::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSshSource::cleanup()
{
    m_sshd.SetClient(CSshdFixture::Client::Trusted);
    m_sshd.DropConnections();
}

std::unique_ptr<CSshSource> TestSshSource::MakeSource(const QString &name, qint64 tailBytes)
{
    // Passes the remote file's location, tailBytes, 1 << 20 (1048576), a spool path in the test
    // folder and Words, then Begin starts following.
    auto source = std::make_unique<CSshSource>(PathFromBytes(m_sshd.Location(QFile::encodeName(Remote(name)))), tailBytes, 1 << 20,
                                               CBytePath::FromText(m_dir->filePath(QStringLiteral("spool"))), Words());
    source->Begin();
    return source;
}

void TestSshSource::reconnectsAfterADropWithAMarker()
{
    QVERIFY(Write(Remote("drop.log"), "one\ntwo\n"));
    const auto source = MakeSource(QStringLiteral("drop.log"));
    // The spool path is known as soon as Begin returns.
    QVERIFY(!source->SpoolPath().IsEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(source->SpoolPath()), QByteArray("one\ntwo\n"), 20000);
    QVERIFY(!source->IsWaiting());
    QCOMPARE(source->StateText(), QString());
    // A line without its end yet: the marker goes on a line of its own.
    QVERIFY(Write(Remote("drop.log"), "three", QIODevice::Append));
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(source->SpoolPath()), QByteArray("one\ntwo\nthree"), 20000);

    // At least one connection must be dropped for the test to mean anything.
    QVERIFY(m_sshd.DropConnections() > 0);
    // Waiting, in ssh's words, until the next try.
    // ssh's words come before ssh has ended; the time of the next try once
    // it has.
    QTRY_VERIFY_WITH_TIMEOUT(source->IsWaiting(), 20000);
    QTRY_VERIFY2_WITH_TIMEOUT(
        source->StateText().contains(QRegularExpression(QStringLiteral(" / again at \\d\\d:\\d\\d:\\d\\d$"))),
        qPrintable(source->StateText()), 20000);
    QVERIFY2(source->StateText().contains(QLatin1String("closed by remote host")), qPrintable(source->StateText()));
    const QByteArray before = ReadAll(source->SpoolPath());
    // Before the next connection the spool holds the old text, a newline that ends "three", then
    // the marker with the time of the drop.
    QVERIFY2(QRegularExpression(QStringLiteral("^one\ntwo\nthree\n── disconnected \\d\\d:\\d\\d:\\d\\d ──\n$"))
                 .match(QString::fromUtf8(before))
                 .hasMatch(),
             before.constData());

    // The next connection shows the tail again, behind the marker.
    QVERIFY(Write(Remote("drop.log"), "\nfour\n", QIODevice::Append));
    // The new connection sends the remote tail again, well under 1000 bytes here, so the whole
    // file repeats after the marker, and two connections are counted.
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(source->SpoolPath()), before + "one\ntwo\nthree\nfour\n", 20000);
    QCOMPARE(source->Connections(), 2);
    QVERIFY(!source->IsWaiting());
    QCOMPARE(source->StateText(), QString());
}

void TestSshSource::followsARemoteRotation()
{
    QVERIFY(Write(Remote("rotate.log"), "old\n"));
    const auto source = MakeSource(QStringLiteral("rotate.log"));
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(source->SpoolPath()), QByteArray("old\n"), 20000);
    QVERIFY(Write(Remote("rotate.log"), "old, last\n", QIODevice::Append));
    QVERIFY(QFile::rename(Remote("rotate.log"), Remote("rotate.log.1")));
    QVERIFY(Write(Remote("rotate.log"), "new\n"));
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(source->SpoolPath()), QByteArray("old\nold, last\nnew\n"), 20000);
    // The rotation is followed within the first connection, with no reconnection.
    QCOMPARE(source->Connections(), 1);
}

void TestSshSource::waitsSayingWhy_data()
{
    QTest::addColumn<CSshdFixture::Client>("client");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("said");
    using C = CSshdFixture::Client;
    QTest::addRow("unknown host key") << C::UnknownHost << "there.log" << "Host key verification failed.";
    QTest::addRow("refused key") << C::WrongKey << "there.log" << "Permission denied (publickey)";
    // The first two rows are ssh's words and the last is tail's.
    QTest::addRow("missing file") << C::Trusted << "missing.log" << "No such file or directory";
}

void TestSshSource::waitsSayingWhy()
{
    QFETCH(CSshdFixture::Client, client);
    QFETCH(QString, name);
    QFETCH(QString, said);
    // there.log always exists and missing.log never does at the start, so the row's name chooses
    // which fault shows.
    QVERIFY(Write(Remote("there.log"), "there\n"));
    QFile::remove(Remote("missing.log"));
    m_sshd.SetClient(client);

    const auto source = MakeSource(name);
    QTRY_VERIFY2_WITH_TIMEOUT(source->IsWaiting() && source->StateText().contains(said),
                              qPrintable(source->StateText()), 20000);
    // Put right, it follows at the next try (or, for a missing file, as tail finds it).
    m_sshd.SetClient(CSshdFixture::Client::Trusted);
    QVERIFY(Write(Remote("missing.log"), "there\n"));
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(source->SpoolPath()), QByteArray("there\n"), 20000);
    QVERIFY(!source->IsWaiting());
    QCOMPARE(source->StateText(), QString());
}

void TestSshSource::closingLeavesNothingRunning()
{
    QVERIFY(Write(Remote("quiet.log"), "quiet\n"));
    auto source = MakeSource(QStringLiteral("quiet.log"));
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(source->SpoolPath()), QByteArray("quiet\n"), 20000);
    const qint64 ssh = source->ProcessId();
    QVERIFY(ssh > 0);
    QVERIFY(!m_sshd.SessionProcesses().isEmpty());
    const CBytePath spool = source->SpoolPath();
    // Destroying the source must end ssh, end the remote session and remove the spool.
    source.reset();
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(ssh), 0) != 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_sshd.SessionProcesses().isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(spool.ToText()), 20000);
}

void TestSshSource::badAddressSaysWhy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said");
    // Each address is refused before any connection: command text as user, a host starting with a
    // dash, a port above 65535, and no path.
    QTest::addRow("user") << "ssh://$(id)@h/x" << "bad address: user";
    QTest::addRow("host") << "ssh://-oProxyCommand=id/x" << "bad address: host";
    QTest::addRow("port") << "ssh://h:99999/x" << "bad address: port";
    QTest::addRow("no path") << "ssh://h" << "bad address: no path";
}

void TestSshSource::badAddressSaysWhy()
{
    QFETCH(QString, text);
    QFETCH(QString, said);
    // Built straight from the raw text; Begin finds the fault at once, so the source waits with no
    // connection and its spool exists but stays empty.
    CSshSource source(text, 100, 1 << 20, CBytePath::FromText(m_dir->filePath(QStringLiteral("spool"))), Words());
    source.Begin();
    QVERIFY(source.IsWaiting());
    QCOMPARE(source.StateText(), said);
    QCOMPARE(source.Connections(), 0);
    QCOMPARE(ReadAll(source.SpoolPath()), QByteArray());
}

QTEST_GUILESS_MAIN(TestSshSource)
#include "tst_sshsource.moc"
