#include "filewriter.h"
#include "viewfixture.h"

#include <QProcess>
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

private:
    QString m_strLogrotate;
};

void TestViewRotation::initTestCase()
{
    m_strLogrotate = QStandardPaths::findExecutable(QStringLiteral("logrotate"));
    if (m_strLogrotate.isEmpty())
        m_strLogrotate = QStandardPaths::findExecutable(QStringLiteral("logrotate"),
                                                        {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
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
    const QString log = f.Path("app.log");
    const QString conf = f.Path("logrotate.conf");
    QVERIFY(WriteFile(conf, QStringLiteral("\"%1\" {\n    %2\n    rotate 2\n}\n").arg(log, mode).toUtf8()));

    // The writer keeps its file open in append mode, as a service does.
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
    QCOMPARE(DisplayText(view), QByteArray("old 1\nold 2\nold 3\n"));

    QProcess logrotate;
    logrotate.setWorkingDirectory(f.m_dir.path());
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
        QCOMPARE(DisplayText(view), QByteArray());
        QCOMPARE(f.m_frame.m_fileInfos.last(), QStringLiteral("0 bytes"));
        writer = std::make_unique<QFile>(log);
        QVERIFY(writer->open(QIODevice::WriteOnly | QIODevice::Append));
    }
    write("new 1\n");
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), QByteArray("new 1\n"));
    write("new 2\n");
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), QByteArray("new 1\nnew 2\n"));
    QCOMPARE(f.m_frame.m_fileInfos.last(), QStringLiteral("12 bytes"));
}

QTEST_MAIN(TestViewRotation)
#include "tst_viewrotation.moc"
