#include <cstdio>
#include "filewriter.h"
#include "tailview/tailfollower.h"

#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include <unistd.h>

// What one poll of a real file reads, and how the follower treats files that
// shrink, vanish, are no regular files, or fail halfway.
class TestTailFollower : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void reloadTail_data();
    void reloadTail();
    void readsOneBufferPerPoll();
    void shrinkAndDisappear();
    void replacedByAnotherFile();
    void rotatedReadToItsEnd_data();
    void rotatedReadToItsEnd();
    void truncatedAndRegrown_data();
    void truncatedAndRegrown();
    void fingerprintReadOnlyOnGrowth();
    void notRegularFiles_data();
    void notRegularFiles();
    void beyondTwoGiB();
    void failureAfterOpen_data();
    void failureAfterOpen();
    void noDescriptorLeft();

private:
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
    static constexpr qint64 kSize = 1000;
    std::vector<char> m_buf = std::vector<char>(kSize + 1);
};

void TestTailFollower::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTailFollower::reloadTail_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addRow("empty") << qint64(0);
    QTest::addRow("shorter than the buffer") << qint64(300);
    QTest::addRow("exactly the buffer") << kSize;
    QTest::addRow("buffer + 37") << kSize + 37;
    QTest::addRow("ten buffers") << 10 * kSize + 1;
}

void TestTailFollower::reloadTail()
{
    QFETCH(qint64, fileSize);
    const QByteArray content = Pattern(fileSize);
    QVERIFY(WriteFile(Path("log"), content));
    m_buf.assign(m_buf.size(), 'X');

    CTailFollower follower;
    follower.SetPath(CBytePath::FromText(Path("log")));
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);
    const QByteArray tail = content.right(kSize);
    QCOMPARE(QByteArray(m_buf.data(), follower.ChunkLength()), tail);
    QCOMPARE(m_buf[size_t(follower.ChunkLength())], '\0');
    QCOMPARE(follower.ReadPos(), fileSize);
    QCOMPARE(follower.FileLength(), fileSize);
    QVERIFY(!follower.IsReloadPending());
    QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::Unchanged);
}

void TestTailFollower::readsOneBufferPerPoll()
{
    QVERIFY(WriteFile(Path("log"), "start\n"));
    CTailFollower follower;
    follower.SetPath(CBytePath::FromText(Path("log")));
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);

    const QByteArray grown = Pattern(3 * kSize - 5);
    QVERIFY(AppendFile(Path("log"), grown));
    QByteArray seen;
    for (int poll = 0; poll < 3; ++poll) {
        QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::DataAdded);
        QCOMPARE(follower.ChunkLength(), poll < 2 ? kSize : kSize - 5);
        seen += QByteArray(m_buf.data(), follower.ChunkLength());
    }
    QCOMPARE(seen, grown);
    QCOMPARE(follower.ReadPos(), 6 + grown.size());
    QCOMPARE(follower.FileLength(), 6 + grown.size());
    QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::Unchanged);
}

void TestTailFollower::shrinkAndDisappear()
{
    QVERIFY(WriteFile(Path("log"), Pattern(500)));
    CTailFollower follower;
    follower.SetPath(CBytePath::FromText(Path("log")));
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);

    QVERIFY(WriteFile(Path("log"), "short\n"));
    QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::Truncated);
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);
    QCOMPARE(QByteArray(m_buf.data()), QByteArray("short\n"));

    QVERIFY(QFile::remove(Path("log")));
    QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::Unavailable);
    QVERIFY(follower.IsReloadPending());
    QCOMPARE(follower.Problem(), FileProblem::Missing);
    QCOMPARE(follower.ReadPos(), 6); // kept while the file is away
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::Unavailable);

    QVERIFY(WriteFile(Path("log"), "again\n"));
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);
    QVERIFY(!follower.IsReloadPending());
    QCOMPARE(follower.Problem(), FileProblem::None);
    QCOMPARE(QByteArray(m_buf.data()), QByteArray("again\n"));
}

void TestTailFollower::replacedByAnotherFile()
{
    QVERIFY(WriteFile(Path("log"), "old 1\nold 2\n"));
    CTailFollower follower;
    follower.SetPath(CBytePath::FromText(Path("log")));
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);

    // Rotated between two polls, and the new file is already longer than
    // what was read of the old one.
    QVERIFY(WriteFile(Path("log.new"), "new 1\nnew 2\nnew 3\n"));
    QVERIFY(::rename(QFile::encodeName(Path("log.new")).constData(), QFile::encodeName(Path("log")).constData()) == 0);
    QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::Truncated);
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);
    QCOMPARE(QByteArray(m_buf.data()), QByteArray("new 1\nnew 2\nnew 3\n"));

    // From then on it is followed as usual.
    QVERIFY(AppendFile(Path("log"), "new 4\n"));
    QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::DataAdded);
    QCOMPARE(QByteArray(m_buf.data()), QByteArray("new 4\n"));
}

void TestTailFollower::rotatedReadToItsEnd_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QString>("rotation");
    QTest::addColumn<CTailFollower::Replacement>("replacement");
    // The old file is found again by listing its folder, whose name need not
    // be UTF-8.
    const QList<std::pair<const char *, QByteArray>> folders{{"plain", "logs"}, {"not UTF-8", "logs\xb5"}};
    for (const auto &[label, folder] : folders) {
        QTest::addRow("%s folder, renamed away", label) << folder << "renamed away" << CTailFollower::Replacement::Rotated;
        QTest::addRow("%s folder, renamed and created", label) << folder << "renamed and created"
                                                               << CTailFollower::Replacement::Rotated;
        QTest::addRow("%s folder, copied and truncated", label) << folder << "copied and truncated"
                                                                << CTailFollower::Replacement::Truncated;
    }
}

// With rotated files kept, what the old file gained after the last poll is
// read before the new file starts.
void TestTailFollower::rotatedReadToItsEnd()
{
    QFETCH(QByteArray, folder);
    QFETCH(QString, rotation);
    QFETCH(CTailFollower::Replacement, replacement);
    const CBytePath dir = CBytePath::FromText(m_dir->path()).Child(folder);
    QVERIFY(::mkdir(dir.CStr(), 0700) == 0);
    const CBytePath log = dir.Child("app.log");
    const CBytePath old = dir.Child("app.log.1");
    QVERIFY(WriteFile(log, "old 1\nold 2\n"));
    CTailFollower follower;
    follower.SetKeepRotated(true);
    follower.SetPath(log);
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);
    QVERIFY(AppendFile(log, "old 3\n"));

    if (rotation == "copied and truncated") {
        QVERIFY(WriteFile(old, "old 1\nold 2\nold 3\n"));
        QVERIFY(::truncate(log.CStr(), 0) == 0);
        QVERIFY(AppendFile(log, "new 1\n"));
    } else {
        QVERIFY(::rename(log.CStr(), old.CStr()) == 0);
        if (rotation == "renamed and created")
            QVERIFY(WriteFile(log, "new 1\n"));
    }
    QByteArray read;
    PollResult result = PollResult::Unchanged;
    for (int poll = 0; poll < 5 && result != PollResult::Restarted; ++poll) {
        result = follower.ReadNewData(m_buf.data(), kSize);
        QVERIFY2(result != PollResult::Unavailable && result != PollResult::Truncated,
                 qPrintable(QStringLiteral("poll %1").arg(poll)));
        if (result == PollResult::DataAdded)
            read += QByteArray(m_buf.data(), follower.ChunkLength());
        if (rotation == "renamed away" && poll == 1)
            QVERIFY(WriteFile(log, "new 1\n"));
    }
    QCOMPARE(read, QByteArray("old 3\n"));
    QCOMPARE(result, PollResult::Restarted);
    QCOMPARE(follower.LastReplacement(), replacement);
    QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::DataAdded);
    QCOMPARE(QByteArray(m_buf.data(), follower.ChunkLength()), QByteArray("new 1\n"));
}

void TestTailFollower::truncatedAndRegrown_data()
{
    QTest::addColumn<QByteArray>("first");  // at the reload
    QTest::addColumn<QByteArray>("grown");  // appended and read before the truncation
    QTest::addColumn<QByteArray>("after");  // the whole file after truncate and regrowth
    const QByteArray longer = Pattern(3 * kSize, 'b');
    QTest::addRow("whole file read") << QByteArray("01 old\n") << QByteArray() << QByteArray("01 new start\n02 more\n");
    QTest::addRow("from the middle of a long file")
        << Pattern(2 * kSize) << QByteArray() << longer;
    QTest::addRow("empty at the reload, first bytes from a later read")
        << QByteArray() << QByteArray("first old line\n") << QByteArray("other first line, longer\n");
    QTest::addRow("shorter than the fingerprint, then grown past it")
        << QByteArray("ab") << Pattern(200) << QByteArray("ab") + Pattern(300, 'c');
    // The first bytes stay: the bytes before the read position tell.
    const QByteArray header = QByteArray("# service log, format 3, fields: time level source message").leftJustified(95, ' ') + '\n';
    QByteArray oldLines, newLines;
    for (int i = 1; i <= 12; ++i) {
        oldLines += QByteArray::number(1000 + i) + " old line\n";
        newLines += QByteArray::number(2000 + i) + " new line, longer\n";
    }
    QTest::addRow("fixed header line")
        << header + oldLines << QByteArray() << header + newLines;
    QTest::addRow("fixed header line, last read shorter than the mark")
        << header + oldLines << QByteArray("1013 old\n") << header + newLines;
}

void TestTailFollower::truncatedAndRegrown()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, grown);
    QFETCH(QByteArray, after);
    QVERIFY(WriteFile(Path("log"), first));
    CTailFollower follower;
    follower.SetPath(CBytePath::FromText(Path("log")));
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);
    if (!grown.isEmpty()) {
        QVERIFY(AppendFile(Path("log"), grown));
        QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::DataAdded);
    }
    QVERIFY(after.size() > follower.ReadPos());

    // Truncated in place (same inode) and written past the read position
    // between two polls.
    QFile file(Path("log"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(0));
    QCOMPARE(file.write(after), after.size());
    file.close();
    QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::Truncated);
    QCOMPARE(follower.LastReplacement(), CTailFollower::Replacement::Truncated);
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);
    QCOMPARE(QByteArray(m_buf.data(), follower.ChunkLength()), after.right(kSize));

    // Plain growth after that is growth again.
    QVERIFY(AppendFile(Path("log"), "next\n"));
    QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::DataAdded);
    QCOMPARE(QByteArray(m_buf.data(), follower.ChunkLength()), QByteArray("next\n"));
}

// Counts the extra reads of the fingerprint.
class CCountingFollower : public CTailFollower
{
public:
    int m_nReadsAt = 0;

protected:
    qint64 ReadFileAt(CSharedFile &file, qint64 offset, char *buffer, qint64 count) override
    {
        ++m_nReadsAt;
        return CTailFollower::ReadFileAt(file, offset, buffer, count);
    }
};

void TestTailFollower::fingerprintReadOnlyOnGrowth()
{
    QVERIFY(WriteFile(Path("log"), "line 1\n"));
    CCountingFollower follower;
    follower.SetPath(CBytePath::FromText(Path("log")));
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);
    for (int poll = 0; poll < 5; ++poll)
        QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::Unchanged);
    QCOMPARE(follower.m_nReadsAt, 0);
    for (int poll = 0; poll < 3; ++poll) {
        QVERIFY(AppendFile(Path("log"), "more\n"));
        QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::DataAdded);
    }
    QCOMPARE(follower.m_nReadsAt, 6); // two short reads per poll that finds growth
    // A rotation is seen by the identity alone.
    QVERIFY(WriteFile(Path("log.new"), "rotated, and longer than before\n"));
    QVERIFY(::rename(QFile::encodeName(Path("log.new")).constData(), QFile::encodeName(Path("log")).constData()) == 0);
    QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::Truncated);
    QCOMPARE(follower.LastReplacement(), CTailFollower::Replacement::Rotated);
    QCOMPARE(follower.m_nReadsAt, 6);
}

void TestTailFollower::notRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("available");
    QTest::addColumn<FileProblem>("problem");
    QTest::addRow("fifo without writer") << "fifo" << false << FileProblem::NotRegular;
    QTest::addRow("directory") << "dir" << false << FileProblem::NotRegular;
    QTest::addRow("socket") << "socket" << false << FileProblem::NotRegular;
    QTest::addRow("character device") << "/dev/zero" << false << FileProblem::NotRegular;
    QTest::addRow("missing") << "missing" << false << FileProblem::Missing;
    QTest::addRow("missing folder on the way") << "nodir/log" << false << FileProblem::Missing;
    QTest::addRow("file in place of a folder") << "file/log" << false << FileProblem::Missing;
    QTest::addRow("dangling link") << "dangling" << false << FileProblem::Missing;
    QTest::addRow("link loop") << "loop" << false << FileProblem::LinkLoop;
    QTest::addRow("no read permission") << "unreadable" << false << FileProblem::NoPermission;
    QTest::addRow("folder without search permission") << "closed/log" << false << FileProblem::NoPermission;
    QTest::addRow("link to a file") << "link" << true << FileProblem::None;
}

void TestTailFollower::notRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, available);
    QFETCH(FileProblem, problem);

    QString path = Path(kind);
    if (kind == "unreadable" || kind == "closed/log") {
        if (::geteuid() == 0)
            QSKIP("permissions do not hold for root");
        if (kind == "closed/log") {
            QVERIFY(QDir().mkdir(Path("closed")));
            QVERIFY(WriteFile(path, "secret\n"));
            QVERIFY(QFile::setPermissions(Path("closed"), QFile::ReadOwner | QFile::WriteOwner));
        } else {
            QVERIFY(WriteFile(path, "secret\n"));
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        }
    }
    if (kind == "file/log")
        QVERIFY(WriteFile(Path("file"), "x\n"));
    if (kind == "fifo")
        QVERIFY(MakeFifo(path));
    else if (kind == "dir")
        QVERIFY(QDir().mkdir(path));
    else if (kind == "socket")
        QVERIFY(MakeSocketFile(path));
    else if (kind == "dangling")
        QVERIFY(QFile::link(Path("nowhere"), path));
    else if (kind == "loop") {
        QVERIFY(QFile::link(Path("loop.b"), path));
        QVERIFY(QFile::link(path, Path("loop.b")));
    }
    else if (kind == "link") {
        QVERIFY(WriteFile(Path("target"), "via link\n"));
        QVERIFY(QFile::link(Path("target"), path));
    } else if (kind.startsWith('/'))
        path = kind;

    CTailFollower follower;
    follower.SetPath(CBytePath::FromText(path));
    const PollResult expected = available ? PollResult::DataAdded : PollResult::Unavailable;
    // Neither call may block: a FIFO with no writer would wait forever.
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), expected);
    QCOMPARE(follower.ReadNewData(m_buf.data(), kSize),
             available ? PollResult::Unchanged : PollResult::Unavailable);
    QCOMPARE(follower.IsReloadPending(), !available);
    QCOMPARE(follower.Problem(), problem);
    if (kind == "closed/log")
        QVERIFY(QFile::setPermissions(Path("closed"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (available)
        QCOMPARE(QByteArray(m_buf.data()), QByteArray("via link\n"));
}

void TestTailFollower::beyondTwoGiB()
{
    const qint64 hole = 3LL << 30;
    {
        QFile file(Path("big"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(hole)); // sparse: costs no disk space
    }
    QVERIFY(AppendFile(Path("big"), "tail\n"));

    CTailFollower follower;
    follower.SetPath(CBytePath::FromText(Path("big")));
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);
    QCOMPARE(follower.FileLength(), hole + 5);
    QCOMPARE(follower.ReadPos(), hole + 5);
    QCOMPARE(QByteArray(m_buf.data(), kSize), QByteArray(kSize - 5, '\0') + "tail\n");

    QVERIFY(AppendFile(Path("big"), "more\n"));
    QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::DataAdded);
    QCOMPARE(QByteArray(m_buf.data(), follower.ChunkLength()), QByteArray("more\n"));
    QCOMPARE(follower.ReadPos(), hole + 10);
    QCOMPARE(follower.FileLength(), hole + 10);
}

// A follower whose seek or read fails once the file is open.
class CFailingFollower : public CTailFollower
{
public:
    bool m_bFailSeek = false;
    bool m_bFailRead = false;

protected:
    bool SeekFile(CSharedFile &file, qint64 offset) override
    {
        return !m_bFailSeek && CTailFollower::SeekFile(file, offset);
    }
    qint64 ReadFile(CSharedFile &file, char *buffer, qint64 count) override
    {
        return m_bFailRead ? -1 : CTailFollower::ReadFile(file, buffer, count);
    }
};

void TestTailFollower::failureAfterOpen_data()
{
    QTest::addColumn<bool>("seek");
    QTest::addRow("seek fails") << true;
    QTest::addRow("read fails") << false;
}

void TestTailFollower::failureAfterOpen()
{
    QFETCH(bool, seek);
    QVERIFY(WriteFile(Path("log"), "one\n"));
    CFailingFollower follower;
    follower.SetPath(CBytePath::FromText(Path("log")));
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);

    QVERIFY(AppendFile(Path("log"), "two\n"));
    (seek ? follower.m_bFailSeek : follower.m_bFailRead) = true;
    QCOMPARE(follower.ReadNewData(m_buf.data(), kSize), PollResult::Unavailable);
    QVERIFY(follower.IsReloadPending());
    QCOMPARE(follower.Problem(), FileProblem::ReadError);
    QCOMPARE(follower.ReadPos(), 4);
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::Unavailable);
    QCOMPARE(follower.ReadPos(), 4);

    follower.m_bFailSeek = follower.m_bFailRead = false;
    QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);
    QCOMPARE(QByteArray(m_buf.data()), QByteArray("one\ntwo\n"));
}

void TestTailFollower::noDescriptorLeft()
{
    QVERIFY(MakeFifo(Path("fifo")));
    QVERIFY(QDir().mkdir(Path("dir")));
    QVERIFY(WriteFile(Path("log"), ""));
    const int before = OpenDescriptorCount();

    CTailFollower follower;
    CTailFollower odd;
    follower.SetPath(CBytePath::FromText(Path("log")));
    for (int poll = 0; poll < 1000; ++poll) {
        if (poll % 3 == 0)
            QVERIFY(AppendFile(Path("log"), "line\n"));
        if (poll == 500)
            QVERIFY(WriteFile(Path("log"), ""));
        if (follower.ReadNewData(m_buf.data(), kSize) == PollResult::Truncated)
            QCOMPARE(follower.ReloadTail(m_buf.data(), kSize), PollResult::DataAdded);
        odd.SetPath(CBytePath::FromText(Path(poll % 2 ? "fifo" : "dir")));
        QCOMPARE(odd.ReloadTail(m_buf.data(), kSize), PollResult::Unavailable);
    }
    QCOMPARE(OpenDescriptorCount(), before);
}

QTEST_GUILESS_MAIN(TestTailFollower)
#include "tst_tailfollower.moc"
