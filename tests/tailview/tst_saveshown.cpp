// "Save as": what a display shows goes back into a file in the bytes of the
// followed file's encoding, at once or not at all, never over that file.

#include "modaldriver.h"
#include "tailview/shownfile.h"
#include "viewfixture.h"

#include <QFileDialog>
#include <QAbstractButton>
#include <QMessageBox>
#include <QSignalSpy>

#include <sys/mount.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines in CP949 ("오류" is BF C0 B7 F9) and in UTF-8.
const QByteArray kCp949Lines = "first line\n\xBF\xC0\xB7\xF9 at 10:00\nplain\n";
const QByteArray kUtf8Lines = "first line\n\xEC\x98\xA4\xEB\xA5\x98 at 10:00\nplain\n";

} // namespace

class TestSaveShown : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void cappedDisplayKeepsItsInvalidBytes();
    void followedFileRefused();
    void fullDiskLeavesTargetIntact();
};

void TestSaveShown::roundTrip_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("initial");  // in the file when it is opened
    QTest::addColumn<QByteArray>("appended"); // read by a poll after that
    QTest::addColumn<QString>("filter");      // empty: off
    QTest::addColumn<QByteArray>("expected"); // null: initial + appended

    QTest::addRow("CP949") << "CP949" << kCp949Lines << kCp949Lines << QString() << QByteArray();
    // A lone lead byte, a pair glibc steps over as one (A2 E8), bytes no
    // character starts with; and a character cut in two by the poll.
    QTest::addRow("CP949 invalid bytes") << "CP949" << QByteArray("a\x81\nb\xA2\xE8 c\xFF\xFE\n\xBF")
                                         << QByteArray("\xC0\xB7\xF9 \x80\n") << QString() << QByteArray();
    QTest::addRow("UTF-8") << "UTF-8" << kUtf8Lines << kUtf8Lines << QString() << QByteArray();
    // The file's own U+FFFD next to invalid bytes, a cut and an overlong form.
    QTest::addRow("UTF-8 invalid bytes") << "UTF-8" << QByteArray("a\xEF\xBF\xBD\xC3\x28\n\xFF\xEF\xBF\xBD\xEC")
                                         << QByteArray("\x98\xA4 \xC0\xAF\n") << QString() << QByteArray();
    QTest::addRow("over-long line") << "UTF-8" << QByteArray(1200, 'x') + "\xFF\n" << QByteArray(700, 'y') + '\n'
                                    << QString() << QByteArray();
    // Read line by line: written back in the encoding the lines were read in.
    QTest::addRow("auto, CP949 after ASCII lines") << "auto" << QByteArray("first line\nplain\n")
                                                   << QByteArray("\xBF\xC0\xB7\xF9 at 10:00\n") << QString()
                                                   << QByteArray();
    QTest::addRow("auto, UTF-8") << "auto" << kUtf8Lines << kUtf8Lines << QString() << QByteArray();
    QTest::addRow("auto, CP949 invalid bytes") << "auto" << QByteArray("a\x81\nb\xA2\xE8 c\xFF\xFE\n\xBF")
                                               << QByteArray("\xC0\xB7\xF9 \x80\n") << QString() << QByteArray();
    // The file's own U+FFFD in a UTF-8 line, and a line that is neither.
    QTest::addRow("auto, lines of both") << "auto" << QByteArray("a\xEF\xBF\xBD \xEC\x98\xA4\n")
                                         << QByteArray("\xFF x\n") << QString() << QByteArray();
    QTest::addRow("CP949 filtered") << "CP949" << kCp949Lines + "x\xFF\xBF\xC0\xB7\xF9\n" << kCp949Lines
                                    << QStringLiteral("오류")
                                    << QByteArray("\xBF\xC0\xB7\xF9 at 10:00\nx\xFF\xBF\xC0\xB7\xF9\n"
                                                  "\xBF\xC0\xB7\xF9 at 10:00\n");
    QTest::addRow("UTF-8 filtered") << "UTF-8" << kUtf8Lines + "\xFF plain\n" << kUtf8Lines << QStringLiteral("plain")
                                    << QByteArray("plain\n\xFF plain\nplain\n");
}

void TestSaveShown::roundTrip()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, initial);
    QFETCH(QByteArray, appended);
    QFETCH(QString, filter);
    QFETCH(QByteArray, expected);
    if (expected.isNull())
        expected = initial + appended;

    CViewFixture f(4000);
    f.SetSetup(QStringLiteral("ENCODING"), encoding);
    f.m_frame.m_bFilter = !filter.isEmpty();
    f.m_frame.m_strFilter = filter;
    const QString path = f.Path(QStringLiteral("app.log"));
    QVERIFY(WriteFile(path, initial));
    CKavrixView *view = f.Open(path);
    QVERIFY(view);
    QVERIFY(AppendFile(path, appended));
    CViewFixture::Tick(view);

    const QString target = f.Path(QStringLiteral("saved.log"));
    QVERIFY(WriteFile(target, "older text that goes"));
    QSignalSpy finished(&view->Saver(), &CShownTextSaver::finished);
    QVERIFY(view->Saver().Save(target, path));
    QVERIFY(finished.wait());
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(ReadAll(target), expected);
    // No temporary file is left beside it.
    QCOMPARE(QDir(f.Path(QString())).entryList({QStringLiteral("saved.log*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("saved.log")});
}

void TestSaveShown::cappedDisplayKeepsItsInvalidBytes()
{
    // The cap takes lines with invalid bytes from the top: the U+FFFDs that
    // stay still write the bytes they stand for, also after many lines went.
    CViewFixture f(4000);
    f.SetSetup(QStringLiteral("ENCODING"), QStringLiteral("UTF-8"));
    f.SetSetup(QStringLiteral("MAXLINES"), QStringLiteral("3"));
    const QString path = f.Path(QStringLiteral("app.log"));
    QVERIFY(WriteFile(path, QByteArray()));
    CKavrixView *view = f.Open(path);
    QVERIFY(view);
    QByteArray all;
    for (int i = 0; i < 200; ++i) {
        const QByteArray line = QByteArray::number(i) + char(0x80 + i % 64) + "\xEF\xBF\xBD" + char(0xF8 + i % 8) + '\n';
        all += line;
        QVERIFY(AppendFile(path, line));
        CViewFixture::Tick(view);
    }
    const QString target = f.Path(QStringLiteral("saved.log"));
    QSignalSpy finished(&view->Saver(), &CShownTextSaver::finished);
    QVERIFY(view->Saver().Save(target, path));
    QVERIFY(finished.wait());
    const QList<QByteArray> lines = all.split('\n');
    QCOMPARE(ReadAll(target), lines.mid(lines.size() - 4).join('\n'));
}

void TestSaveShown::followedFileRefused()
{
    CViewFixture f;
    const QString path = f.Path(QStringLiteral("app.log"));
    QVERIFY(WriteFile(path, "kept as it is\n"));
    const QString link = f.Path(QStringLiteral("link.log"));
    QVERIFY(QFile::link(path, link));
    CKavrixView *view = f.Open(path);
    QVERIFY(view);
    QVERIFY(AppendFile(path, "more\n"));
    CViewFixture::Tick(view);

    QVERIFY(!view->Saver().Save(path, path));
    QVERIFY(!view->Saver().Save(link, path));

    // The command says why, and writes nothing.
    CModalDriver driver;
    driver.When<QFileDialog>([&link](QFileDialog *dialog) {
        dialog->selectFile(link);
        static_cast<QDialog *>(dialog)->accept();
    });
    // The dialog's own question whether to replace a file that exists.
    driver.When<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
    QString message;
    driver.When<QMessageBox>([&message](QMessageBox *box) {
        message = box->text();
        box->accept();
    });
    view->OnFileSaveAs();
    QVERIFY2(driver.Problems().isEmpty(), qPrintable(driver.Problems().join(u'\n')));
    QVERIFY(message.contains(link));
    QCOMPARE(ReadAll(path), QByteArray("kept as it is\nmore\n"));
}

void TestSaveShown::fullDiskLeavesTargetIntact()
{
    CViewFixture f(4000);
    QTemporaryDir mountPoint;
    const QByteArray folder = QFile::encodeName(mountPoint.path());
    if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("a small tmpfs cannot be mounted here (needs root)");
    const auto unmount = qScopeGuard([&folder] { ::umount(folder.constData()); });

    const QString target = mountPoint.filePath(QStringLiteral("saved.log"));
    QVERIFY(WriteFile(target, "the old target\n"));
    const QString path = f.Path(QStringLiteral("app.log"));
    QVERIFY(WriteFile(path, QByteArray()));
    CKavrixView *view = f.Open(path);
    QVERIFY(view);
    // More than the tmpfs holds, in appends the size of the read buffer.
    for (int i = 0; i < 40; ++i) {
        QVERIFY(AppendFile(path, Pattern(3840)));
        CViewFixture::Tick(view);
    }

    QSignalSpy finished(&view->Saver(), &CShownTextSaver::finished);
    QVERIFY(view->Saver().Save(target, path));
    QVERIFY(finished.wait());
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!finished.at(0).at(1).toString().isEmpty());
    QCOMPARE(ReadAll(target), QByteArray("the old target\n"));
    QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("saved.log")});
}

QTEST_MAIN(TestSaveShown)
#include "tst_saveshown.moc"
