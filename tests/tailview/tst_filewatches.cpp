#include "tailview/filewatches.h"

#include "filewriter.h"

#include <QTemporaryDir>
#include <QTest>

#include <linux/magic.h>

// The kernel's hints about followed files: for local file systems only, each
// watch firing once, for its own file and no other in the same folder.
class TestFileWatches : public QObject
{
    Q_OBJECT
private slots:
    void localFileSystemsOnly_data();
    void localFileSystemsOnly();
    void firesOnceForItsOwnFile();
    void missingFileAndFolder();
};

void TestFileWatches::localFileSystemsOnly_data()
{
    QTest::addColumn<quint64>("type");
    QTest::addColumn<bool>("watchable");
    QTest::addRow("ext4") << quint64(EXT4_SUPER_MAGIC) << true;
    QTest::addRow("xfs") << quint64(XFS_SUPER_MAGIC) << true;
    QTest::addRow("btrfs") << quint64(BTRFS_SUPER_MAGIC) << true;
    QTest::addRow("tmpfs") << quint64(TMPFS_MAGIC) << true;
    QTest::addRow("overlay") << quint64(OVERLAYFS_SUPER_MAGIC) << true;
    QTest::addRow("nfs") << quint64(NFS_SUPER_MAGIC) << false;
    QTest::addRow("smb") << quint64(SMB_SUPER_MAGIC) << false;
    QTest::addRow("cifs") << quint64(0xFF534D42) << false;
    QTest::addRow("smb2") << quint64(0xFE534D42) << false;
    QTest::addRow("fuse (sshfs)") << quint64(0x65735546) << false;
    QTest::addRow("9p") << quint64(V9FS_MAGIC) << false;
    QTest::addRow("unknown") << quint64(0x12345678) << false;
}

void TestFileWatches::localFileSystemsOnly()
{
    QFETCH(quint64, type);
    QFETCH(bool, watchable);
    QCOMPARE(IsWatchableFileSystem(type), watchable);
}

void TestFileWatches::firesOnceForItsOwnFile()
{
    QTemporaryDir dir;
    const CBytePath a = CBytePath::FromText(dir.filePath(QStringLiteral("a.log")));
    const CBytePath b = CBytePath::FromText(dir.filePath(QStringLiteral("b.log")));
    QVERIFY(WriteFile(a, "a\n") && WriteFile(b, "b\n"));
    CFileWatches watches;
    const char keys[3] = {'a', 'b', 'c'};
    QString fired;
    const auto watch = [&](const char &key, const CBytePath &path) {
        return watches.Watch(&key, path, [&fired, &key] { fired += QLatin1Char(key); });
    };
    // Two views of one file share the kernel's watch.
    QVERIFY(watch(keys[0], a) && watch(keys[1], b) && watch(keys[2], a));
    QCOMPARE(watches.WatchCount(), 3);

    // A neighbour in the same folder wakes only its own.
    QVERIFY(AppendFile(b, "more\n"));
    QTRY_COMPARE(fired, QStringLiteral("b"));
    QVERIFY(!watches.IsWatching(&keys[1]) && watches.IsWatching(&keys[0]));
    QVERIFY(AppendFile(a, "more\n"));
    QTRY_VERIFY(fired == QStringLiteral("bac") || fired == QStringLiteral("bca"));
    QCOMPARE(watches.WatchCount(), 0);

    // Fired once: later writes are told to nobody until watched again, and
    // a key unwatched is told nothing.
    QVERIFY(AppendFile(a, "again\n"));
    QVERIFY(watch(keys[0], a) && watch(keys[1], b));
    watches.Unwatch(&keys[0]);
    QVERIFY(AppendFile(a, "again\n") && AppendFile(b, "again\n"));
    QTRY_COMPARE(fired.size(), 4);
    QCOMPARE(fired.back(), QLatin1Char('b'));

    // Replaced under its name, and removed.
    QVERIFY(watch(keys[0], a));
    QVERIFY(WriteFile(b, "new\n"));
    QVERIFY(::rename(b.CStr(), a.CStr()) == 0);
    QTRY_COMPARE(fired.size(), 5);
    QVERIFY(watch(keys[0], a));
    QVERIFY(QFile::remove(a.ToText()));
    QTRY_COMPARE(fired.size(), 6);
}

void TestFileWatches::missingFileAndFolder()
{
    QTemporaryDir dir;
    CFileWatches watches;
    const char key = 'k';
    int fired = 0;
    // A file yet to come is watched through its folder.
    const CBytePath later = CBytePath::FromText(dir.filePath(QStringLiteral("later.log")));
    QVERIFY(watches.Watch(&key, later, [&fired] { ++fired; }));
    QVERIFY(WriteFile(later, "here\n"));
    QTRY_COMPARE(fired, 1);

    // Its folder gone: nothing to watch; the views poll.
    const QString sub = dir.filePath(QStringLiteral("sub"));
    const CBytePath inSub = CBytePath::FromText(sub + QStringLiteral("/x.log"));
    QVERIFY(!watches.Watch(&key, inSub, [&fired] { ++fired; }));
    QVERIFY(!watches.IsWatching(&key));

    // The folder removed under a watch: the watch fires and is gone.
    QVERIFY(QDir().mkdir(sub) && WriteFile(inSub, "x\n"));
    QVERIFY(watches.Watch(&key, inSub, [&fired] { ++fired; }));
    QVERIFY(QDir(sub).removeRecursively());
    QTRY_COMPARE(fired, 2);
    QVERIFY(!watches.IsWatching(&key));
    QTRY_COMPARE(watches.WatchCount(), 0);
}

QTEST_GUILESS_MAIN(TestFileWatches)
#include "tst_filewatches.moc"
