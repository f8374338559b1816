// The favourites store on a real profile file, and the geometry of the
// favourites windows.
#include "favorites/favoritegeometry.h"
#include "favorites/favoritestore.h"
#include "platform/profile.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Keys of the map in its iteration order, which is the order the tests compare.
QStringList Names(const FavoriteMap &map)
{
    QStringList names;
    for (const auto &entry : map)
        names << entry.first;
    return names;
}

} // namespace

class TestFavoriteStore : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Each test gets a fresh profile file (p1.ini, p2.ini and so on) in one temporary folder,
        // so no test sees another test's favourites.
        m_strPath = m_dir.filePath(QStringLiteral("p%1.ini").arg(++m_nFile));
    }

    void addRules_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::addColumn<QStringList>("expectedPaths");
        // The second Add of a name, in any letter case, replaces the path, while the spelling
        // stored first is kept.
        QTest::addRow("same name twice keeps the second path")
            << QStringList{"Server", "Server"} << QStringList{"/a.log", "/b.log"} << QStringList{"Server"}
            << QStringList{"/b.log"};
        QTest::addRow("other letter case replaces, first spelling stays")
            << QStringList{"Server", "server"} << QStringList{"/a.log", "/b.log"} << QStringList{"Server"}
            << QStringList{"/b.log"};
        QTest::addRow("same path under two names")
            << QStringList{"one", "two"} << QStringList{"/same.log", "/same.log"} << QStringList{"one", "two"}
            << QStringList{"/same.log", "/same.log"};
        QTest::addRow("blanks and separators kept as typed")
            << QStringList{" ", " a/b\\c=d;e ", "서버 로그"} << QStringList{"/1", "/2", "/3"}
            << QStringList{" ", " a/b\\c=d;e ", "서버 로그"} << QStringList{"/1", "/2", "/3"};
    }
    void addRules()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, paths);
        QFETCH(QStringList, expectedNames);
        QFETCH(QStringList, expectedPaths);
        {
            CProfile profile(m_strPath);
            for (qsizetype i = 0; i < names.size(); ++i)
                QVERIFY(Favorites::Add(profile, names.at(i), CBytePath::FromText(paths.at(i))));
        }
        // Read back by a later run of the program.
        CProfile reread(m_strPath);
        FavoriteMap cache;
        QCOMPARE(Favorites::Load(reread, cache), Favorites::LoadResult::Loaded);
        QCOMPARE(Names(cache), expectedNames);
        QStringList loadedPaths;
        for (const auto &entry : cache)
            loadedPaths << entry.second.ToText();
        QCOMPARE(loadedPaths, expectedPaths);
    }

    void namesThatCannotBeStored()
    {
        CProfile profile(m_strPath);
        // An empty name and a name of kMaxNameLength + 1 characters are refused; exactly
        // kMaxNameLength is the longest accepted, and the refused calls leave nothing stored.
        QVERIFY(!Favorites::Add(profile, QString(), CBytePath::FromBytes("/x")));
        QVERIFY(!Favorites::Add(profile, QString(Favorites::kMaxNameLength + 1, QLatin1Char('n')), CBytePath::FromBytes("/x")));
        const QString longest(Favorites::kMaxNameLength, QLatin1Char('n'));
        QVERIFY(Favorites::Add(profile, longest, CBytePath::FromBytes("/longest")));
        FavoriteMap cache;
        Favorites::Load(profile, cache);
        QCOMPARE(Names(cache), QStringList{longest});
    }

    void loadOrderIsByteOrder()
    {
        // Stored in an order that differs from the wanted one.
        const QStringList stored{QStringLiteral("서버"), QStringLiteral("banana"), QStringLiteral("Zebra"),
                                 QStringLiteral("\U0001F600 smile"), QStringLiteral("\uFF21 wide"),
                                 QStringLiteral("Apple"), QStringLiteral("_under")};
        CProfile profile(m_strPath);
        for (const QString &name : stored)
            QVERIFY(Favorites::Add(profile, name, CBytePath::FromText(QStringLiteral("/log/") + name)));
        FavoriteMap cache;
        // Worked order by the leading UTF-8 byte: 'A' 0x41 and 'Z' 0x5A, then '_' 0x5F, then 'b'
        // 0x62, then Hangul syllables from 0xEA, then U+FF21 at 0xEF, then U+1F600 at 0xF0.
        QCOMPARE(Favorites::Load(profile, cache), Favorites::LoadResult::Loaded);
        // Upper case, then '_', lower case, Hangul, full-width letters, and
        // characters beyond U+FFFF last, as their UTF-8 bytes order them.
        QCOMPARE(Names(cache), (QStringList{QStringLiteral("Apple"), QStringLiteral("Zebra"), QStringLiteral("_under"),
                                            QStringLiteral("banana"), QStringLiteral("서버"),
                                            QStringLiteral("\uFF21 wide"), QStringLiteral("\U0001F600 smile")}));
        // Paths keep their bytes: the stored path is /log/ followed by the UTF-8 bytes of the
        // name.
        QCOMPARE(cache.at(QStringLiteral("서버")).Bytes(), QByteArray("/log/서버"));

        // Names that differ only in case are one favourite in the store, but
        // the order itself tells them apart.
        FavoriteMap sorted{{QStringLiteral("apple"), {}}, {QStringLiteral("서버"), {}}, {QStringLiteral("Zebra"), {}},
                           {QStringLiteral("Apple"), {}}};
        // The map itself compares bytes, so apple and Apple are separate keys here; the case
        // folding seen above belongs to the store's Add and Delete.
        QCOMPARE(Names(sorted), (QStringList{QStringLiteral("Apple"), QStringLiteral("Zebra"), QStringLiteral("apple"),
                                             QStringLiteral("서버")}));
    }

    void emptyStoreLoadsEmpty()
    {
        CProfile profile(m_strPath);
        // A stale entry shows that a successful Load clears the cache before filling it, both when
        // the file is missing and when it has only other sections.
        FavoriteMap cache{{QStringLiteral("stale"), CBytePath::FromBytes("/stale")}};
        // No file at all: nothing was ever added.
        QCOMPARE(Favorites::Load(profile, cache), Favorites::LoadResult::Loaded);
        QVERIFY(cache.empty());
        // Other settings but no favourites.
        QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500));
        cache = {{QStringLiteral("stale"), CBytePath::FromBytes("/stale")}};
        QCOMPARE(Favorites::Load(profile, cache), Favorites::LoadResult::Loaded);
        QVERIFY(cache.empty());
    }

    void deletingTheLastFavoriteEmptiesTheList()
    {
        CProfile profile(m_strPath);
        QVERIFY(Favorites::Add(profile, QStringLiteral("one"), CBytePath::FromBytes("/1")));
        QVERIFY(Favorites::Add(profile, QStringLiteral("two"), CBytePath::FromBytes("/2")));
        FavoriteMap cache;
        Favorites::Load(profile, cache);
        QCOMPARE(cache.size(), size_t(2));

        // Delete returns false for a name that is no longer stored; after both deletions, a fresh
        // profile on the file loads an empty map.
        QVERIFY(Favorites::Delete(profile, QStringLiteral("TWO"))); // any letter case
        QVERIFY(!Favorites::Delete(profile, QStringLiteral("two"))); // gone already
        QVERIFY(Favorites::Delete(profile, QStringLiteral("one")));
        QVERIFY(!Favorites::Delete(profile, QStringLiteral("one")));
        QCOMPARE(Favorites::Load(CProfile(m_strPath), cache), Favorites::LoadResult::Loaded);
        QVERIFY(cache.empty());
    }

    void unreadableStoreKeepsTheCache()
    {
        // A folder where the file should be cannot be read (nor written).
        QVERIFY(QDir().mkpath(m_strPath));
        CProfile profile(m_strPath);
        FavoriteMap cache{{QStringLiteral("kept"), CBytePath::FromBytes("/kept")}};
        // Load reports Unreadable without touching the cache, and Add and Delete both return false
        // on the same path.
        QCOMPARE(Favorites::Load(profile, cache), Favorites::LoadResult::Unreadable);
        QCOMPARE(Names(cache), QStringList{QStringLiteral("kept")});
        QVERIFY(!Favorites::Add(profile, QStringLiteral("new"), CBytePath::FromBytes("/new")));
        QVERIFY(!Favorites::Delete(profile, QStringLiteral("kept")));
    }

    void pictureLayout_data()
    {
        // Each row gives a client size, a picture size and the three rectangles LayoutIconButton
        // must return; in every row the focus rectangle is the text rectangle grown by 2 on each
        // side.
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("rcPicture");
        QTest::addColumn<QRect>("rcText");
        QTest::addColumn<QRect>("rcFocus");
        // left, top, width, height
        QTest::addRow("26 high: centred") << QSize(29, 26) << QSize(15, 15) << QRect(6, 5, 15, 15)
                                          << QRect(27, 6, -4, 14) << QRect(25, 4, 0, 18);
        QTest::addRow("20 high: not above 4") << QSize(60, 20) << QSize(15, 15) << QRect(6, 4, 15, 15)
                                              << QRect(27, 6, 27, 8) << QRect(25, 4, 31, 12);
        // Lower than its 15-pixel picture, the button puts the picture at top 6; the text is 6 +
        // 16 + 6 = 28 from the left, 60 - 28 - 6 = 26 wide and 14 - 12 = 2 high.
        QTest::addRow("lower than the picture: 6") << QSize(60, 14) << QSize(16, 15) << QRect(6, 6, 16, 15)
                                                   << QRect(28, 6, 26, 2) << QRect(26, 4, 30, 6);
        QTest::addRow("as high as the picture: 6") << QSize(60, 15) << QSize(16, 15) << QRect(6, 6, 16, 15)
                                                   << QRect(28, 6, 26, 3) << QRect(26, 4, 30, 7);
    }
    void pictureLayout()
    {
        QFETCH(QSize, client);
        QFETCH(QSize, picture);
        const IconButtonLayout layout = LayoutIconButton(client, picture);
        QTEST(layout.rcPicture, "rcPicture");
        QTEST(layout.rcText, "rcText");
        QTEST(layout.rcFocus, "rcFocus");
    }

    void popupPosition_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QPoint>("expected");
        QTest::addRow("below the button") << QRect(400, 30, 23, 22) << QPoint(400, 52);
        // With a 305 x 271 popup, an anchor at x = 1260 would end at 1565, past 1280, so the popup
        // is pulled left to 975; a negative anchor x is clamped to 0.
        QTest::addRow("right edge: moved left") << QRect(1260, 30, 20, 22) << QPoint(1280 - 305, 52);
        // Below the anchor the popup would end at 1022 + 271 = 1293, past 1024, so it goes above
        // with its bottom at the anchor top: 1000 - 271 = 729.
        QTest::addRow("bottom edge: above the button") << QRect(400, 1000, 23, 22) << QPoint(400, 1000 - 271);
        QTest::addRow("bottom right corner") << QRect(1270, 1010, 10, 14) << QPoint(1280 - 305, 1010 - 271);
        QTest::addRow("left of the screen") << QRect(-10, 30, 23, 22) << QPoint(0, 52);
    }
    void popupPosition()
    {
        QFETCH(QRect, anchor);
        QTEST(FavoritePopupPosition(anchor, QSize(305, 271), QRect(0, 0, 1280, 1024)), "expected");
    }

    void dialogUnits()
    {
        // The popup's buttons with a font of 6 x 13 base units.
        QCOMPARE(DialogUnitsToPixels(QRect(6, 148, 19, 16), 6, 13), QRect(9, 241, 29, 26));
        // Values fit x * 6 / 4 and y * 13 / 8 rounded half up: 148 * 13 / 8 = 240.5 gives 241, 19
        // * 6 / 4 = 28.5 gives 29, and 203 * 6 / 4 = 304.5 gives the 305 popup width used above.
        QCOMPARE(DialogUnitsToPixels(QRect(0, 0, 203, 167), 6, 13), QRect(0, 0, 305, 271));
    }

private:
    QTemporaryDir m_dir;
    QString m_strPath;
    int m_nFile = 0;
};

QTEST_GUILESS_MAIN(TestFavoriteStore)
#include "tst_favoritestore.moc"
