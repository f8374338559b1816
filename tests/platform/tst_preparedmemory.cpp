#include "platform/preparedmemory.h"

#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

// Blocks made ready on a helper thread and handed out by this program's
// operator new (linked in) for requests of exactly their size.
class TestPreparedMemory : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void takenBySizeAndGivenBack();
    void withdrawnWhilePreparing();
    void otherThreadsAndForeignPointers();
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

QTEST_GUILESS_MAIN(TestPreparedMemory)
#include "tst_preparedmemory.moc"
