#include "filewriter.h"
#include "viewfixture.h"

#include "platform/preparedmemory.h"
#include "platform/setupsettings.h"
#include "tailview/textgrowth.h"

#include <QFile>
#include <QTest>

// A large display's text buffers grow into memory made ready for them (the
// program's operator new is linked in, except in sanitizer builds, where
// Scintilla grows them itself): the display still shows the file byte for
// byte, and no block is left once the display is emptied or closed.
class TestTextGrowth : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void growsThroughPreparedSizes_data();
    void growsThroughPreparedSizes();
    void emptiedWhilePreparing_data();
    void emptiedWhilePreparing();

private:
    bool m_bPrepared = false; // the program's operator new is linked in
};

namespace {
// Small, so that a few megabytes grow through several sizes.
constexpr qsizetype kThreshold = qsizetype(1) << 20;

QStringList LogLines(int count)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("2026-12-17 02:%1 INFO worker %2 handled request %3 in 12 ms")
                         .arg(i % 60, 2, 10, QLatin1Char('0'))
                         .arg(i % 7)
                         .arg(i));
    return lines;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

void TestTextGrowth::initTestCase()
{
    m_bPrepared = CPreparedMemory::IsActive();
}

void TestTextGrowth::init()
{
    CTextGrowth::SetThreshold(kThreshold);
}

void TestTextGrowth::cleanup()
{
    CTextGrowth::SetThreshold(0);
    CPreparedMemory::SetPreparationDelay(0);
    // Nothing stays once the view has gone (a helper may still be finishing
    // a block nobody wants any more).
    QTRY_COMPARE_WITH_TIMEOUT(CPreparedMemory::HeldCount(), 0, 10000);
}

void TestTextGrowth::growsThroughPreparedSizes_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addRow("blocks ready ahead") << 0;
    QTest::addRow("text waits for the blocks") << 400;
}

void TestTextGrowth::growsThroughPreparedSizes()
{
    QFETCH(int, delayMs);
    CPreparedMemory::SetPreparationDelay(delayMs);
    const int takenBefore = CPreparedMemory::TakenCount();
    CViewFixture f(CSetupSettings::kMaxBufferSize);
    f.SetSetup(QStringLiteral("WRAPMODE"), QStringLiteral("0")); // quicker, and the same buffers
    // About 4.5 MB: the buffers grow through several sizes.
    CKavrixView *view = FollowGrowingFile(f, QStringLiteral("grow.log"), LogLines(70000));
    QVERIFY(view);
    CScintillaWnd &edit = view->GetEditCtrl();
    QTRY_VERIFY_WITH_TIMEOUT(!edit.HasPendingText(), 60000);
    const QByteArray file = FileBytes(f.Path(QStringLiteral("grow.log")));
    QVERIFY(file.size() > 4 * kThreshold);
    QCOMPARE(DisplayText(view), file);
    if (!m_bPrepared) {
        QCOMPARE(edit.GrownCapacity(), 0);
        QCOMPARE(CPreparedMemory::TakenCount(), takenBefore);
        return;
    }
    // Both blocks (text and styles) of at least two sizes were taken (the
    // first may come after Scintilla grew the buffers past it itself), and
    // the check at each growth found nothing amiss.
    QVERIFY(CPreparedMemory::IsActive());
    QTRY_VERIFY_WITH_TIMEOUT(!edit.IsGrowthPreparing(), 10000);
    QVERIFY(edit.GrownCapacity() > file.size());
    QVERIFY2(CPreparedMemory::TakenCount() - takenBefore >= 4,
             qPrintable(QString::number(CPreparedMemory::TakenCount() - takenBefore)));
    QCOMPARE(CPreparedMemory::HeldCount(), 2);
    f.m_frame.CloseAllDocuments();
    QCOMPARE(CPreparedMemory::HeldCount(), 0);
}

void TestTextGrowth::emptiedWhilePreparing_data()
{
    QTest::addColumn<bool>("reload");
    QTest::addRow("cleared") << false;
    QTest::addRow("reloaded") << true;
}

void TestTextGrowth::emptiedWhilePreparing()
{
    QFETCH(bool, reload);
    if (!m_bPrepared)
        QSKIP("no memory is made ready without the program's operator new");
    CPreparedMemory::SetPreparationDelay(600);
    const int takenBefore = CPreparedMemory::TakenCount();
    CViewFixture f(CSetupSettings::kMaxBufferSize);
    f.SetSetup(QStringLiteral("WRAPMODE"), QStringLiteral("0")); // quicker, and the same buffers
    CKavrixView *view = FollowGrowingFile(f, QStringLiteral("grow.log"), LogLines(25000));
    QVERIFY(view);
    CScintillaWnd &edit = view->GetEditCtrl();
    QTRY_VERIFY_WITH_TIMEOUT(edit.IsGrowthPreparing(), 30000);
    const QString path = f.Path(QStringLiteral("grow.log"));
    if (reload) {
        QVERIFY(view->OnReloadRequest());
    } else {
        view->ClearDisplay();
        QVERIFY(AppendFile(path, "after the clear\n"));
        CViewFixture::Tick(view);
    }
    QVERIFY(!edit.IsGrowthPreparing());
    QTRY_VERIFY_WITH_TIMEOUT(!edit.HasPendingText(), 30000);
    const QByteArray shown = DisplayText(view);
    if (reload) {
        // The file's last bytes, as many as the buffer holds.
        const QByteArray file = FileBytes(path);
        QVERIFY(shown.size() > CSetupSettings::kMaxBufferSize / 2 && shown.size() <= CSetupSettings::kMaxBufferSize);
        QVERIFY(file.endsWith(shown));
    } else {
        QCOMPARE(shown, QByteArray("after the clear\n"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(CPreparedMemory::HeldCount(), 0, 10000);
    QCOMPARE(CPreparedMemory::TakenCount(), takenBefore);
    QCOMPARE(edit.GrownCapacity(), 0);
}

QTEST_MAIN(TestTextGrowth)
#include "tst_textgrowth.moc"
