/*
 * Checks that a CSession, a list of windows each with a path, a stopped flag and an optional
 * encoding, plus the index of the active window, survives a Save and a Load through a CProfile ini
 * file, and that Load filters what it reads. Every test function and data row gets its own file in
 * one shared temporary folder, and init builds a fresh profile on it, so rows never see each
 * other's values. Some rows write the SESSION section by hand, through the profile, as raw bytes
 * or through QSettings, to reach values Save never produces. The last test ties the session to
 * CSettings, which offers it for restoring only when the SETUP flag is on and no file is named.
 */
#include "platform/pathname.h"
#include "platform/profile.h"
#include "platform/session.h"
#include "platform/settings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using Window = CSession::Window;

namespace {
// Wraps CBytePath::FromBytes so table rows stay short; the literal's bytes are taken as they
// stand.
CBytePath P(const char *path)
{
    return CBytePath::FromBytes(path);
}
} // namespace
// Registers CSession so it can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(CSession)

namespace QTest {
template <>
char *toString(const CSession &session)
{
    QStringList parts;
    for (const Window &window : session.windows)
        parts << window.path.ToText() + (window.bStopped ? QStringLiteral(" (stopped)") : QString())
                     + (window.strEncoding.isEmpty() ? QString() : QStringLiteral(" in ") + window.strEncoding);
    return qstrdup(qPrintable(parts.join(QStringLiteral(", ")) + QStringLiteral("; active %1").arg(session.nActive)));
}
} // namespace QTest

class tst_Session : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run; it and every profile file in it are removed when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    // Replaced in init before each test and each data row, which drops the previous profile.
    std::unique_ptr<CProfile> m_profile;

private slots:
    void init()
    {
        m_profile = std::make_unique<CProfile>(
            m_dir.filePath(QStringLiteral("%1-%2.ini").arg(QTest::currentTestFunction(), QTest::currentDataTag())));
    }

    void savedSessionComesBack_data()
    {
        QTest::addColumn<CSession>("session");
        QTest::addRow("none") << CSession{};
        QTest::addRow("one, active") << CSession{{{P("/var/log/a.log"), false}}, 0};
        QTest::addRow("order, stopped, active in the middle")
            << CSession{{{P("/c.log"), false}, {P("/a.log"), true}, {P("/b.log"), false}}, 1};
        // An nActive of -1, no window active, must come back as -1 rather than being moved onto a
        // window.
        QTest::addRow("none active") << CSession{{{P("/a.log"), true}}, -1};
        // A window given no encoding keeps an empty strEncoding, which toString leaves out.
        QTest::addRow("encodings")
            << CSession{{{P("/a.log"), false, QStringLiteral("CP949")}, {P("/b.log"), true},
                         {P("/c.log"), false, QStringLiteral("auto")}}, 0};
        // Paths with non-ASCII text, '=' and ';', and one holding a raw byte written as an escape,
        // must come back byte for byte.
        QTest::addRow("names to keep exactly")
            << CSession{{{P("/로그/a=b;c.log"), false}, {CBytePath::FromBytes("/tmp/\xb5.log"), true}}, 1};
    }
    void savedSessionComesBack()
    {
        QFETCH(CSession, session);
        // Save and then Load on the same profile must give an equal session, window order and
        // active index included.
        session.Save(*m_profile);
        QCOMPARE(CSession::Load(*m_profile), session);
    }

    // A shorter save must remove the keys past its own count; only File3 and Encoding3 are
    // checked, and a lower Count alone would still leave them in the file.
    void shorterSessionReplacesLonger()
    {
        CSession{{{P("/a"), true}, {P("/b"), true}, {P("/c"), true, QStringLiteral("UTF-8")}}, 2}
            .Save(*m_profile);
        const CSession shorter{{{P("/d"), false}}, 0};
        shorter.Save(*m_profile);
        QCOMPARE(CSession::Load(*m_profile), shorter);
        QVERIFY(!m_profile->ValueNames(QStringLiteral("SESSION")).contains(QStringLiteral("File3")));
        QVERIFY(!m_profile->ValueNames(QStringLiteral("SESSION")).contains(QStringLiteral("Encoding3")));
    }

    void storedValuesAreCheckedOnLoad_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("active");
        QTest::addColumn<CSession>("expected");
        const QString a = QStringLiteral("/a"), b = QStringLiteral("/b");
        const CBytePath pa = P("/a"), pb = P("/b");
        // Load reads Active as a 1-based entry number that follows its entry: the empty File2 is
        // dropped, so /b moves to index 1, and Active 3, which named /b, becomes 1.
        QTest::addRow("empty entry skipped") << QStringList{a, QString(), b} << 3 << 3 << CSession{{{pa}, {pb}}, 1};
        // A repeated path keeps only its first window; Active 3 names the repeat and so lands on
        // /a at index 0.
        QTest::addRow("second window of a file") << QStringList{a, b, a} << 3 << 3 << CSession{{{pa}, {pb}}, 0};
        // An Active past Count names no entry and gives -1.
        QTest::addRow("active beyond the count") << QStringList{a} << 1 << 7 << CSession{{{pa}}, -1};
        // A negative Count reads as no windows at all, whatever File entries exist.
        QTest::addRow("negative count") << QStringList{a} << -4 << 1 << CSession{};
        // A Count above the stored entries reads only those that exist; Active 1 names File1, so
        // nActive is 0.
        QTest::addRow("count beyond the entries") << QStringList{a} << 5 << 1 << CSession{{{pa}}, 0};
    }
    void storedValuesAreCheckedOnLoad()
    {
        QFETCH(QStringList, files);
        QFETCH(int, count);
        QFETCH(int, active);
        QFETCH(CSession, expected);
        // Keys are numbered from File1, matching the 1-based Active values in the rows.
        for (int i = 0; i < files.size(); ++i)
            m_profile->WriteProfileString(QStringLiteral("SESSION"), QStringLiteral("File%1").arg(i + 1), files[i]);
        m_profile->WriteProfileInt(QStringLiteral("SESSION"), QStringLiteral("Count"), count);
        m_profile->WriteProfileInt(QStringLiteral("SESSION"), QStringLiteral("Active"), active);
        QCOMPARE(CSession::Load(*m_profile), expected);
    }

    // Entries the program did not write are not opened: a relative path would
    // name a file under whatever folder the program was started in.
    void foreignEntriesAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("entry"); // the value of File1 as it stands in the file
        QTest::addColumn<QString>("expected"); // what opens, if anything
        QTest::addRow("absolute") << QByteArray("/var/log/a.log") << QStringLiteral("/var/log/a.log");
        // A path in QSettings' @ByteArray form is opened as those bytes when it is absolute; the
        // expected text comes from PathFromBytes.
        QTest::addRow("bytes, absolute") << QByteArray("@ByteArray(/tmp/\\xb5.log)") << PathFromBytes("/tmp/\xb5.log");
        QTest::addRow("relative") << QByteArray("a.log") << QString();
        QTest::addRow("dot") << QByteArray("./a.log") << QString();
        QTest::addRow("bytes, relative") << QByteArray("@ByteArray(a.log)") << QString();
        // A value in QSettings' @Variant form is refused.
        QTest::addRow("variant") << QByteArray("@Variant(\\0\\0\\0\\n\\0\\0\\0\\x2\\0/)") << QString();
        // A path holding an embedded NUL is refused.
        QTest::addRow("with a NUL") << QByteArray("@String(/tmp/a\\0b.log)") << QString();
        // A path of 5001 bytes, a slash and 5000 letters, is refused.
        QTest::addRow("longer than the system takes") << "/" + QByteArray(5000, 'a') << QString();
    }
    void foreignEntriesAreSkipped()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, expected);
        {
            // Written by hand so the entry reaches Load exactly as spelled; the inner block closes
            // and flushes the file before Load reads it.
            QFile file(m_profile->FileName());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[SESSION]\nCount=2\nActive=1\nFile1=" + entry + "\nFile2=/b.log\n");
        }
        // With File1 refused only /b.log opens, and Active=1, which named the refused entry, gives
        // -1.
        CSession expectedSession{{{P("/b.log")}}, -1};
        if (!expected.isEmpty())
            expectedSession = CSession{{{CBytePath::FromText(expected)}, {P("/b.log")}}, 0};
        QCOMPARE(CSession::Load(*m_profile), expectedSession);
    }

    // A save leaves the section holding its own list and nothing else, however
    // the section looked before.
    void saveReplacesTheWholeSection()
    {
        {
            QFile file(m_profile->FileName());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Stray keys: a File0, a lower-case file1, a Junk value in @Variant form and a Count
            // far above what Save will write.
            QByteArray text("[SESSION]\nCount=300\nFile0=/zero\nfile1=/old\nJunk=@Variant(x)\n");
            // Adds File2..File301 and Stopped1..Stopped300, so the old entries are off by one
            // against their keys and far outnumber the two new windows.
            for (int n = 1; n <= 300; ++n)
                text += QByteArray("File") + QByteArray::number(n + 1) + "=/f\nStopped" + QByteArray::number(n) + "=1\n";
            // A second section that the save must leave alone.
            file.write(text + "[SETUP]\nINTERVAL=700\n");
        }
        const CSession session{{{P("/a"), true}, {P("/b"), false}}, 1};
        session.Save(*m_profile);
        // A fresh profile on the same file reads what was really written.
        CProfile reread(m_profile->FileName());
        QCOMPARE(CSession::Load(reread), session);
        // Only the keys for two windows remain, and the old lower-case file1 keeps its spelling,
        // so Save matches existing key names without regard to case.
        QStringList expected{QStringLiteral("Active"),    QStringLiteral("Count"),     QStringLiteral("Encoding1"),
                             QStringLiteral("Encoding2"), QStringLiteral("Stopped1"), QStringLiteral("Stopped2"),
                             QStringLiteral("file1"),     QStringLiteral("File2")};
        // ValueNames is compared as a sorted list, so the expected names are sorted the same way.
        expected.sort();
        QCOMPARE(reread.ValueNames(QStringLiteral("SESSION")), expected);
        // The SETUP value beside the session survives the rewrite of SESSION.
        QCOMPARE(reread.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 0), 700);
    }

    void hugeCountOpensAtMostTheLimit()
    {
        {
            // Written in one go: through the profile every value would rewrite the file.
            QSettings ini(m_profile->FileName(), QSettings::IniFormat);
            // A Count close to the int maximum must not make Load run that far; only kMaxWindows +
            // 3 File entries are stored.
            ini.setValue(QStringLiteral("SESSION/Count"), 2000000000);
            for (int n = 1; n <= CSession::kMaxWindows + 3; ++n)
                ini.setValue(QStringLiteral("SESSION/File%1").arg(n), QStringLiteral("/f%1").arg(n));
        }
        // Load stops at kMaxWindows windows, although both the stored entries and Count go beyond
        // it.
        QCOMPARE(CSession::Load(*m_profile).windows.size(), CSession::kMaxWindows);
    }

    void restoredOnlyWhenOnAndNoFileGiven_data()
    {
        QTest::addColumn<int>("setting"); // -1: not stored
        QTest::addColumn<QStringList>("commandLine");
        QTest::addColumn<bool>("restored");
        QTest::addRow("default off") << -1 << QStringList() << false;
        QTest::addRow("off") << 0 << QStringList() << false;
        QTest::addRow("on") << 1 << QStringList() << true;
        QTest::addRow("on, a file given") << 1 << QStringList{QStringLiteral("/x.log")} << false;
    }
    void restoredOnlyWhenOnAndNoFileGiven()
    {
        QFETCH(int, setting);
        QFETCH(QStringList, commandLine);
        QFETCH(bool, restored);
        // Row -1 leaves RESTORESESSION unwritten, so the default, off, applies.
        if (setting >= 0)
            m_profile->WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("RESTORESESSION"), setting);
        const CSession saved{{{P("/a.log"), false}}, 0};
        saved.Save(*m_profile);
        // SessionToRestore gives the saved session only with the flag on and an empty command
        // line; in every other row it gives an empty session.
        QCOMPARE(CSettings(m_profile.get()).SessionToRestore(commandLine), restored ? saved : CSession{});
        // Without a profile the result is an empty session.
        QCOMPARE(CSettings(nullptr).SessionToRestore({}), CSession{});
    }
};

QTEST_GUILESS_MAIN(tst_Session)
#include "tst_session.moc"
