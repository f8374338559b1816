#include "platform/preparedmemory.h"
#include "tailview/textgrowth.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

// Blocks made ready on a helper thread and handed out by this program's
// operator new (linked in) for requests of exactly their size; the
// environment variable that turns that off, and the check at each growth of
// a display's buffers that switches it off when the blocks are not taken.
class TestPreparedMemory : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void takenBySizeAndGivenBack();
    void withdrawnWhilePreparing();
    void otherThreadsAndForeignPointers();
    void environmentSwitchesItOff_data();
    void environmentSwitchesItOff();
    void activeAsExpected();
    void growthChecksTheBlocksWereTaken_data();
    void growthChecksTheBlocksWereTaken();
};

namespace {
constexpr std::size_t kBytes = std::size_t(4) << 20;

bool WaitReady(CPreparedMemory::Ticket ticket)
{
    return QTest::qWaitFor([ticket] { return CPreparedMemory::StateOf(ticket) != CPreparedMemory::State::Preparing; },
                           10000)
           && CPreparedMemory::StateOf(ticket) == CPreparedMemory::State::Ready;
}
} // namespace

void TestPreparedMemory::cleanup()
{
    CPreparedMemory::SetPreparationDelay(0);
    CTextGrowth::SetThreshold(0);
    // On again after a test that switched it off.
    CPreparedMemory::SetActive();
    QTRY_COMPARE(CPreparedMemory::HeldCount(), 0);
}

void TestPreparedMemory::takenBySizeAndGivenBack()
{
    QVERIFY(CPreparedMemory::IsActive());
    const int takenBefore = CPreparedMemory::TakenCount();
    const CPreparedMemory::Ticket ticket = CPreparedMemory::Prepare(kBytes, 2);
    QVERIFY(ticket != 0);
    QCOMPARE(CPreparedMemory::HeldCount(), 2);
    QVERIFY(WaitReady(ticket));

    // Nothing is handed out before it is offered, nor for another size.
    char *const early = static_cast<char *>(::operator new(kBytes));
    QCOMPARE(CPreparedMemory::TakenCount(), takenBefore);
    ::operator delete(early);
    QCOMPARE(CPreparedMemory::Offer(ticket), 2);
    void *const other = ::operator new[](kBytes + 1);
    QCOMPARE(CPreparedMemory::TakenCount(), takenBefore);

    char *const block = static_cast<char *>(::operator new[](kBytes));
    QCOMPARE(CPreparedMemory::TakenCount(), takenBefore + 1);
    QCOMPARE(reinterpret_cast<std::uintptr_t>(block) % CPreparedMemory::kAlignment, 0u);
    std::memset(block, 'x', kBytes);
    QCOMPARE(block[kBytes - 1], 'x');
    // The block not taken goes back; the one taken stays with its owner.
    QCOMPARE(CPreparedMemory::Withdraw(ticket), 1);
    QCOMPARE(CPreparedMemory::HeldCount(), 1);
    ::operator delete[](other);
    QCOMPARE(CPreparedMemory::HeldCount(), 1);
    ::operator delete[](block);
    QCOMPARE(CPreparedMemory::HeldCount(), 0);
    // Withdrawn: a request of that size is the heap's again.
    void *const later = ::operator new(kBytes);
    QCOMPARE(CPreparedMemory::TakenCount(), takenBefore + 1);
    ::operator delete(later, kBytes);
}

void TestPreparedMemory::withdrawnWhilePreparing()
{
    CPreparedMemory::SetPreparationDelay(300);
    const CPreparedMemory::Ticket ticket = CPreparedMemory::Prepare(kBytes, 2);
    QVERIFY(ticket != 0);
    QCOMPARE(CPreparedMemory::StateOf(ticket), CPreparedMemory::State::Preparing);
    QCOMPARE(CPreparedMemory::Offer(ticket), 0);
    QCOMPARE(CPreparedMemory::Withdraw(ticket), 0);
    QCOMPARE(CPreparedMemory::StateOf(ticket), CPreparedMemory::State::None);
    // The helper gives the blocks back once it is done with them.
    QTRY_COMPARE(CPreparedMemory::HeldCount(), 0);
    // Blocks of a size nobody asks for are all given back.
    CPreparedMemory::SetPreparationDelay(0);
    const CPreparedMemory::Ticket unused = CPreparedMemory::Prepare(kBytes, 2);
    QVERIFY(WaitReady(unused));
    QCOMPARE(CPreparedMemory::Offer(unused), 2);
    QCOMPARE(CPreparedMemory::Withdraw(unused), 0);
    QCOMPARE(CPreparedMemory::HeldCount(), 0);
}

void TestPreparedMemory::otherThreadsAndForeignPointers()
{
    const int takenBefore = CPreparedMemory::TakenCount();
    const CPreparedMemory::Ticket ticket = CPreparedMemory::Prepare(kBytes, 1);
    QVERIFY(WaitReady(ticket));
    QCOMPARE(CPreparedMemory::Offer(ticket), 1);
    // Offered to this thread only.
    std::thread([] { ::operator delete(::operator new(kBytes)); }).join();
    QCOMPARE(CPreparedMemory::TakenCount(), takenBefore);
    char *const block = static_cast<char *>(::operator new[](kBytes));
    QCOMPARE(CPreparedMemory::TakenCount(), takenBefore + 1);
    CPreparedMemory::Withdraw(ticket);

    // A 2 MB aligned block from elsewhere is not taken for one of ours, also
    // while one of ours is out.
    void *foreign = nullptr;
    QCOMPARE(posix_memalign(&foreign, CPreparedMemory::kAlignment, kBytes), 0);
    QVERIFY(!CPreparedMemory::Give(foreign));
    QCOMPARE(CPreparedMemory::HeldCount(), 1);
    std::free(foreign);
    void *const aligned = ::operator new(kBytes, std::align_val_t(CPreparedMemory::kAlignment));
    ::operator delete(aligned, std::align_val_t(CPreparedMemory::kAlignment));
    void *const small = ::operator new(16, std::nothrow);
    QVERIFY(small);
    ::operator delete(small, std::nothrow);
    QCOMPARE(CPreparedMemory::HeldCount(), 1);
    ::operator delete[](block);
    QCOMPARE(CPreparedMemory::HeldCount(), 0);
}

void TestPreparedMemory::environmentSwitchesItOff_data()
{
    QTest::addColumn<QString>("value"); // null: not set
    QTest::addColumn<bool>("active");
    QTest::addRow("not set") << QString() << true;
    QTest::addRow("1") << QStringLiteral("1") << false;
    QTest::addRow("yes") << QStringLiteral("yes") << false;
    QTest::addRow("0") << QStringLiteral("0") << true;
    QTest::addRow("empty") << QStringLiteral("") << true;
}

void TestPreparedMemory::environmentSwitchesItOff()
{
    // The environment is read as the program starts: this test runs again in
    // a process of its own with the variable set.
    QFETCH(QString, value);
    QFETCH(bool, active);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LUMVUE_NO_PREPARED_MEMORY"));
    if (!value.isNull())
        environment.insert(QStringLiteral("LUMVUE_NO_PREPARED_MEMORY"), value);
    environment.insert(QStringLiteral("LUMVUE_TEST_EXPECT_ACTIVE"), active ? QStringLiteral("1") : QStringLiteral("0"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("activeAsExpected")});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("PASS   : TestPreparedMemory::activeAsExpected()"), output.constData());
}

void TestPreparedMemory::activeAsExpected()
{
    const QByteArray expected = qgetenv("LUMVUE_TEST_EXPECT_ACTIVE");
    if (expected.isEmpty())
        QSKIP("run by environmentSwitchesItOff in a process of its own");
    QCOMPARE(CPreparedMemory::IsActive(), expected == "1");
    const CPreparedMemory::Ticket ticket = CPreparedMemory::Prepare(kBytes, 1);
    QCOMPARE(ticket != 0, expected == "1");
    CPreparedMemory::Withdraw(ticket);
}

void TestPreparedMemory::growthChecksTheBlocksWereTaken_data()
{
    QTest::addColumn<bool>("take");
    QTest::addColumn<qsizetype>("textMeanwhile"); // display length reached while the blocks were made ready
    QTest::addColumn<bool>("stayOn");
    // The first growth (the buffers' size unknown) is to 2 MB: from 1 MB of
    // text Scintilla's own growth stays below that, from 1.5 MB it may not.
    QTest::addRow("taken") << true << qsizetype(0) << true;
    QTest::addRow("not taken, buffers smaller than the blocks") << false << qsizetype(0) << false;
    QTest::addRow("not taken, buffers may have grown past them") << false << qsizetype(1536) * 1024 << true;
}

void TestPreparedMemory::growthChecksTheBlocksWereTaken()
{
    QFETCH(bool, take);
    QFETCH(qsizetype, textMeanwhile);
    QFETCH(bool, stayOn);
    QVERIFY(CPreparedMemory::IsActive());
    constexpr qsizetype kMB = qsizetype(1) << 20;
    constexpr qsizetype kSlice = qsizetype(64) << 10;
    CTextGrowth::SetThreshold(kMB);
    if (stayOn)
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    else
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Growing a display's text to 2097152 bytes took 0 of "
                                                               "the 2 memory blocks made ready for it")));
    // What the buffers took, deleted as they would be.
    struct CTakenBlocks
    {
        ~CTakenBlocks() { Delete(); }
        void Delete()
        {
            for (void *block : blocks)
                ::operator delete(block);
            blocks.clear();
        }
        std::vector<void *> blocks;
    } taken;
    {
        CTextGrowth growth;
        QVERIFY(!growth.MustWait(kMB, kSlice));
        QVERIFY(growth.IsPreparing());
        if (textMeanwhile > 0)
            QVERIFY(!growth.MustWait(textMeanwhile, kSlice));
        const auto allocate = [&](qsizetype size) {
            QCOMPARE(size, 2 * kMB);
            if (take) {
                taken.blocks.push_back(::operator new(std::size_t(size))); // the text
                taken.blocks.push_back(::operator new(std::size_t(size))); // its styles
            }
        };
        bool grown = false;
        QTRY_VERIFY_WITH_TIMEOUT(grown || (grown = growth.GrowIfReady(allocate)), 10000);
        QCOMPARE(CPreparedMemory::IsActive(), stayOn);
        QCOMPARE(growth.Capacity(), 2 * kMB);
        QCOMPARE(CPreparedMemory::HeldCount(), int(taken.blocks.size()));
        // Near the new size the next blocks are made ready; switched off,
        // that growth is left to Scintilla.
        QVERIFY(!growth.MustWait(2 * kMB - 2 * kSlice, kSlice));
        QCOMPARE(growth.IsPreparing(), stayOn);
    }
    taken.Delete();
    QTRY_COMPARE(CPreparedMemory::HeldCount(), 0);
}

QTEST_GUILESS_MAIN(TestPreparedMemory)
#include "tst_preparedmemory.moc"
