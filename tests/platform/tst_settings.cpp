/*
 * Exercises CSettings, which is built on a CProfile or on none, holds the values of each section,
 * counts as modified only when a setter changes a value, and writes on Save. The tests cover a
 * full round trip read through a second profile on the same file, bounds applied to stored values,
 * an older hand-written profile read and then rewritten with only the changed value touched, and a
 * save that cannot write. Each test and data row uses its own ini file in one temporary folder,
 * named by Path.
 */
#include "platform/profile.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the whole file, or an empty array if it cannot be opened.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the file with exactly these bytes; true only if the open succeeded and every byte was
// written.
bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every section away from its defaults.
void ChangeEverything(CSettings &settings)
{
    CSetupSettings setup;
    setup.nIntervalMs = 700;
    setup.nBufferSize = 2000;
    setup.strFontName = QStringLiteral("DejaVu Sans Mono");
    setup.nFontSize = 12;
    setup.bMsgWhenFindEnd = true;
    setup.nWrapMode = 0;
    setup.encoding = CSetupSettings::Encoding::Cp949;
    setup.nMaxLines = 5000;
    setup.bKeepRotated = false;
    setup.bRestoreSession = true;
    setup.bBlinkOnFilter = true;
    settings.SetSetup(setup);
    settings.SetWindow({true, QRect(40, 30, 900, 700), 1});
    // Filter text with non-ASCII text, '=' and ';' must be stored and read back unchanged.
    settings.SetFilter({1, QStringLiteral("오류 a=b; c"), 3, 2});
    settings.SetFindAll({true, true, true, true, 240});
    settings.SetSession({{{CBytePath::FromBytes("/var/log/a.log"), true, QStringLiteral("UTF-8")},
                          {CBytePath::FromBytes("/\xb5/b.log"), false}},
                         1});
    // The second rule is not in rule form and must still come back as it was.
    settings.SetHighlightRules({QStringLiteral("text;0;line;#00FF00;ERROR"), QStringLiteral("junk kept")});
    // Recent files must come back in this order, the raw byte path included.
    settings.SetRecentFiles({CBytePath::FromBytes("/\xb5/new.log"), CBytePath::FromBytes("/var/log/a.log")});
}

} // namespace

class tst_Settings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // The ini path for the running test and data row, so each row starts from a file of its own.
    QString Path() const
    {
        return m_dir.filePath(QStringLiteral("%1-%2.ini").arg(QTest::currentTestFunction(), QTest::currentDataTag()));
    }

private slots:
    void everySectionComesBack()
    {
        CProfile profile(Path());
        CSettings settings(&profile);
        // A fresh CSettings on a file not yet written is not modified.
        QVERIFY(!settings.IsModified());
        ChangeEverything(settings);
        QVERIFY(settings.IsModified());
        QVERIFY(settings.Save());
        // A successful Save clears the modified flag.
        QVERIFY(!settings.IsModified());

        // A second profile on the same file sees only what Save wrote.
        CProfile again(Path());
        const CSettings read(&again);
        QCOMPARE(read.Setup(), settings.Setup());
        QVERIFY(read.Window() == settings.Window());
        QVERIFY(read.Filter() == settings.Filter());
        QVERIFY(read.FindAll() == settings.FindAll());
        QVERIFY(read.Session() == settings.Session());
        QCOMPARE(read.HighlightRules(), settings.HighlightRules());
        QVERIFY(read.RecentFiles() == settings.RecentFiles());
        // With restoring on and no file named, the session is what a start opens.
        QVERIFY(read.SessionToRestore({}) == settings.Session());
        // Naming a file on the command line gives a session with no windows.
        QVERIFY(read.SessionToRestore({QStringLiteral("/x.log")}).windows.isEmpty());
    }

    void storedValuesKeptInBounds_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        // INTERVAL is held between 500 and 10000 ms.
        QTest::addRow("interval below") << "SETUP" << "INTERVAL" << "100" << "interval" << 500;
        QTest::addRow("interval above") << "SETUP" << "INTERVAL" << "99999" << "interval" << 10000;
        // A BUFFERSIZE that is not a number reads as the lower bound, 1000.
        QTest::addRow("read size no number") << "SETUP" << "BUFFERSIZE" << "abc" << "buffer" << 1000;
        QTest::addRow("line cap negative") << "SETUP" << "MAXLINES" << "-5" << "maxlines" << 0;
        // The filter count is capped at 20.
        QTest::addRow("count above") << "상태바" << "Filter content count" << "25" << "count" << 20;
        // Only the low 16 bits of the stored count are used: 65541 is 0x10005, giving 5.
        QTest::addRow("count's high word") << "상태바" << "Filter content count" << "65541" << "count" << 5;
        // 65535 has a low word of 0xFFFF, -1 as a signed 16-bit value, which is raised to 0.
        QTest::addRow("count's low word negative") << "상태바" << "Filter content count" << "65535" << "count" << 0;
        // A filter mode with no meaning falls back to 0; a known one such as 2 is kept.
        QTest::addRow("mode that is none") << "상태바" << "Filter mode" << "7" << "mode" << 0;
        QTest::addRow("mode kept") << "상태바" << "Filter mode" << "2" << "mode" << 2;
        QTest::addRow("panel height negative") << "FINDALL" << "Height" << "-3" << "height" << 0;
        // A stored LEFT of 0 reads as a window that was never placed, any value above 0 as placed.
        QTest::addRow("left at 0: not placed") << "윈도우" << "LEFT" << "0" << "placed" << 0;
        QTest::addRow("left above 0: placed") << "윈도우" << "LEFT" << "1" << "placed" << 1;
    }
    void storedValuesKeptInBounds()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, field);
        QFETCH(int, expected);
        CProfile profile(Path());
        // Only one value is written, so every other field reads its default.
        QVERIFY(profile.WriteProfileString(section, key, stored));
        const CSettings settings(&profile);
        // Maps each row's field name to the value it checks; an unknown name fails at contains.
        const QHash<QString, int> fields = {
            {QStringLiteral("interval"), settings.Setup().nIntervalMs},
            {QStringLiteral("buffer"), settings.Setup().nBufferSize},
            {QStringLiteral("maxlines"), settings.Setup().nMaxLines},
            {QStringLiteral("count"), settings.Filter().nCount},
            {QStringLiteral("mode"), settings.Filter().nMode},
            {QStringLiteral("height"), settings.FindAll().nHeight},
            {QStringLiteral("placed"), settings.Window().bPlaced ? 1 : 0},
        };
        QVERIFY(fields.contains(field));
        QCOMPARE(fields.value(field), expected);
    }

    void oldProfileReadAndLeftAsItWas()
    {
        // As earlier versions wrote it, and a hand-edited spelling or two.
        const QByteArray old = "[SETUP]\n"
                               "interval=2000\n"
                               "BUFFERSIZE=4000\n"
                               "FONTNAME=NanumGothicCoding\n"
                               "encoding=utf-8\n"
                               "RESTORESESSION=1\n"
                               "\n"
                               "[%UC708%UB3C4%UC6B0]\n"
                               "LEFT=10\n"
                               "TOP=20\n"
                               "RIGHT=810\n"
                               "BOTTOM=620\n"
                               "Always%20on%20Top=1\n"
                               "\n"
                               "[%UC0C1%UD0DC%UBC14]\n"
                               "Filter%20check=1\n"
                               "Filter%20content=a;b\n"
                               "Filter%20content%20count=4\n"
                               "\n"
                               "[SESSION]\n"
                               "Count=2\n"
                               "File1=/var/log/a.log\n"
                               "File2=relative.log\n"
                               "Active=1\n"
                               "\n"
                               "[HIGHLIGHT]\n"
                               "Rule1=text;0;line;#00FF00;ERROR\n"
                               "\n"
                               "[Recent%20File%20List]\n"
                               "File1=/var/log/b.log\n"
                               "File3=/var/log/a.log\n"
                               "\n"
                               "[%UC990%UACA8%UCC3E%UAE30]\n"
                               "web=/var/log/web.log\n"
                               "\n"
                               "[Other]\n"
                               "Kept=as it is\n";
        // Written straight to the file so the later comparison is against exactly these bytes;
        // some keys are in lower case, and names with spaces or non-ASCII text stand in %20 and %U
        // escapes.
        QVERIFY(WriteBytes(Path(), old));
        CProfile profile(Path());
        CSettings settings(&profile);
        // The lower-case interval key is found, so keys match without regard to case.
        QCOMPARE(settings.Setup().nIntervalMs, 2000);
        QCOMPARE(settings.Setup().nBufferSize, 4000);
        QCOMPARE(settings.Setup().strFontName, QStringLiteral("NanumGothicCoding"));
        // encoding=utf-8 in lower case reads as Utf8.
        QCOMPARE(settings.Setup().encoding, CSetupSettings::Encoding::Utf8);
        QVERIFY(settings.Setup().bRestoreSession);
        QVERIFY(settings.Window().bPlaced);
        // LEFT, TOP, RIGHT and BOTTOM of 10, 20, 810 and 620 give a rect at (10, 20) with width
        // RIGHT-LEFT, 800, and height BOTTOM-TOP, 600.
        QCOMPARE(settings.Window().placement, QRect(10, 20, 800, 600));
        QCOMPARE(settings.Window().nAlwaysOnTop, 1);
        QCOMPARE(settings.Filter().nCheck, 1);
        QCOMPARE(settings.Filter().strText, QStringLiteral("a;b"));
        QCOMPARE(settings.Filter().nCount, 4);
        QCOMPARE(settings.Session().windows.size(), 1); // only absolute paths
        // Active=1 names File1, the kept entry, which is index 0.
        QCOMPARE(settings.Session().nActive, 0);
        QCOMPARE(settings.HighlightRules(), QStringList{QStringLiteral("text;0;line;#00FF00;ERROR")});
        // File1 and File3 with no File2 between them still give both recent files, in key order.
        QVERIFY(settings.RecentFiles()
                == (QList<CBytePath>{CBytePath::FromBytes("/var/log/b.log"), CBytePath::FromBytes("/var/log/a.log")}));
        // The single value in the favorites section gives one favorite named web.
        QCOMPARE(settings.Favorites().size(), size_t(1));
        QCOMPARE(settings.Favorites().at(QStringLiteral("web")).Bytes(), QByteArray("/var/log/web.log"));

        // Nothing changed, nothing written; the same values set again change nothing either.
        QVERIFY(settings.Save());
        // Setting each section to its own current value must not mark the settings modified.
        settings.SetWindow(settings.Window());
        settings.SetFilter(settings.Filter());
        settings.SetFindAll(settings.FindAll());
        settings.SetRecentFiles(settings.RecentFiles());
        QVERIFY(!settings.IsModified());
        QVERIFY(settings.Save());
        // The file is byte for byte as it was, so neither Save rewrote it.
        QCOMPARE(FileBytes(Path()), old);

        // A change writes that value, and leaves everything else as it was,
        // spellings, values that are no setting, and the session's refused
        // entry included (the session did not change).
        CFilterSettings filter = settings.Filter();
        // Only the filter count changes, from 4 to 7.
        filter.nCount = 7;
        settings.SetFilter(filter);
        QVERIFY(settings.Save());
        const QByteArray now = FileBytes(Path());
        // On failure QVERIFY2 prints the whole file.
        QVERIFY2(now.contains("Filter%20content%20count=7\n"), now.constData());
        for (const char *line : {"interval=2000\n", "encoding=utf-8\n", "Kept=as it is\n", "File2=relative.log\n",
                                 "Always%20on%20Top=1\n"})
            QVERIFY2(now.contains(line), now.constData());
        // No key is re-spelled in upper case.
        QVERIFY(!now.contains("INTERVAL"));
        // Filter content still reads a;b, so the ';' in the value survives the rewrite.
        QCOMPARE(CProfile(Path()).GetProfileString(CFilterSettings::Section(), QStringLiteral("Filter content")),
                 QStringLiteral("a;b"));
        // The counts of non-blank lines match, so no line was added or removed.
        QCOMPARE(now.count('\n') - now.count("\n\n"), old.count('\n') - old.count("\n\n"));
    }

    void failedSaveKeepsChanges()
    {
        // A folder where the file should be: nothing can be stored.
        QVERIFY(QDir().mkpath(Path()));
        CProfile profile(Path());
        CSettings settings(&profile);
        CWindowSettings window;
        window.nAlwaysOnTop = 1;
        settings.SetWindow(window);
        // The ini path is a folder, so Save fails.
        QVERIFY(!settings.Save(CSettings::Report::ByCaller));
        // This failed Save sets LastSaveNotWritable, and the unsaved change stays in memory, still
        // marked modified.
        QVERIFY(settings.LastSaveNotWritable());
        QVERIFY(settings.IsModified());
        QCOMPARE(settings.Window().nAlwaysOnTop, 1);

        // Without a profile the defaults hold and nothing is kept.
        CSettings none(nullptr);
        // Without a profile, Setup equals the defaults after Clamped.
        QCOMPARE(none.Setup(), CSetupSettings().Clamped());
        none.SetWindow(window);
        // Save returns false when there is no profile to write to.
        QVERIFY(!none.Save());
    }
};

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
