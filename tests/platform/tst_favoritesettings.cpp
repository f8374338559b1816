// The favourites as a section of the settings, on a real profile file: what
// adding and deleting store at once, what a later run reads back, and in
// which order.
#include "platform/profile.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList Names(const FavoriteMap &map)
{
    QStringList names;
    for (const auto &entry : map)
        names << entry.first;
    return names;
}

// The favourites as a later run of the program reads them.
FavoriteMap Stored(const QString &path)
{
    CProfile profile(path);
    return CSettings(&profile).Favorites();
}

} // namespace

class TestFavoriteSettings : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_strPath = m_dir.filePath(QStringLiteral("p%1.ini").arg(++m_nFile));
    }

    void addRules_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::addColumn<QStringList>("expectedPaths");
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
        // Entries that are no file of this machine are kept as they are.
        QTest::addRow("not a local path") << QStringList{"remote"} << QStringList{"ssh://host/var/log/app.log"}
                                          << QStringList{"remote"} << QStringList{"ssh://host/var/log/app.log"};
    }
    void addRules()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, paths);
        {
            CProfile profile(m_strPath);
            CSettings settings(&profile);
            for (qsizetype i = 0; i < names.size(); ++i)
                QVERIFY(settings.AddFavorite(names.at(i), CBytePath::FromText(paths.at(i))));
            QVERIFY(!settings.IsModified()); // stored at once
        }
        const FavoriteMap stored = Stored(m_strPath);
        QTEST(Names(stored), "expectedNames");
        QStringList loadedPaths;
        for (const auto &entry : stored)
            loadedPaths << entry.second.ToText();
        QTEST(loadedPaths, "expectedPaths");
    }

    void namesThatCannotBeStored()
    {
        CProfile profile(m_strPath);
        CSettings settings(&profile);
        QVERIFY(!settings.AddFavorite(QString(), CBytePath::FromBytes("/x")));
        QVERIFY(!settings.AddFavorite(QString(Favorites::kMaxNameLength + 1, QLatin1Char('n')), CBytePath::FromBytes("/x")));
        const QString longest(Favorites::kMaxNameLength, QLatin1Char('n'));
        QVERIFY(settings.AddFavorite(longest, CBytePath::FromBytes("/longest")));
        QCOMPARE(Names(settings.Favorites()), QStringList{longest});
        QCOMPARE(Names(Stored(m_strPath)), QStringList{longest});
    }

    void orderIsByteOrder()
    {
        // Stored in an order that differs from the wanted one.
        const QStringList stored{QStringLiteral("서버"), QStringLiteral("banana"), QStringLiteral("Zebra"),
                                 QStringLiteral("\U0001F600 smile"), QStringLiteral("\uFF21 wide"),
                                 QStringLiteral("Apple"), QStringLiteral("_under")};
        CProfile profile(m_strPath);
        for (const QString &name : stored)
            QVERIFY(profile.WriteProfilePath(Favorites::Section(), name, CBytePath::FromText(QStringLiteral("/log/") + name)));
        const CSettings settings(&profile);
        // Upper case, then '_', lower case, Hangul, full-width letters, and
        // characters beyond U+FFFF last, as their UTF-8 bytes order them.
        QCOMPARE(Names(settings.Favorites()),
                 (QStringList{QStringLiteral("Apple"), QStringLiteral("Zebra"), QStringLiteral("_under"),
                              QStringLiteral("banana"), QStringLiteral("서버"), QStringLiteral("\uFF21 wide"),
                              QStringLiteral("\U0001F600 smile")}));
        QCOMPARE(settings.Favorites().at(QStringLiteral("서버")).Bytes(), QByteArray("/log/서버"));

        // Names that differ only in case are one favourite in the file, but
        // the order itself tells them apart.
        FavoriteMap sorted{{QStringLiteral("apple"), {}}, {QStringLiteral("서버"), {}}, {QStringLiteral("Zebra"), {}},
                           {QStringLiteral("Apple"), {}}};
        QCOMPARE(Names(sorted), (QStringList{QStringLiteral("Apple"), QStringLiteral("Zebra"), QStringLiteral("apple"),
                                             QStringLiteral("서버")}));
    }

    // What the user or another run stored meanwhile comes with a reload;
    // one that finds no favourites has none, not the ones it had.
    void reloadReadsTheFileAfresh()
    {
        CProfile profile(m_strPath);
        CSettings settings(&profile);
        QVERIFY(settings.Favorites().empty());
        {
            CProfile other(m_strPath);
            CSettings otherRun(&other);
            QVERIFY(otherRun.AddFavorite(QStringLiteral("web"), CBytePath::FromBytes("/web.log")));
        }
        QVERIFY(settings.Favorites().empty());
        QVERIFY(settings.ReloadFavorites());
        QCOMPARE(Names(settings.Favorites()), QStringList{QStringLiteral("web")});

        // Other settings but no favourites.
        QVERIFY(settings.DeleteFavorite(QStringLiteral("web")));
        QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500));
        QVERIFY(settings.ReloadFavorites());
        QVERIFY(settings.Favorites().empty());
    }

    void deletingTheLastFavoriteEmptiesTheList()
    {
        CProfile profile(m_strPath);
        CSettings settings(&profile);
        QVERIFY(settings.AddFavorite(QStringLiteral("one"), CBytePath::FromBytes("/1")));
        QVERIFY(settings.AddFavorite(QStringLiteral("two"), CBytePath::FromBytes("/2")));
        QCOMPARE(Stored(m_strPath).size(), size_t(2));

        QVERIFY(settings.DeleteFavorite(QStringLiteral("TWO"))); // any letter case
        QVERIFY(!settings.DeleteFavorite(QStringLiteral("two"))); // gone already
        QCOMPARE(Names(Stored(m_strPath)), QStringList{QStringLiteral("one")});
        QVERIFY(settings.DeleteFavorite(QStringLiteral("one")));
        QVERIFY(!settings.DeleteFavorite(QStringLiteral("one")));
        QVERIFY(Stored(m_strPath).empty());
        QVERIFY(!CProfile(m_strPath).OpenSection(Favorites::Section()).IsOpen());
    }

    // A favourite that could not be stored is not kept either, so that a
    // later save of other settings does not store it behind the user's back.
    void failedStoreLeavesTheFavoritesAsStored()
    {
        CProfile profile(m_strPath);
        CSettings settings(&profile);
        QVERIFY(settings.AddFavorite(QStringLiteral("kept"), CBytePath::FromBytes("/kept")));
        QVERIFY(QFile::remove(m_strPath));
        QVERIFY(QDir().mkpath(m_strPath)); // a folder where the file should be

        QVERIFY(!settings.AddFavorite(QStringLiteral("new"), CBytePath::FromBytes("/new"), CSettings::Report::ByCaller));
        QVERIFY(settings.LastSaveNotWritable());
        QVERIFY(!settings.DeleteFavorite(QStringLiteral("kept"), CSettings::Report::ByCaller));
        QCOMPARE(Names(settings.Favorites()), QStringList{QStringLiteral("kept")});
        QVERIFY(!settings.IsModified());
        // Unreadable: a reload keeps what there was.
        QVERIFY(!settings.ReloadFavorites());
        QCOMPARE(Names(settings.Favorites()), QStringList{QStringLiteral("kept")});
    }

private:
    QTemporaryDir m_dir;
    QString m_strPath;
    int m_nFile = 0;
};

QTEST_GUILESS_MAIN(TestFavoriteSettings)
#include "tst_favoritesettings.moc"
