/*
 * Tests CProfile, a store of named values in sections kept in an INI file. It covers round trips
 * of awkward names and values, case-insensitive lookup that keeps the first spelling, integer
 * parsing, section keys, writes seen by other processes, batches, and files that are corrupt,
 * oversized, unreadable or unwritable. Most checks read back through Copy, a fresh file name,
 * rather than through the profile that wrote. init gives each test run a new temporary folder and
 * profile path. main sends "--child" runs to ChildMain, which performs one set, get, delete or
 * writer command with percent-encoded arguments and output, so the tests can act as a second
 * process.
 */
#include "platform/inicodec.h"
#include "platform/pathname.h"
#include "platform/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

// The test binary doubles as the second Lumvue process of the cross-process
// tests: started with "--child <command> <arguments...>" it runs one command
// against a profile file and exits. Arguments and output are percent-encoded
// UTF-8 so that any name survives the command line.

namespace {

// The non-ASCII section most tests use for favourites, so each of them also exercises how section
// names are written.
const QString kFavorites = QStringLiteral("즐겨찾기");

// UTF-8 then percent-encoding gives pure ASCII that survives the command line whatever the text
// holds; for example "a/b" becomes "a%2Fb". FromArg reverses it.
QString Arg(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString FromArg(const QString &arg)
{
    // toLatin1 is lossless here because Arg produced only ASCII.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(arg.toLatin1()));
}

int ChildMain(const QStringList &args)
{
    // 100 means no command, an unknown command or the wrong number of parameters. Child treats any
    // nonzero code as failure.
    if (args.isEmpty())
        return 100;
    // The command word is passed unencoded (Child sends args.first() as is); only the parameters
    // that follow are decoded.
    const QString command = args.at(0);
    QStringList params;
    for (qsizetype i = 1; i < args.size(); ++i)
        params << FromArg(args.at(i));
    // set takes file, section, name and value, and exits 1 when the write fails.
    if (command == QLatin1String("set") && params.size() == 4) {
        CProfile profile(params.at(0));
        return profile.WriteProfileString(params.at(1), params.at(2), params.at(3)) ? 0 : 1;
    }
    // get takes file, section, name and default. The value goes to standard output
    // percent-encoded, and Child decodes it.
    if (command == QLatin1String("get") && params.size() == 4) {
        CProfile profile(params.at(0));
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            return 2;
        out.write(profile.GetProfileString(params.at(1), params.at(2), params.at(3)).toUtf8().toPercentEncoding());
        return 0;
    }
    // delete takes file, section and name, and succeeds only when DeleteValue finds the name.
    if (command == QLatin1String("delete") && params.size() == 3) {
        CProfile profile(params.at(0));
        return profile.OpenSection(params.at(1)).DeleteValue(params.at(2)) ? 0 : 1;
    }
    // writer takes file, name prefix, count and go file, and writes count favourites once the go
    // file appears.
    if (command == QLatin1String("writer") && params.size() == 4) {
        // Announce readiness, wait for the go file, then write count values.
        const QString goFile = params.at(3);
        const int count = params.at(2).toInt();
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            return 2;
        out.write("ready\n");
        out.flush();
        // Polls once per millisecond and gives up with exit code 3 after more than 30000 polls.
        for (int waited = 0; !QFile::exists(goFile); ++waited) {
            if (waited > 30000)
                return 3;
            QThread::msleep(1);
        }
        // The profile is opened only after the go signal, so the parent and both writers start
        // writing at about the same moment.
        CProfile profile(params.at(0));
        int failures = 0;
        for (int i = 0; i < count; ++i) {
            // Zero-padded to three digits, so prefix "A" and i = 7 give "A-007", and the names
            // sort in the order they were written.
            const QString name = params.at(1) + QStringLiteral("-%1").arg(i, 3, 10, QLatin1Char('0'));
            // A failed write is counted but the loop goes on; any failure ends with exit code 4.
            if (!profile.WriteProfileString(kFavorites, name, QStringLiteral("/var/log/%1.log").arg(name)))
                ++failures;
        }
        return failures == 0 ? 0 : 4;
    }
    return 100;
}

// A name of exactly 16,383 characters, the registry's limit for value names,
// with Hangul, blanks and separators in it.
QString LongName(QChar extra)
{
    // Each piece is four characters. 4096 pieces make 16384, truncated to 16383, so the final
    // piece loses its extra character.
    QString name;
    const QString piece = QStringLiteral("가 a") + extra;
    while (name.size() < 16383)
        name += piece;
    name.truncate(16383);
    return name;
}

bool IsRoot()
{
    // An effective user id of 0 ignores file permissions, so the permission tests skip themselves.
    return ::geteuid() == 0;
}

} // namespace

class tst_Profile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void userLocation();
    void missingFile();

    void roundTrip_data();
    void roundTrip();
    void encodedLookalikesStayDistinct();

    void caseInsensitiveValueNames_data();
    void caseInsensitiveValueNames();
    void differentNames();
    void caseInsensitiveSections();
    void handEditedDuplicates_data();
    void handEditedDuplicates();

    void integers_data();
    void integers();
    void integerWrites_data();
    void integerWrites();
    void textAndNumbers();
    void strings_data();
    void strings();
    void handEditedList();

    void sectionAsKey();
    void deleteValue();

    void otherProcessSeesWrites();
    void seesOtherProcessWrites();
    void processesWritingAtOnce();

    void corruptFile_data();
    void corruptFile();
    void directoryInPlaceOfFile();
    void folderCannotBeCreated();
    void readOnlyFile();
    void unreadableFile();
    void overBoundsFile_data();
    void overBoundsFile();
    void longestNamesAndValues_data();
    void longestNamesAndValues();
    void semicolonsInValues();
    void batchWritesOnce();
    void failedSaveSaidOnce_data();
    void failedSaveSaidOnce();

private:
    // A copy of the file under a new name: a profile on it parses the file
    // afresh instead of sharing Qt's in-memory copy of the original.
    QString Copy(const QString &path);
    QByteArray Child(const QStringList &args);

    // A pointer so that init can replace the folder for every run; the old QTemporaryDir removes
    // its files as it is destroyed.
    std::unique_ptr<QTemporaryDir> m_pDir;
    // The profile path inside the current folder. No file exists there until a test writes one.
    QString m_strPath;
    // Numbers the copies copy1.ini, copy2.ini and so on, because QFile::copy will not overwrite an
    // existing file.
    int m_nCopies = 0;
};

void tst_Profile::initTestCase()
{
    // Qt's test mode points the standard locations at a test-only place, which userLocation checks
    // for before writing there.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_Profile::init()
{
    // A fresh folder per run, so no test sees another's profile or copies.
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    m_strPath = m_pDir->filePath(QStringLiteral("Lumvue.ini"));
}

QString tst_Profile::Copy(const QString &path)
{
    const QString copy = m_pDir->filePath(QStringLiteral("copy%1.ini").arg(++m_nCopies));
    // An empty name comes back when the copy fails.
    if (!QFile::copy(path, copy))
        return QString();
    return copy;
}

QByteArray tst_Profile::Child(const QStringList &args)
{
    QProcess process;
    // The child's standard error is forwarded to this process; only standard output is read back.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList all{QStringLiteral("--child")};
    // The command word is sent as is, and only what follows is encoded, matching ChildMain.
    all << args.first();
    for (qsizetype i = 1; i < args.size(); ++i)
        all << Arg(args.at(i));
    process.start(QCoreApplication::applicationFilePath(), all);
    // A timeout after 60 s, a crash or a nonzero exit all give "<failed>", which matches none of
    // the outputs the tests expect.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning() << "child" << args << "failed with" << process.exitCode();
        return QByteArray("<failed>");
    }
    // set and delete print nothing, so their callers compare with an empty array.
    return QByteArray::fromPercentEncoding(process.readAllStandardOutput());
}

void tst_Profile::userLocation()
{
    // An organization name with non-ASCII and parentheses, which must reach the path unchanged.
    const QString organization = QStringLiteral("Orvana(주)");
    const QString application = QStringLiteral("Lumvue");
    CProfile profile(organization, application);
    // The expected file is the application's ini under an organization folder in the generic
    // config location.
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             + QStringLiteral("/Orvana(주)/Lumvue.ini");
    QCOMPARE(profile.FileName(), expected);
    // Must agree with where QSettings itself puts a user-scope INI file for the same names.
    QCOMPARE(profile.FileName(),
             QSettings(QSettings::IniFormat, QSettings::UserScope, organization, application).fileName());
    // Confirms that test mode keeps this test out of the user's real settings.
    QVERIFY(profile.FileName().contains(QLatin1String(".qttest")));

    // Other tests may share this file: use a name of our own and remove it again.
    const QString name = QStringLiteral("tst_profile %1").arg(QCoreApplication::applicationPid());
    QVERIFY(profile.WriteProfileString(QStringLiteral("SETUP"), name, QStringLiteral("x")));
    QVERIFY(QFile::exists(expected));
    // Read through a copy to show that the value reached the file.
    QCOMPARE(CProfile(Copy(expected)).GetProfileString(QStringLiteral("SETUP"), name), QStringLiteral("x"));
    // The value is deleted so the shared file is left as it was.
    QVERIFY(profile.OpenSection(QStringLiteral("SETUP")).DeleteValue(name));
}

void tst_Profile::missingFile()
{
    CProfile profile(m_strPath);
    QCOMPARE(profile.FileName(), m_strPath);
    // A missing file gives the caller's defaults.
    QCOMPARE(profile.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500), 1500);
    QCOMPARE(profile.GetProfileString(QStringLiteral("SETUP"), QStringLiteral("FONTNAME"), QStringLiteral("Consolas")),
             QStringLiteral("Consolas"));
    // With no default given, a missing value reads as a null string.
    QVERIFY(profile.GetProfileString(QStringLiteral("SETUP"), QStringLiteral("FONTNAME")).isNull());
    // A section that does not exist cannot be opened as a key.
    QVERIFY(!profile.OpenSection(kFavorites).IsOpen());
    QVERIFY(profile.ValueNames(kFavorites).isEmpty());
    QVERIFY(!QFile::exists(m_strPath)); // reading creates nothing
}

void tst_Profile::roundTrip_data()
{
    // plain marks whether QSettings alone finds the value under section/name spelled as given.
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    // Whether plain QSettings finds the value under section/name.
    QTest::addColumn<bool>("plain");

    // Rows marked false hold names that plain QSettings does not find under section/name as given:
    // slashes or backslashes, text that looks encoded, other spellings of General, empty parts, or
    // all of these together.
    QTest::addRow("plain") << QStringLiteral("SETUP") << QStringLiteral("INTERVAL") << true;
    QTest::addRow("Korean") << kFavorites << QStringLiteral("서버 로그") << true;
    QTest::addRow("inner blanks") << QStringLiteral("Recent File List") << QStringLiteral("Always on Top") << true;
    QTest::addRow("blanks at the ends") << QStringLiteral(" 윈도우 ") << QStringLiteral("  both ends  ") << true;
    QTest::addRow("one blank") << kFavorites << QStringLiteral(" ") << true;
    QTest::addRow("slash") << QStringLiteral("a/b") << QStringLiteral("web/api") << false;
    QTest::addRow("slashes at the ends") << QStringLiteral("/a//b/") << QStringLiteral("//x//") << false;
    QTest::addRow("backslash") << QStringLiteral("C:\\logs") << QStringLiteral("\\\\server\\share\\") << false;
    QTest::addRow("equals") << QStringLiteral("a=b") << QStringLiteral("=x=") << true;
    QTest::addRow("semicolon and hash") << QStringLiteral(";section") << QStringLiteral("#name;x") << true;
    QTest::addRow("brackets") << QStringLiteral("[SETUP]") << QStringLiteral("]x[") << true;
    QTest::addRow("percent") << QStringLiteral("%TEMP%") << QStringLiteral("100%") << true;
    QTest::addRow("quotes") << QStringLiteral("\"quoted\"") << QStringLiteral("it's") << true;
    QTest::addRow("all at once") << QStringLiteral(" /\\=;#[]%\"' 가 ")
                                 << QStringLiteral(" 즐겨 /\\=;#[]%\"'찾기 ") << false;
    QTest::addRow("control characters") << QStringLiteral("tab\there") << QStringLiteral("line\nbreak") << true;
    QTest::addRow("outside the BMP") << QStringLiteral("😀") << QStringLiteral("로그 😀") << true;
    QTest::addRow("General") << QStringLiteral("General") << QStringLiteral("General") << true;
    QTest::addRow("general") << QStringLiteral("general") << QStringLiteral("%General") << false;
    QTest::addRow("GENERAL") << QStringLiteral("GENERAL") << QStringLiteral("general") << false;
    QTest::addRow("looks encoded") << QStringLiteral("%%a%2Fb") << QStringLiteral("%%x%5C%25") << false;
    QTest::addRow("marker only") << QStringLiteral("%%") << QStringLiteral("%%%") << false;
    QTest::addRow("escape codes") << QStringLiteral("%2F") << QStringLiteral("%25%5C") << true;
    // An empty name or an empty section is still stored and read back.
    QTest::addRow("empty name") << kFavorites << QString() << false;
    QTest::addRow("empty section") << QString() << QStringLiteral("x") << false;
    // 16383 characters with no separators, which plain QSettings still finds.
    QTest::addRow("16383 characters") << kFavorites << LongName(QLatin1Char('b')) << true;
    QTest::addRow("16383 characters with slashes") << kFavorites << LongName(QLatin1Char('/')) << false;
    QTest::addRow("16383-character section") << LongName(QLatin1Char('\\')) << QStringLiteral("x") << false;
}

void tst_Profile::roundTrip()
{
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(bool, plain);
    // Backslashes, non-ASCII, a comma, quotes, a semicolon and a hash, each of which the INI
    // format writes specially, must come back unchanged.
    const QString value = QStringLiteral("C:\\로그\\app.log, \"x\" ; #y");

    CProfile profile(m_strPath);
    QVERIFY(profile.WriteProfileString(section, name, value));
    QCOMPARE(profile.GetProfileString(section, name), value);

    // The write is in the file when the call returns.
    CProfile reread(Copy(m_strPath));
    QCOMPARE(reread.GetProfileString(section, name, QStringLiteral("missing")), value);
    // ValueNames lists exactly the one name, spelled as it was written.
    QCOMPARE(reread.ValueNames(section), QStringList{name});
    CProfile::Key key = reread.OpenSection(section);
    QVERIFY(key.IsOpen());
    QCOMPARE(key.ValueCount(), 1);
    QString enumerated;
    // Entry 0 is the only one and must be that name.
    QVERIFY(key.EnumValue(0, enumerated));
    QCOMPARE(enumerated, name);
    QCOMPARE(key.QueryString(name), value);

    // One group with one key, nothing split into sub-groups.
    QSettings raw(Copy(m_strPath), QSettings::IniFormat);
    QCOMPARE(raw.childGroups().size(), 1);
    QVERIFY(raw.childKeys().isEmpty());
    raw.beginGroup(raw.childGroups().first());
    QCOMPARE(raw.childKeys().size(), 1);
    QVERIFY(raw.childGroups().isEmpty());
    raw.endGroup();
    // Only rows whose names QSettings reads literally are checked through its own lookup.
    if (plain)
        QCOMPARE(raw.value(section + QLatin1Char('/') + name).toString(), value);
}

void tst_Profile::encodedLookalikesStayDistinct()
{
    // Names that differ only in how they might look once encoded or escaped. If the encoding
    // confused two of them, one value would overwrite another.
    const QStringList names{QStringLiteral("a/b"),     QStringLiteral("a\\b"),   QStringLiteral("%%a%2Fb"),
                            QStringLiteral("a%2Fb"),   QStringLiteral("%%a/b"), QStringLiteral("%%a%252Fb"),
                            QStringLiteral("%a%2Fb"), QStringLiteral(""),      QStringLiteral("%%")};
    CProfile profile(m_strPath);
    // Each name gets its own index as its value, so a collision shows up as a wrong number.
    for (qsizetype i = 0; i < names.size(); ++i)
        QVERIFY(profile.WriteProfileInt(kFavorites, names.at(i), int(i)));
    CProfile reread(Copy(m_strPath));
    QStringList expected = names;
    // ValueNames is expected in sorted order, whatever order the writes came in.
    expected.sort();
    QCOMPARE(reread.ValueNames(kFavorites), expected);
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(reread.GetProfileInt(kFavorites, names.at(i), -1), int(i));
}

void tst_Profile::caseInsensitiveValueNames_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addRow("ASCII") << QStringLiteral("Server") << QStringLiteral("server");
    QTest::addRow("upper case") << QStringLiteral("server") << QStringLiteral("SERVER");
    // The same spelling twice: the second write just replaces the value.
    QTest::addRow("same spelling") << QStringLiteral("Server") << QStringLiteral("Server");
    QTest::addRow("accented") << QStringLiteral("Émile") << QStringLiteral("éMILE");
    // Case is also ignored for letters beyond ASCII.
    QTest::addRow("Greek") << QStringLiteral("ΣΟΦΊΑ") << QStringLiteral("σοφία");
    QTest::addRow("encoded") << QStringLiteral("Web/API") << QStringLiteral("web/api");
    // Hangul has no case, so this row is simply an identical name.
    QTest::addRow("Korean") << QStringLiteral("서버") << QStringLiteral("서버");
}

void tst_Profile::caseInsensitiveValueNames()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    CProfile profile(m_strPath);
    QVERIFY(profile.WriteProfileString(kFavorites, first, QStringLiteral("/one.log")));
    // Under any spelling the second write replaces the value, but the first spelling stays as the
    // stored name.
    QVERIFY(profile.WriteProfileString(kFavorites, second, QStringLiteral("/second.log")));

    // Checked on the file itself and on a copy.
    for (const QString &path : {m_strPath, Copy(m_strPath)}) {
        CProfile reread(path);
        QCOMPARE(reread.ValueNames(kFavorites), QStringList{first}); // the original spelling stays
        QCOMPARE(reread.GetProfileString(kFavorites, first), QStringLiteral("/second.log"));
        QCOMPARE(reread.GetProfileString(kFavorites, second), QStringLiteral("/second.log"));
        QCOMPARE(reread.OpenSection(kFavorites).ValueCount(), 1);
    }
}

void tst_Profile::differentNames()
{
    // Names that only look alike in some other sense stay apart.
    const QStringList names{QStringLiteral("Straße"), QStringLiteral("STRASSE"), QStringLiteral("server "),
                            QStringLiteral("server"), QStringLiteral("서버"), QStringLiteral("서 버")};
    CProfile profile(m_strPath);
    for (const QString &name : names)
        QVERIFY(profile.WriteProfileString(kFavorites, name, name));
    CProfile reread(Copy(m_strPath));
    // One value per name, so none were merged.
    QCOMPARE(reread.OpenSection(kFavorites).ValueCount(), int(names.size()));
    for (const QString &name : names)
        QCOMPARE(reread.GetProfileString(kFavorites, name), name);
}

void tst_Profile::caseInsensitiveSections()
{
    CProfile profile(m_strPath);
    QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1));
    // This write goes to the same section as the one before, and replaces INTERVAL.
    QVERIFY(profile.WriteProfileInt(QStringLiteral("setup"), QStringLiteral("interval"), 2));
    QVERIFY(profile.WriteProfileInt(QStringLiteral("Setup"), QStringLiteral("WRAPMODE"), 0));
    // The second write's value, found under yet another spelling.
    QCOMPARE(profile.GetProfileInt(QStringLiteral("sEtUp"), QStringLiteral("Interval"), 0), 2);
    // Listed in sorted order, with INTERVAL under its first spelling.
    QCOMPARE(profile.ValueNames(QStringLiteral("setup")),
             (QStringList{QStringLiteral("INTERVAL"), QStringLiteral("WRAPMODE")}));
    QVERIFY(profile.OpenSection(QStringLiteral("setup")).IsOpen());

    QSettings raw(Copy(m_strPath), QSettings::IniFormat);
    // The file holds one group, spelled as it was first written.
    QCOMPARE(raw.childGroups(), QStringList{QStringLiteral("SETUP")});
}

void tst_Profile::handEditedDuplicates_data()
{
    QTest::addColumn<bool>("inBatch");
    QTest::addRow("each write stored at once") << false;
    QTest::addRow("in a batch") << true;
}

void tst_Profile::handEditedDuplicates()
{
    QFETCH(bool, inBatch);
    {
        // A hand-written file with duplicate names in [S] that differ in case, and a second
        // section [s].
        QFile file(m_strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[S]\nServer=a\nserver=b\n\n[s]\nSERVER=c\nOther=d\n");
    }
    CProfile profile(m_strPath);
    // Optional, so the same steps run with and without a batch; the batch ends with the test
    // function.
    std::optional<CProfile::Batch> batch;
    if (inBatch)
        batch.emplace(&profile);
    // Both sections read as one, with one entry per name ignoring case, listed in sorted order.
    QCOMPARE(profile.ValueNames(QStringLiteral("S")), (QStringList{QStringLiteral("Other"), QStringLiteral("Server")}));
    // The first occurrence, "a", wins over "b" and "c".
    QCOMPARE(profile.GetProfileString(QStringLiteral("S"), QStringLiteral("Server")), QStringLiteral("a"));
    // Written under a third spelling, replacing the value.
    QVERIFY(profile.WriteProfileString(QStringLiteral("S"), QStringLiteral("SERVER"), QStringLiteral("e")));
    QCOMPARE(profile.GetProfileString(QStringLiteral("s"), QStringLiteral("server")), QStringLiteral("e"));
    // Deleting removes every spelling, since only "Other" is left afterwards.
    QVERIFY(profile.OpenSection(QStringLiteral("S")).DeleteValue(QStringLiteral("server")));
    QCOMPARE(profile.ValueNames(QStringLiteral("S")), QStringList{QStringLiteral("Other")});
    // A new name written through the lowercase section lands in the same merged section.
    QVERIFY(profile.WriteProfileString(QStringLiteral("s"), QStringLiteral("NEW"), QStringLiteral("n")));
    QCOMPARE(profile.ValueNames(QStringLiteral("S")), (QStringList{QStringLiteral("NEW"), QStringLiteral("Other")}));
    if (batch)
        QVERIFY(batch->Commit());
    // The copy shows that the file itself now holds the merged result.
    CProfile reread(Copy(m_strPath));
    QCOMPARE(reread.ValueNames(QStringLiteral("S")), (QStringList{QStringLiteral("NEW"), QStringLiteral("Other")}));
    QCOMPARE(reread.GetProfileString(QStringLiteral("S"), QStringLiteral("new")), QStringLiteral("n"));
}

void tst_Profile::integers_data()
{
    QTest::addColumn<QByteArray>("text"); // as it stands in the file
    QTest::addColumn<int>("expected");   // read with the default 77
    QTest::addRow("number") << QByteArray("1500") << 1500;
    QTest::addRow("negative") << QByteArray("-3") << -3;
    QTest::addRow("zero") << QByteArray("0") << 0;
    QTest::addRow("plus sign") << QByteArray("+8") << 8;
    // QSettings removes the quotes, and blanks around the number are allowed.
    QTest::addRow("blanks around") << QByteArray("\" 42 \"") << 42;
    QTest::addRow("largest") << QByteArray("2147483647") << 2147483647;
    // Cast from a long long literal, because 2147483648 does not fit in int.
    QTest::addRow("smallest") << QByteArray("-2147483648") << int(-2147483648LL);
    // Everything from here on falls back to 77: the whole text must be a decimal integer in int
    // range.
    QTest::addRow("words") << QByteArray("abc") << 77;
    QTest::addRow("trailing text") << QByteArray("12abc") << 77;
    QTest::addRow("empty") << QByteArray("") << 77;
    QTest::addRow("hexadecimal") << QByteArray("0x10") << 77;
    QTest::addRow("fraction") << QByteArray("1.5") << 77;
    QTest::addRow("too large") << QByteArray("99999999999") << 77;
    // QSettings would read this as a list of two strings; it is still not a number.
    QTest::addRow("list") << QByteArray("1, 2") << 77;
    QTest::addRow("Korean") << QByteArray("일") << 77;
}

void tst_Profile::integers()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    {
        QFile file(m_strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written raw, so the test controls exactly what the file holds.
        file.write("[SETUP]\nINTERVAL=" + text + "\n");
    }
    CProfile profile(m_strPath);
    QCOMPARE(profile.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 77), expected);
    // A missing name and a missing section both give the default.
    QCOMPARE(profile.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("MISSING"), 77), 77);
    QCOMPARE(profile.GetProfileInt(QStringLiteral("MISSING"), QStringLiteral("INTERVAL"), 77), 77);
}

void tst_Profile::integerWrites_data()
{
    QTest::addColumn<int>("value");
    // Each row is named after its value by the "%d" format.
    for (const int value : {0, 1, -1, 1500, 2147483647, int(-2147483648LL)})
        QTest::addRow("%d", value) << value;
}

void tst_Profile::integerWrites()
{
    QFETCH(int, value);
    CProfile profile(m_strPath);
    // A non-ASCII section, to show numbers are stored there too.
    QVERIFY(profile.WriteProfileInt(QStringLiteral("윈도우"), QStringLiteral("LEFT"), value));
    QCOMPARE(profile.GetProfileInt(QStringLiteral("윈도우"), QStringLiteral("LEFT"), 77), value);
    // Stored as decimal text, so reading it as a string gives QString::number's form.
    QCOMPARE(profile.GetProfileString(QStringLiteral("윈도우"), QStringLiteral("LEFT")), QString::number(value));
    CProfile reread(Copy(m_strPath));
    QCOMPARE(reread.GetProfileInt(QStringLiteral("윈도우"), QStringLiteral("LEFT"), 77), value);
}

void tst_Profile::textAndNumbers()
{
    CProfile profile(m_strPath);
    // A number written as text reads as that number, and the reverse.
    QVERIFY(profile.WriteProfileString(QStringLiteral("SETUP"), QStringLiteral("FONTSIZE"), QStringLiteral("10")));
    // "10" written as text reads as the integer 10.
    QCOMPARE(profile.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("FONTSIZE"), 77), 10);
    // Text replaced by a number and a number by text.
    QVERIFY(profile.WriteProfileInt(QStringLiteral("윈도우"), QStringLiteral("LEFT"), 5));
    QVERIFY(profile.WriteProfileString(QStringLiteral("윈도우"), QStringLiteral("LEFT"), QStringLiteral("left")));
    // Once replaced by "left", the value no longer parses, so the default comes back.
    QCOMPARE(profile.GetProfileInt(QStringLiteral("윈도우"), QStringLiteral("LEFT"), 77), 77);
}

void tst_Profile::strings_data()
{
    QTest::addColumn<QString>("value");
    QTest::addRow("null") << QString();
    QTest::addRow("blank") << QStringLiteral(" ");
    QTest::addRow("blanks around") << QStringLiteral("  spaced  ");
    QTest::addRow("path") << QStringLiteral("/var/log/syslog");
    QTest::addRow("backslashes and Korean") << QStringLiteral("C:\\Program Files\\로그\\a.log");
    QTest::addRow("commas") << QStringLiteral("a, b, c");
    // QSettings marks stored types with a leading "@Variant(", so this text must come back as
    // plain text.
    QTest::addRow("variant-like") << QStringLiteral("@Variant(x)");
    QTest::addRow("quotes") << QStringLiteral("\"quoted\"");
    QTest::addRow("line break and tab") << QStringLiteral("line\nbreak\ttab");
    QTest::addRow("comment-like") << QStringLiteral("; not a comment");
    QTest::addRow("section-like") << QStringLiteral("[not a section]");
    QTest::addRow("Korean and emoji") << QStringLiteral("서버 로그 😀");
    // A long value that must come back whole.
    QTest::addRow("5000 characters") << QString(5000, QLatin1Char('x'));
}

void tst_Profile::strings()
{
    QFETCH(QString, value);
    CProfile profile(m_strPath);
    QVERIFY(profile.WriteProfileString(QStringLiteral("상태바"), QStringLiteral("Filter content"), value));
    CProfile reread(Copy(m_strPath));
    QCOMPARE(reread.GetProfileString(QStringLiteral("상태바"), QStringLiteral("Filter content"), QStringLiteral("missing")),
             value);
}

void tst_Profile::handEditedList()
{
    // A hand-edited list of words reads as the text.
    {
        QFile file(m_strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Unquoted "Consolas, 10", which QSettings would read as a list of two strings.
        file.write("[SETUP]\nFONTNAME=Consolas, 10\n");
    }
    CProfile edited(Copy(m_strPath));
    // CProfile returns the whole text, comma and all.
    QCOMPARE(edited.GetProfileString(QStringLiteral("SETUP"), QStringLiteral("FONTNAME")),
             QStringLiteral("Consolas, 10"));
}

void tst_Profile::sectionAsKey()
{
    CProfile profile(m_strPath);
    // Before any write the section cannot be opened.
    QVERIFY(!profile.OpenSection(kFavorites).IsOpen());
    // "Apple" and "apple " differ by a trailing blank, so four distinct names are stored.
    const QStringList names{QStringLiteral("Zebra"), QStringLiteral("Apple"), QStringLiteral("서버"),
                            QStringLiteral("apple ")};
    for (const QString &name : names)
        QVERIFY(profile.WriteProfileString(kFavorites, name, QStringLiteral("/log/") + name));
    // A value in another section, which the key must not count.
    QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500));

    CProfile::Key key = profile.OpenSection(kFavorites);
    QVERIFY(key.IsOpen());
    QCOMPARE(key.ValueCount(), 4);
    QStringList enumerated;
    // Preset so the loop shows that EnumValue overwrites it.
    QString name = QStringLiteral("junk");
    for (int i = 0; i < key.ValueCount(); ++i) {
        QVERIFY(key.EnumValue(i, name));
        enumerated << name;
        QCOMPARE(key.QueryString(name), QStringLiteral("/log/") + name);
    }
    // Compared as sets, because the enumeration order is not the write order. That order must
    // equal ValueNames, as the next check requires.
    QCOMPARE(QSet<QString>(enumerated.cbegin(), enumerated.cend()), QSet<QString>(names.cbegin(), names.cend()));
    QCOMPARE(profile.ValueNames(kFavorites), enumerated); // the same stable order

    name = QStringLiteral("junk");
    // One past the end fails and leaves the name empty.
    QVERIFY(!key.EnumValue(4, name));
    QVERIFY(name.isEmpty());
    // A negative index also fails.
    QVERIFY(!key.EnumValue(-1, name));
    QCOMPARE(key.QueryString(QStringLiteral("missing"), QStringLiteral("def")), QStringLiteral("def"));

    // The count is read afresh: a value added after opening is counted.
    QVERIFY(profile.WriteProfileString(kFavorites, QStringLiteral("new"), QStringLiteral("/n")));
    // An open key sees a value written after it was opened.
    QCOMPARE(key.ValueCount(), 5);

    // After Close the key counts nothing and refuses to enumerate or delete, so all 5 values are
    // still there.
    key.Close();
    QVERIFY(!key.IsOpen());
    QCOMPARE(key.ValueCount(), 0);
    QVERIFY(!key.EnumValue(0, name));
    QVERIFY(!key.DeleteValue(QStringLiteral("Apple")));
    QCOMPARE(profile.ValueNames(kFavorites).size(), 5);
}

void tst_Profile::deleteValue()
{
    CProfile profile(m_strPath);
    QVERIFY(profile.WriteProfileString(kFavorites, QStringLiteral("Server"), QStringLiteral("/s")));
    QVERIFY(profile.WriteProfileString(kFavorites, QStringLiteral("web/api"), QStringLiteral("/w")));
    QVERIFY(profile.WriteProfileString(kFavorites, QStringLiteral("서버"), QStringLiteral("/k")));
    // The same name in another section, to show that a delete stays within its own section.
    QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("Server"), 1));

    CProfile::Key key = profile.OpenSection(kFavorites);
    QVERIFY(key.IsOpen());
    // Deleting a name that does not exist reports false.
    QVERIFY(!key.DeleteValue(QStringLiteral("missing")));
    QVERIFY(key.DeleteValue(QStringLiteral("SERVER"))); // any letter case
    // Already gone under its other spelling, so this delete fails.
    QVERIFY(!key.DeleteValue(QStringLiteral("Server")));
    QCOMPARE(key.ValueCount(), 2);
    // A copy shows the delete is in the file; the names left are sorted.
    QCOMPARE(CProfile(Copy(m_strPath)).ValueNames(kFavorites),
             (QStringList{QStringLiteral("web/api"), QStringLiteral("서버")}));
    // The same name in another section is untouched.
    QCOMPARE(profile.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("Server"), 0), 1);

    QVERIFY(key.DeleteValue(QStringLiteral("WEB/API")));
    QVERIFY(key.DeleteValue(QStringLiteral("서버")));
    QCOMPARE(key.ValueCount(), 0);
    // Once its last value is deleted, the section no longer opens.
    QVERIFY(!profile.OpenSection(kFavorites).IsOpen()); // a section without values does not open
    QVERIFY(CProfile(Copy(m_strPath)).ValueNames(kFavorites).isEmpty());
}

void tst_Profile::otherProcessSeesWrites()
{
    CProfile profile(m_strPath);
    QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("FONTSIZE"), 10));
    // The child looks up the value with other letter case and gets it, so case is ignored across
    // processes too.
    QCOMPARE(Child({QStringLiteral("get"), m_strPath, QStringLiteral("setup"), QStringLiteral("fontsize"),
                    QStringLiteral("none")}),
             QByteArray("10"));
    QVERIFY(profile.WriteProfileString(kFavorites, QStringLiteral("a/b 서버"), QStringLiteral("/var/log/a.log")));
    // A name holding a slash and a blank, asked for in another spelling.
    QCOMPARE(Child({QStringLiteral("get"), m_strPath, kFavorites, QStringLiteral("A/B 서버"),
                    QStringLiteral("none")}),
             QByteArray("/var/log/a.log"));
}

void tst_Profile::seesOtherProcessWrites()
{
    CProfile profile(m_strPath);
    // Reading first fills Qt's in-memory copy of the file.
    QCOMPARE(profile.GetProfileString(QStringLiteral("SETUP"), QStringLiteral("FONTNAME"), QStringLiteral("none")),
             QStringLiteral("none"));
    // Written after the read, while Qt holds its in-memory copy of the file.
    QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("FONTSIZE"), 10));

    // The child writes the file directly, and set prints nothing.
    QCOMPARE(Child({QStringLiteral("set"), m_strPath, QStringLiteral("SETUP"), QStringLiteral("FONTNAME"),
                    QStringLiteral("Consolas")}),
             QByteArray());
    // This profile sees the other process's value without being reopened.
    QCOMPARE(profile.GetProfileString(QStringLiteral("SETUP"), QStringLiteral("FONTNAME"), QStringLiteral("none")),
             QStringLiteral("Consolas"));

    // This process writes again: the other process's value survives.
    QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("WRAPMODE"), 0));
    // A copy shows the earlier write did not drop the other process's value.
    QCOMPARE(CProfile(Copy(m_strPath)).GetProfileString(QStringLiteral("SETUP"), QStringLiteral("FONTNAME")),
             QStringLiteral("Consolas"));

    // The other process replaces the value under another spelling.
    QCOMPARE(Child({QStringLiteral("set"), m_strPath, QStringLiteral("setup"), QStringLiteral("fontname"),
                    QStringLiteral("Courier New")}),
             QByteArray());
    // Replaced under another spelling, the value changes.
    QCOMPARE(profile.GetProfileString(QStringLiteral("SETUP"), QStringLiteral("FONTNAME")),
             QStringLiteral("Courier New"));
    // The name keeps its first spelling.
    QCOMPARE(profile.ValueNames(QStringLiteral("SETUP")),
             (QStringList{QStringLiteral("FONTNAME"), QStringLiteral("FONTSIZE"), QStringLiteral("WRAPMODE")}));

    // An open key sees values that another process adds and deletes.
    QVERIFY(profile.WriteProfileString(kFavorites, QStringLiteral("one"), QStringLiteral("/1")));
    // Opened before the child adds or deletes anything.
    CProfile::Key key = profile.OpenSection(kFavorites);
    QVERIFY(key.IsOpen());
    QCOMPARE(Child({QStringLiteral("set"), m_strPath, kFavorites, QStringLiteral("two/2"), QStringLiteral("/2")}),
             QByteArray());
    // The child's new value is counted by the key that was already open.
    QCOMPARE(key.ValueCount(), 2);
    QCOMPARE(Child({QStringLiteral("delete"), m_strPath, kFavorites, QStringLiteral("ONE")}), QByteArray());
    // The child deletes "ONE" under another spelling, which removes "one".
    QCOMPARE(key.ValueCount(), 1);
    QString name;
    QVERIFY(key.EnumValue(0, name));
    QCOMPARE(name, QStringLiteral("two/2"));
}

void tst_Profile::processesWritingAtOnce()
{
    // Three writers of 80 values each, so 240 values are expected in the end.
    const int count = 80;
    const QString goFile = m_pDir->filePath(QStringLiteral("go"));
    QProcess writers[2];
    const QString prefixes[2] = {QStringLiteral("A"), QStringLiteral("B")};
    for (int i = 0; i < 2; ++i) {
        writers[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each child runs the writer command with its own prefix, all arguments encoded.
        writers[i].start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--child"), QStringLiteral("writer"), Arg(m_strPath), Arg(prefixes[i]),
                          Arg(QString::number(count)), Arg(goFile)});
    }
    for (QProcess &writer : writers) {
        // Waits for each child's "ready" line, so both are running and waiting before the go file
        // appears.
        while (!writer.canReadLine())
            QVERIFY(writer.waitForReadyRead(60000));
        QCOMPARE(writer.readLine(), QByteArray("ready\n"));
    }

    // All three start together: this process writes its own values meanwhile.
    {
        // Creating the go file, empty, releases both children.
        QFile go(goFile);
        QVERIFY(go.open(QIODevice::WriteOnly));
    }
    // This process writes its own 80 values at the same time as the children.
    CProfile profile(m_strPath);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("P-%1").arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(profile.WriteProfileString(kFavorites, name, QStringLiteral("/var/log/%1.log").arg(name)));
    }
    for (QProcess &writer : writers) {
        // A child gets 90 s to finish, and must exit 0, meaning none of its writes failed.
        QVERIFY(writer.waitForFinished(90000));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
    }

    // Checked on the file itself and on a copy: all 240 names survive the concurrent writes.
    for (const QString &path : {m_strPath, Copy(m_strPath)}) {
        CProfile reread(path);
        const QStringList names = reread.ValueNames(kFavorites);
        QCOMPARE(names.size(), 3 * count);
        for (const QString &prefix : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("P")}) {
            for (int i = 0; i < count; ++i) {
                const QString name = prefix + QStringLiteral("-%1").arg(i, 3, 10, QLatin1Char('0'));
                QCOMPARE(reread.GetProfileString(kFavorites, name), QStringLiteral("/var/log/%1.log").arg(name));
            }
        }
    }
}

void tst_Profile::corruptFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QByteArray binary;
    // 4096 bytes from a fixed formula, so every run sees the same content.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919 + 13) % 256));
    QTest::addRow("binary") << binary;
    QTest::addRow("zero bytes") << QByteArray(2000, '\0');
    QTest::addRow("invalid UTF-8") << QByteArray("[\xff\xfe]\n\xc3=\x80\x80\n[즐겨찾기]\nx=\xed\xa0\x80\n");
    static const char utf16[] = "\xff\xfe[\0S\0E\0T\0U\0P\0]\0\n\0";
    // sizeof - 1 drops the literal's closing zero; the zeros inside are kept because the length is
    // given.
    QTest::addRow("UTF-16") << QByteArray(utf16, sizeof utf16 - 1);
    QTest::addRow("unterminated section") << QByteArray("[SETUP\nFONTSIZE=5\n[");
    QTest::addRow("keys without values") << QByteArray("[SETUP]\nINTERVAL\n=\n==\n\\\\\n%\n%U\n%UZZZZ=1\n");
    QTest::addRow("broken variant") << QByteArray("[SETUP]\nINTERVAL=@Variant(\\0\\0\\0\\x7f)\n");
    // One line one byte over IniCodec::kMaxLineLength.
    QTest::addRow("one long line") << QByteArray(IniCodec::kMaxLineLength + 1, 'x');
}

void tst_Profile::corruptFile()
{
    QFETCH(QByteArray, content);
    {
        QFile file(m_strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    CProfile profile(m_strPath);
    // Whatever the content, the defaults come back for these values.
    QCOMPARE(profile.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500), 1500);
    QCOMPARE(profile.GetProfileString(QStringLiteral("SETUP"), QStringLiteral("FONTNAME"), QStringLiteral("Consolas")),
             QStringLiteral("Consolas"));
    // Whatever names could be read, the key and ValueNames must agree on their count.
    const QStringList names = profile.ValueNames(kFavorites);
    CProfile::Key key = profile.OpenSection(kFavorites);
    QCOMPARE(key.ValueCount(), int(names.size()));
    for (int i = 0; i < key.ValueCount(); ++i) {
        QString name;
        QVERIFY(key.EnumValue(i, name));
        // A name that is listed has a value.
        const QString absent = QStringLiteral("\x01");
        QCOMPARE(key.QueryString(name, absent), profile.GetProfileString(kFavorites, name, absent));
        QVERIFY(key.QueryString(name, absent) != absent);
    }
    // Writing replaces what could not be read with what could.
    profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("WRAPMODE"), 0);
    QCOMPARE(CProfile(Copy(m_strPath)).GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("WRAPMODE"), 1), 0);
}

void tst_Profile::directoryInPlaceOfFile()
{
    // A directory where the profile file should be.
    QVERIFY(QDir().mkdir(m_strPath));
    CProfile profile(m_strPath);
    QCOMPARE(profile.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500), 1500);
    // Neither kind of write can succeed.
    QVERIFY(!profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 3000));
    QVERIFY(!profile.WriteProfileString(kFavorites, QStringLiteral("x"), QStringLiteral("/x")));
    // The failed write is not kept in memory either.
    QCOMPARE(profile.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500), 1500);
    // Nothing from the failed writes can be opened or listed.
    QVERIFY(!profile.OpenSection(kFavorites).IsOpen());
    QVERIFY(profile.ValueNames(kFavorites).isEmpty());

    // Once the file can be written, a later write does not bring the failed ones back.
    QVERIFY(QDir().rmdir(m_strPath));
    // Only WRAPMODE reaches the file; INTERVAL 3000 and the favourite were never stored.
    QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("WRAPMODE"), 0));
    CProfile reread(Copy(m_strPath));
    QCOMPARE(reread.ValueNames(QStringLiteral("SETUP")), QStringList{QStringLiteral("WRAPMODE")});
    QVERIFY(reread.ValueNames(kFavorites).isEmpty());
}

void tst_Profile::folderCannotBeCreated()
{
    // A plain file where the profile's folder must go, so the folder cannot be created.
    const QString blocker = m_pDir->filePath(QStringLiteral("Orvana(주)"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    CProfile profile(blocker + QStringLiteral("/Lumvue.ini"));
    QVERIFY(!profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 3000));
    QCOMPARE(profile.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500), 1500);
    // The failed write leaves no section behind.
    QVERIFY(!profile.OpenSection(QStringLiteral("SETUP")).IsOpen());
}

void tst_Profile::readOnlyFile()
{
    if (IsRoot())
        QSKIP("Permissions do not stop root from writing.");
    CProfile profile(m_strPath);
    QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1000));
    // Only the owner's read bit is left.
    QFile::setPermissions(m_strPath, QFile::ReadOwner);
    QVERIFY(!profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 3000));
    // The value from before the failed write, 1000, is still what is read.
    QCOMPARE(profile.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500), 1000);
    QFile::setPermissions(m_strPath, QFile::ReadOwner | QFile::WriteOwner);
    // With writing allowed again, another value is saved, and the file still holds INTERVAL 1000.
    QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("WRAPMODE"), 0));
    QCOMPARE(CProfile(Copy(m_strPath)).GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500), 1000);
}

void tst_Profile::unreadableFile()
{
    if (IsRoot())
        QSKIP("Permissions do not stop root from reading.");
    {
        QFile file(m_strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[SETUP]\nINTERVAL=1000\n");
    }
    // No permissions at all, so the file cannot be opened for reading.
    QFile::setPermissions(m_strPath, QFileDevice::Permissions());
    CProfile profile(m_strPath);
    // The file holds 1000, but a file that cannot be read gives the default.
    QCOMPARE(profile.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500), 1500);
    QVERIFY(!profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("WRAPMODE"), 0));
    QFile::setPermissions(m_strPath, QFile::ReadOwner | QFile::WriteOwner);
}

void tst_Profile::overBoundsFile_data()
{
    QTest::addColumn<qint64>("lineLength"); // of the line "X=aaa..."
    QTest::addColumn<qint64>("fileSize");   // 0: just the lines
    QTest::addColumn<bool>("lineRead");
    QTest::addColumn<bool>("restRead"); // the section after the long line
    // A line at the bound is read; one byte over drops that line only. In the 50 MB file, what
    // lies past the read limit is lost.
    QTest::addRow("line at the bound") << qint64(IniCodec::kMaxLineLength) << qint64(0) << true << true;
    QTest::addRow("line over the bound") << qint64(IniCodec::kMaxLineLength + 1) << qint64(0) << false << true;
    QTest::addRow("50 MB file") << qint64(1000) << qint64(50) * 1024 * 1024 << true << false;
}

// A file beyond the bounds (no version of the program wrote one) is read for
// what it holds within them, says so once, and the next write leaves the
// rest out, so that the file reads whole again.
void tst_Profile::overBoundsFile()
{
    QFETCH(qint64, lineLength);
    QFETCH(qint64, fileSize);
    QFETCH(bool, lineRead);
    QFETCH(bool, restRead);
    // The favourites' section as QSettings spells it.
    QByteArray content("[SETUP]\nINTERVAL=1000\n[%UC990%UACA8%UCC3E%UAE30]\nlog=/var/log/syslog\nX=");
    // "X=" plus lineLength - 2 letters makes the line exactly lineLength bytes long, not counting
    // the newline.
    content += QByteArray(lineLength - 2, 'a') + '\n';
    if (fileSize > 0)
        content += "Y=" + QByteArray(fileSize - content.size() - 20, 'b') + '\n';
    content += "[RECENT]\nFile1=/a.log\n";
    {
        QFile file(m_strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Read through a copy, so the file is parsed afresh.
    const QString fileName = Copy(m_strPath);
    // Any warning fails the test, except the expected "holds" warning when something is dropped.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    if (!lineRead || !restRead)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings file .*copy\\d+\\.ini holds")));
    CProfile profile(fileName);
    // The file still counts as readable, since part of it was read.
    QVERIFY(profile.IsReadable());
    QCOMPARE(profile.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500), 1000);
    // "log" alone, or "log" and "X" when the long line was read.
    QCOMPARE(profile.ValueNames(kFavorites).size(), lineRead ? 2 : 1);
    // In the 50 MB case [RECENT] lies past the limit, so the lookup with no default gives a null
    // string.
    QCOMPARE(profile.GetProfileString(QStringLiteral("RECENT"), QStringLiteral("File1")),
             restRead ? QStringLiteral("/a.log") : QString());

    QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 3000));
    // The write rewrites the file within IniCodec::kMaxReadSize, leaving out what was not read.
    QVERIFY(QFileInfo(fileName).size() <= IniCodec::kMaxReadSize);
    // The rewritten file reads whole, with the same names as before.
    CProfile reread(Copy(fileName));
    QCOMPARE(reread.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500), 3000);
    QCOMPARE(reread.GetProfileString(kFavorites, QStringLiteral("log")), QStringLiteral("/var/log/syslog"));
    QCOMPARE(reread.ValueNames(kFavorites).size(), lineRead ? 2 : 1);
}

void tst_Profile::longestNamesAndValues_data()
{
    QTest::addColumn<qsizetype>("nameLength");
    QTest::addColumn<qsizetype>("valueLength");
    QTest::addColumn<bool>("stored");
    // The bounds that CProfile enforces on names and values.
    const qsizetype name = CProfile::kMaxNameLength, value = CProfile::kMaxValueLength;
    QTest::addRow("both at the bound") << name << value << true;
    // One over either bound: the write is refused.
    QTest::addRow("name over") << name + 1 << qsizetype(1) << false;
    QTest::addRow("value over") << qsizetype(1) << value + 1 << false;
}

// What is stored at the bounds reads back whole, in a file that is read
// whole; beyond them nothing is stored.
void tst_Profile::longestNamesAndValues()
{
    QFETCH(qsizetype, nameLength);
    QFETCH(qsizetype, valueLength);
    QFETCH(bool, stored);
    // The characters that take the most room in the file.
    const QString name(nameLength, QChar(0xAC00));
    // Filled with U+0001, one of the characters that take the most room in the file.
    QString value(valueLength, QChar(0x01));
    CProfile profile(m_strPath);
    // At the bounds no warning may appear, so the file stays within what is read whole.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // Whether the write succeeded must match the row.
    QCOMPARE(profile.WriteProfileString(kFavorites, name, value), stored);
    if (!stored)
        return;
    // A path that is not UTF-8 goes in as bytes, each escaped.
    const QString bytesName = name.chopped(1) + QLatin1Char('2');
    // valueLength bytes of 0xff, each escaped in the text form; stored beside the first value,
    // both at the bound.
    const QString bytesValue = PathFromBytes(QByteArray(valueLength, '\xff'));
    QVERIFY(profile.WriteProfileString(kFavorites, bytesName, bytesValue));
    // A third value, so the file holds more than the two values at the bounds.
    QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1000));
    CProfile reread(Copy(m_strPath));
    QCOMPARE(reread.GetProfileString(kFavorites, name), value);
    QCOMPARE(reread.GetProfileString(kFavorites, bytesName), bytesValue);
    QCOMPARE(reread.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500), 1000);
}

// A hand-written value with ';' in it reads whole and survives other writes.
void tst_Profile::semicolonsInValues()
{
    {
        QFile file(m_strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Semicolons inside values and a comment line. A bare ';' starts a comment in QSettings'
        // INI format.
        file.write("[HIGHLIGHT]\nRule1=text;0;line;#00FF00;ERROR\n; a comment\nRule2=regex;1;match;#FF0000;a;b\n");
    }
    CProfile profile(m_strPath);
    QCOMPARE(profile.GetProfileString(QStringLiteral("HIGHLIGHT"), QStringLiteral("Rule1")),
             QStringLiteral("text;0;line;#00FF00;ERROR"));
    // An unrelated write rewrites the file.
    QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1000));
    CProfile reread(Copy(m_strPath));
    // Rule1 is still whole after the rewrite.
    QCOMPARE(reread.GetProfileString(QStringLiteral("HIGHLIGHT"), QStringLiteral("Rule1")),
             QStringLiteral("text;0;line;#00FF00;ERROR"));
    QCOMPARE(reread.GetProfileString(QStringLiteral("HIGHLIGHT"), QStringLiteral("Rule2")),
             QStringLiteral("regex;1;match;#FF0000;a;b"));
}

// A batch writes the file once, at its end, and not at all when nothing
// changed; reads inside it see its writes.
void tst_Profile::batchWritesOnce()
{
    CProfile profile(m_strPath);
    QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1000));
    // The file's inode, or 0 when stat fails. A new inode shows the file was replaced by a new one
    // rather than rewritten in place.
    const auto inode = [this] {
        struct stat st {};
        return ::stat(QFile::encodeName(m_strPath).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t before = inode();
    {
        // 300 writes inside one batch.
        CProfile::Batch batch(&profile);
        for (int n = 1; n <= 300; ++n)
            QVERIFY(profile.WriteProfileString(QStringLiteral("SESSION"), QStringLiteral("File%1").arg(n),
                                               QStringLiteral("/log/%1").arg(n)));
        // A read inside the batch sees its write, even under a lowercase name.
        QCOMPARE(profile.GetProfileString(QStringLiteral("SESSION"), QStringLiteral("file300")),
                 QStringLiteral("/log/300"));
        // The file is untouched while the batch is open; a copy holds no SESSION values.
        QCOMPARE(inode(), before);
        QCOMPARE(CProfile(Copy(m_strPath)).ValueNames(QStringLiteral("SESSION")).size(), 0);
        {
            // A nested batch's Commit does not write the file.
            CProfile::Batch inner(&profile);
            QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("WRAPMODE"), 0));
            QVERIFY(inner.Commit());
        }
        QCOMPARE(inode(), before); // the outermost batch writes
        QVERIFY(batch.Commit());
    }
    const ino_t after = inode();
    // The outer Commit wrote the file once.
    QVERIFY(after != before); // replaced whole
    CProfile reread(Copy(m_strPath));
    QCOMPARE(reread.ValueNames(QStringLiteral("SESSION")).size(), 300);
    QCOMPARE(reread.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("WRAPMODE"), 1), 0);

    // The same values again: nothing to write.
    {
        CProfile::Batch batch(&profile);
        for (int n = 1; n <= 300; ++n)
            QVERIFY(profile.WriteProfileString(QStringLiteral("SESSION"), QStringLiteral("File%1").arg(n),
                                               QStringLiteral("/log/%1").arg(n)));
        // Text "1000" equals the integer 1000 written earlier, so it is no change either.
        QVERIFY(profile.WriteProfileString(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), QStringLiteral("1000")));
    }
    // The batch ended without writing.
    QCOMPARE(inode(), after);
}

void tst_Profile::failedSaveSaidOnce_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addRow("directory in place of the file") << QStringLiteral("directory");
    QTest::addRow("read-only file") << QStringLiteral("file");
    QTest::addRow("read-only folder") << QStringLiteral("folder");
}

// A save that fails says so once on standard error, or, when the caller
// reports it, not at all; the file stays as it was.
void tst_Profile::failedSaveSaidOnce()
{
    QFETCH(QString, blocker);
    // A directory blocks even root, so only that row runs as root.
    if (blocker != QLatin1String("directory") && IsRoot())
        QSKIP("Permissions do not stop root from writing.");
    // A folder of the test's own, so its permissions can be changed.
    const QString folder = m_pDir->filePath(QStringLiteral("conf"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/Lumvue.ini");
    CProfile profile(path);
    if (blocker == QLatin1String("directory")) {
        QVERIFY(QDir().mkdir(path));
    } else {
        // The first write succeeds, then the file or its folder is left readable and searchable
        // but not writable.
        QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1000));
        QVERIFY(QFile::setPermissions(blocker == QLatin1String("file") ? path : folder,
                                      QFile::ReadOwner | QFile::ExeOwner));
    }
    // Any warning fails the test, except the one expected for the failed save.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("settings could not be saved to .*Lumvue\\.ini")));
    QVERIFY(!profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 3000));
    // The failure is reported as NotWritable.
    QCOMPARE(profile.LastSaveError(), CProfile::SaveError::NotWritable);
    // Said once.
    QVERIFY(!profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("WRAPMODE"), 0));
    {
        CProfile::Batch batch(&profile);
        // The same failure inside a batch, committed without a second warning.
        profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 4000);
        QVERIFY(!batch.Commit());
    }
    // The caller's to say.
    {
        // With ByCaller no warning is printed, but LastSaveError still reports NotWritable.
        CProfile::Batch batch(&profile, CProfile::Batch::Report::ByCaller);
        profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 5000);
        QVERIFY(!batch.Commit());
        QCOMPARE(profile.LastSaveError(), CProfile::SaveError::NotWritable);
    }
    // None of the failed values was kept: the default in the directory case, otherwise the first
    // write's 1000.
    QCOMPARE(profile.GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 1500),
             blocker == QLatin1String("directory") ? 1500 : 1000);

    // Once writing works again, it is said again the next time it fails.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (blocker == QLatin1String("directory"))
        QVERIFY(QDir().rmdir(path));
    else
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // A successful save resets LastSaveError to None.
    QVERIFY(profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 6000));
    QCOMPARE(profile.LastSaveError(), CProfile::SaveError::None);
    // The file is replaced by a directory, so the next save fails and warns again.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("settings could not be saved to .*Lumvue\\.ini")));
    QVERIFY(!profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 7000));
}

int main(int argc, char *argv[])
{
    // The application object must exist before arguments() is read and before child processes are
    // started.
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // A "--child" run handles one command and exits before any test runs; mid(2) drops the program
    // name and the flag.
    if (args.size() > 1 && args.at(1) == QLatin1String("--child"))
        return ChildMain(args.mid(2));
    tst_Profile test;
    // Records the source location for QFINDTESTDATA, as QTEST_MAIN would.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_profile.moc"
