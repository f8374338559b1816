/*
 * Drives a real view over a log that the system logrotate tool rotates while a writer keeps its
 * file open, in create and copytruncate modes. initTestCase finds the tool once, and each test
 * runs it against its own config and state file in the fixture folder. Each test orders writer
 * appends, logrotate runs and CViewFixture::Tick polls so that every poll sees a known file state.
 * The tests check the display when a rotated log is reloaded from the new file, and when the old
 * file is read to its end with a marker line before the new one.
 */
#include "filewriter.h"
#include "viewfixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

// A followed log rotated by logrotate while a writer keeps its file open.
class TestViewRotation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rotation_data();
    void rotation();
    void rotationKept_data();
    void rotationKept();
    void renamedAwayWhilePathMissing_data();
    void renamedAwayWhilePathMissing();

private:
    QString m_strLogrotate;
};

void TestViewRotation::initTestCase()
{
    // The PATH is searched first, then the sbin folders, since logrotate is commonly installed
    // outside a user's PATH.
    m_strLogrotate = QStandardPaths::findExecutable(QStringLiteral("logrotate"));
    if (m_strLogrotate.isEmpty())
        m_strLogrotate = QStandardPaths::findExecutable(QStringLiteral("logrotate"),
                                                        {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    // A failure in initTestCase skips every test of the class, since none can run without the
    // tool.
    QVERIFY2(!m_strLogrotate.isEmpty(), "logrotate is not installed (scripts/deps.sh test)");
}

void TestViewRotation::rotation_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addRow("create") << "create";
    QTest::addRow("copytruncate") << "copytruncate";
}

void TestViewRotation::rotation()
{
    QFETCH(QString, mode);
    CViewFixture f;
    f.SetSetup(QStringLiteral("KEEPROTATED"), QStringLiteral("0")); // a rotated log is reloaded
    const QString log = f.Path("app.log");
    const QString conf = f.Path("logrotate.conf");
    QVERIFY(WriteFile(conf, QStringLiteral("\"%1\" {\n    %2\n    rotate 2\n}\n").arg(log, mode).toUtf8()));

    // The writer keeps its file open in append mode, as a service does.
    auto writer = std::make_unique<QFile>(log);
    // Append mode makes each write land at the file's current end, so after copytruncate empties
    // the file the next write starts at its first byte without a reopen.
    QVERIFY(writer->open(QIODevice::WriteOnly | QIODevice::Append));
    const auto write = [&](const QByteArray &bytes) {
        QCOMPARE(writer->write(bytes), bytes.size());
        // Flushed so the bytes are in the file before the next poll reads it.
        QVERIFY(writer->flush());
    };
    write("old 1\nold 2\n");
    CKavrixView *view = f.Open(log);
    write("old 3\n");
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), QByteArray("old 1\nold 2\nold 3\n"));

    QProcess logrotate;
    logrotate.setWorkingDirectory(f.m_dir.path());
    // -s keeps logrotate's state in the test folder instead of the system's, and -f rotates now
    // whatever the config's schedule says.
    logrotate.start(m_strLogrotate, {QStringLiteral("-s"), f.Path("state"), QStringLiteral("-f"), conf});
    QVERIFY(logrotate.waitForFinished(30000));
    QVERIFY2(logrotate.exitCode() == 0, logrotate.readAllStandardError().constData());
    QFile rotated(f.Path("app.log.1"));
    QVERIFY(rotated.open(QIODevice::ReadOnly));
    QCOMPARE(rotated.readAll(), QByteArray("old 1\nold 2\nold 3\n"));

    if (mode == "create") {
        // Until told to reopen, the writer still writes into the rotated file.
        write("old 4\n");
        CViewFixture::Tick(view);
        // With KEEPROTATED 0 the view reloads from the new, empty file at the path, so "old 4",
        // written into the renamed file, never shows.
        QCOMPARE(DisplayText(view), QByteArray());
        QCOMPARE(f.m_frame.m_fileInfos.last(), QStringLiteral("0 bytes"));
        // Replacing the pointer destroys the old QFile, which closes the rotated file, then opens
        // the path again as a service does when told to reopen.
        writer = std::make_unique<QFile>(log);
        QVERIFY(writer->open(QIODevice::WriteOnly | QIODevice::Append));
    }
    write("new 1\n");
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), QByteArray("new 1\n"));
    write("new 2\n");
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), QByteArray("new 1\nnew 2\n"));
    // 12 bytes is "new 1\n" plus "new 2\n", six bytes each, so the size counts only the new file.
    QCOMPARE(f.m_frame.m_fileInfos.last(), QStringLiteral("12 bytes"));
}

void TestViewRotation::rotationKept_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addRow("create") << "create";
    QTest::addRow("copytruncate") << "copytruncate";
}

// By default rotated files are read to their end: every line written shows
// once, in order, with a marker where the file changed.
void TestViewRotation::rotationKept()
{
    QFETCH(QString, mode);
    CViewFixture f;
    const QString log = f.Path("app.log");
    const QString conf = f.Path("logrotate.conf");
    QVERIFY(WriteFile(conf, QStringLiteral("\"%1\" {\n    %2\n    rotate 2\n}\n").arg(log, mode).toUtf8()));
    auto writer = std::make_unique<QFile>(log);
    QVERIFY(writer->open(QIODevice::WriteOnly | QIODevice::Append));
    const auto write = [&](const QByteArray &bytes) {
        QCOMPARE(writer->write(bytes), bytes.size());
        QVERIFY(writer->flush());
    };
    write("old 1\nold 2\n");
    CKavrixView *view = f.Open(log);
    write("old 3\n");
    CViewFixture::Tick(view);

    // Written after the last poll, before the rotation.
    write("old 4\n");
    QProcess logrotate;
    logrotate.start(m_strLogrotate, {QStringLiteral("-s"), f.Path("state"), QStringLiteral("-f"), conf});
    QVERIFY(logrotate.waitForFinished(30000));
    QVERIFY2(logrotate.exitCode() == 0, logrotate.readAllStandardError().constData());
    // In copytruncate mode "old 4" comes from the copy.
    QByteArray expected = "old 1\nold 2\nold 3\nold 4\n";
    if (mode == "create") {
        // The writer goes on in the rotated file a moment, then reopens.
        write("old 5\n");
        CViewFixture::Tick(view);
        expected += "old 5\n";
        QCOMPARE(DisplayText(view), expected);
        writer = std::make_unique<QFile>(log);
        QVERIFY(writer->open(QIODevice::WriteOnly | QIODevice::Append));
        write("new 1\n");
        // Three polls give the view time to read the rotated file to its end, add the marker and
        // then read the new file.
        CViewFixture::Tick(view, 3);
    } else {
        write("new 1\n");
        CViewFixture::Tick(view, 3);
    }
    const QByteArray shown = DisplayText(view);
    QVERIFY2(shown.startsWith(expected), shown.constData());
    const QList<QByteArray> rest = shown.mid(expected.size()).split('\n');
    // After the old lines come the marker, "new 1" and the empty piece after the last line feed,
    // so the split gives exactly 3 parts.
    QCOMPARE(rest.size(), 3);
    const QByteArray word = mode == "create" ? "rotated" : "truncated";
    QVERIFY2(QRegularExpression(QStringLiteral("^\u2500\u2500 %1 \\d\\d:\\d\\d:\\d\\d \u2500\u2500$").arg(QString::fromLatin1(word)))
                 .match(QString::fromUtf8(rest[0])).hasMatch(),
             rest[0].constData());
    QCOMPARE(rest[1], QByteArray("new 1"));
    write("new 2\n");
    CViewFixture::Tick(view);
    QVERIFY(DisplayText(view).endsWith("\nnew 1\nnew 2\n"));
}

void TestViewRotation::renamedAwayWhilePathMissing_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addRow("plain folder") << QByteArray("logs");
    QTest::addRow("folder name not UTF-8") << QByteArray("logs\xb5");
}

void TestViewRotation::renamedAwayWhilePathMissing()
{
    QFETCH(QByteArray, folder);
    CViewFixture f;
    f.SetSetup(QStringLiteral("KEEPROTATED"), QStringLiteral("1"));
    const CBytePath dir = CBytePath::FromText(f.m_dir.path()).Child(folder);
    // The folder is made from raw bytes through CBytePath and mkdir, so its name need not be valid
    // UTF-8.
    QVERIFY(::mkdir(dir.CStr(), 0700) == 0);
    const CBytePath log = dir.Child("app.log");
    const CBytePath old = dir.Child("app.log.1");
    QVERIFY(WriteFile(log, "a 1\n"));
    CKavrixView *view = f.Open(log.ToText());
    QVERIFY(AppendFile(log, "a 2\n"));
    // Renamed after the append, so the first poll must still take "a 2" from the file under its
    // new name.
    QVERIFY(::rename(log.CStr(), old.CStr()) == 0);
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), QByteArray("a 1\na 2\n"));
    QVERIFY(AppendFile(old, "a 3\n"));
    CViewFixture::Tick(view, 3); // no file at the path: the old one is read on
    QCOMPARE(DisplayText(view), QByteArray("a 1\na 2\na 3\n"));
    QVERIFY(WriteFile(log, "b 1\n"));
    CViewFixture::Tick(view, 2);
    const QList<QByteArray> lines = DisplayText(view).split('\n');
    // Three old lines, the marker, "b 1" and the empty piece after the final line feed make 6.
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines[3].contains("rotated"));
    QCOMPARE(lines[4], QByteArray("b 1"));
}

QTEST_MAIN(TestViewRotation)
#include "tst_viewrotation.moc"
