/*
 * Tests that paths are carried as exact bytes. PathFromBytes and PathToBytes must round-trip any
 * byte sequence, PathHasEscapedBytes must flag input that is not valid UTF-8, and PathForDisplay
 * must give a U+FFFD form that names a different file. initTestCase writes two files into a
 * temporary folder: one with a non-UTF-8 name, and one whose UTF-8 name is what the first is shown
 * as. Each test opens files through CSharedFile in ReadVia and checks the content to learn which
 * of the two was reached. Paths are sent through profiles, dropped URI lists, relative
 * normalization, remote text and the command line, and must come out unchanged.
 */
#include "platform/docview.h"
#include "platform/pathname.h"
#include "platform/profile.h"
#include "platform/session.h"
#include "platform/settings.h"
#include "platform/sharedfile.h"
#include "platform/winapp.h"

#include <QCommandLineParser>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes a file by its raw name.
bool WriteRaw(const QByteArray &name, const QByteArray &content)
{
    // The name's bytes go to open() without any decoding, so a non-UTF-8 name reaches the file
    // system as given. O_TRUNC makes an existing file be rewritten, and 0600 is the mode of a new
    // one.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as failure, as does an error (-1 never equals the size). ok is true
    // only when every byte went out.
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    // The result of close() is not checked; only the write decides ok.
    return ok;
}

// Reads at most 64 bytes, which is enough because the test files hold only a few bytes each
// ("real\n", "DECOY\n", "inside\n").
QByteArray ReadVia(const CBytePath &path)
{
    CSharedFile file;
    // A file that cannot be opened yields an empty array, so the caller's comparison fails instead
    // of reading garbage.
    if (!file.Open(path))
        return QByteArray();
    QByteArray data(64, '\0');
    const qint64 n = file.Read(data.data(), data.size());
    // A negative read result counts as nothing read. left(n) trims the 64-byte buffer to what was
    // actually read.
    return data.left(n < 0 ? 0 : n);
}

QByteArray ReadVia(const QString &path)
{
    // The tests rely on FromText turning text made by PathFromBytes back into the same bytes;
    // opensExactlyTheBytesGiven shows it reaching the odd file.
    return ReadVia(CBytePath::FromText(path));
}

} // namespace

// File names are bytes: paths that are not valid UTF-8 keep them from every
// way in to the open, and never stand for a file whose name merely looks alike.
class TestPathName : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void opensExactlyTheBytesGiven();
    void folderAndNameOfBytes_data();
    void folderAndNameOfBytes();
    void shownNameFindsItsFiles();
    void profileKeepsTheBytes_data();
    void profileKeepsTheBytes();
    void droppedUrlKeepsTheBytes();
    void relativePathInOddFolder();
    void remoteTextStaysRemote_data();
    void remoteTextStaysRemote();
    void commandLineKeepsTheBytes();

private:
    // Holds both test files for the whole run and is removed with the test object.
    QTemporaryDir m_dir;
    // The folder's bytes are the prefix of every test path, so only the file names appended to
    // them carry unusual bytes.
    QByteArray m_base;
    QByteArray m_odd;   // "\xff\xfe.log": not UTF-8
    QByteArray m_decoy; // "\uFFFD\uFFFD.log": what the odd name looks like
};

void TestPathName::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The folder name comes from QTemporaryDir itself, so Qt's own encoding gives its bytes.
    m_base = QFile::encodeName(m_dir.path());
    m_odd = m_base + "/\xff\xfe.log";
    m_decoy = m_base + "/\xef\xbf\xbd\xef\xbf\xbd.log";
    // Both files are written by raw name with different contents, so every later read shows which
    // of the two was opened.
    QVERIFY(WriteRaw(m_odd, "real\n"));
    QVERIFY(WriteRaw(m_decoy, "DECOY\n"));
}

void TestPathName::roundTrip_data()
{
    // escaped says whether PathHasEscapedBytes must report the decoded path as holding bytes that
    // were not valid UTF-8.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("escaped");
    // Rows marked false are well-formed UTF-8, including U+FFFD spelled out in bytes. Rows marked
    // true are malformed in the way each row's name gives.
    QTest::addRow("ascii") << QByteArray("/var/log/syslog") << false;
    QTest::addRow("korean") << QByteArray("/tmp/\xed\x95\x9c\xea\xb8\x80.log") << false;
    QTest::addRow("four-byte character") << QByteArray("/tmp/\xf0\x9f\x98\x80") << false;
    QTest::addRow("replacement character itself") << QByteArray("/\xef\xbf\xbd") << false;
    QTest::addRow("invalid bytes") << QByteArray("/d/\xff\xfe.log") << true;
    QTest::addRow("cp949 name") << QByteArray("/d/\xc7\xd1\xb1\xdb.log") << true;
    QTest::addRow("lone lead at end") << QByteArray("/d/a\xe0") << true;
    QTest::addRow("truncated sequence") << QByteArray("/d/\xe0\xa4z") << true;
    QTest::addRow("overlong slash") << QByteArray("/d/\xc0\xaf") << true;
    QTest::addRow("encoded surrogate") << QByteArray("/d/\xed\xb3\xbf") << true;
    QTest::addRow("above U+10FFFF") << QByteArray("/d/\xf4\x90\x80\x80") << true;
    // The 128 bytes 0x80 to 0xff in order. The sequence starts with a lone continuation byte, so
    // it can never be valid UTF-8.
    QTest::addRow("every high byte") << [] {
        QByteArray all;
        for (int b = 0x80; b <= 0xff; ++b)
            all.append(char(b));
        return all;
    }() << true;
}

void TestPathName::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, escaped);
    // Decoded into the internal text form, which must give back exactly the same bytes on the next
    // line.
    const QString path = PathFromBytes(bytes);
    QCOMPARE(PathToBytes(path), bytes);
    QCOMPARE(PathHasEscapedBytes(path), escaped);
    const QString shown = PathForDisplay(path);
    // In both branches the shown form must hold no escaped bytes.
    QVERIFY(!PathHasEscapedBytes(shown));
    if (!escaped) {
        // For valid UTF-8 the internal form equals plain fromUtf8, so only invalid input is ever
        // escaped, and the shown form is that same text.
        QCOMPARE(path, QString::fromUtf8(bytes));
        QCOMPARE(shown, path);
    } else {
        // Shown with U+FFFD, but the shown form is another name.
        QVERIFY(shown.contains(QChar(QChar::ReplacementCharacter)));
        // The shown text converts to other bytes, so it cannot be used to reach the original file.
        QVERIFY(PathToBytes(shown) != bytes);
    }
}

void TestPathName::opensExactlyTheBytesGiven()
{
    // Decoded once and reused, so the read below and the display form start from the same text.
    const QString odd = PathFromBytes(m_odd);
    // The internal form reaches the odd file.
    QCOMPARE(ReadVia(odd), QByteArray("real\n"));
    // The decoy is reached by its own name.
    QCOMPARE(ReadVia(PathFromBytes(m_decoy)), QByteArray("DECOY\n"));
    // The look-alike text is the decoy's name, not the odd file's.
    QCOMPARE(ReadVia(PathForDisplay(odd)), QByteArray("DECOY\n"));
    // The way Qt decodes names would have lost the file.
    QVERIFY(QFile::encodeName(QFile::decodeName(m_odd)) != m_odd);
}

void TestPathName::folderAndNameOfBytes_data()
{
    // Each row gives a path and the folder and name expected from splitting its bytes.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("name");
    QTest::addRow("in a folder") << QByteArray("/var/log\xb5/app.log") << QByteArray("/var/log\xb5")
                                 << QByteArray("app.log");
    // A file in the root has "/" itself as its folder, not an empty one.
    QTest::addRow("in the root") << QByteArray("/app.log") << QByteArray("/") << QByteArray("app.log");
    // A bare name has "." as its folder.
    QTest::addRow("bare name") << QByteArray("app.log") << QByteArray(".") << QByteArray("app.log");
}

// The folder a rotated file is looked for in, and the path of one of its
// entries, from the bytes alone.
void TestPathName::folderAndNameOfBytes()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    const CBytePath bytes = CBytePath::FromBytes(path);
    // Folder() splits on the bytes, so the 0xb5 byte in the first row's folder is kept.
    QCOMPARE(bytes.Folder().Bytes(), folder);
    QCOMPARE(bytes.FileName(), name);
    // Child joins folder and name back into the original path, except for the bare name, where the
    // result is "./app.log" rather than "app.log".
    QCOMPARE(bytes.Folder().Child(name).Bytes(), folder == "." ? "./" + name : path);
    // FolderEntries lists raw entry names, so the odd file shows up as its bytes rather than a
    // decoded look-alike.
    QVERIFY(FolderEntries(CBytePath::FromBytes(m_base)).contains(QByteArray("\xff\xfe.log")));
}

void TestPathName::shownNameFindsItsFiles()
{
    // The odd file's display text, which is also the decoy's name.
    const QString shown = PathForDisplay(PathFromBytes(m_odd));
    // Both lists are sorted because the test does not depend on the order in which PathsShownAs
    // returns its matches.
    QStringList found = PathsShownAs(shown);
    found.sort();
    QStringList both{PathFromBytes(m_odd), PathFromBytes(m_decoy)};
    both.sort();
    // The two files share one display form, so both must be returned.
    QCOMPARE(found, both); // ambiguous: both look the same

    // Has one invalid byte and no look-alike on disk, so its display text must lead back to this
    // file alone.
    QByteArray single = m_base + "/only\xfe.log";
    QVERIFY(WriteRaw(single, "x"));
    QCOMPARE(PathsShownAs(PathForDisplay(PathFromBytes(single))), QStringList{PathFromBytes(single)});
    // Text without a replacement character comes back as its one path, even though the test
    // creates no such file.
    QCOMPARE(PathsShownAs(QStringLiteral("/plain/name.log")), QStringList{QStringLiteral("/plain/name.log")});
    // A display text that matches no entry in the folder gives an empty list.
    QVERIFY(PathsShownAs(PathFromBytes(m_base) + QStringLiteral("/gone\uFFFD")).isEmpty());
}

void TestPathName::profileKeepsTheBytes_data()
{
    // Picks which of three stores saves the two paths: recent files, favourites or a session.
    QTest::addColumn<QString>("store");
    QTest::addRow("recent files") << QStringLiteral("recent files");
    QTest::addRow("favourites") << QStringLiteral("favourites");
    QTest::addRow("session") << QStringLiteral("session");
}

// Stored, read back from the file by another profile and opened: the file of
// those bytes, not the one whose name looks the same.
void TestPathName::profileKeepsTheBytes()
{
    QFETCH(QString, store);
    // Each row uses its own ini file in the test folder.
    const QString ini = m_dir.filePath(store + QStringLiteral(".ini"));
    const CBytePath odd = CBytePath::FromBytes(m_odd);
    const CBytePath decoy = CBytePath::FromBytes(m_decoy);
    {
        // Written in an inner scope, so this profile and its settings are gone before a second
        // CProfile reads the file.
        CProfile profile(ini);
        CSettings settings(&profile);
        if (store == QLatin1String("recent files")) {
            // Added decoy first, then odd. The expected load order below is odd before decoy, so
            // the most recent Add comes first.
            CRecentFileList recent(&settings, 12);
            recent.Add(decoy);
            recent.Add(odd);
        } else if (store == QLatin1String("favourites")) {
            // Added as "a" and then "b", and read back in that order.
            QVERIFY(settings.AddFavorite(QStringLiteral("a"), odd));
            QVERIFY(settings.AddFavorite(QStringLiteral("b"), decoy));
        } else {
            // A session of two windows, odd then decoy.
            CSession{{{odd}, {decoy}}, 0}.Save(profile);
        }
    }
    // A second profile on the same file, which must find the bytes in the file itself.
    CProfile again(ini);
    CSettings settings(&again);
    QList<CBytePath> loaded;
    if (store == QLatin1String("recent files")) {
        loaded = CRecentFileList(&settings, 12).Entries();
    } else if (store == QLatin1String("favourites")) {
        for (const auto &[name, path] : settings.Favorites())
            loaded.append(path);
    } else {
        for (const CSession::Window &window : CSession::Load(again).windows)
            loaded.append(window.path);
    }
    QCOMPARE(loaded.size(), 2);
    // CBytePath equality is checked on each entry, so a path that was decoded and re-encoded into
    // the look-alike would fail here.
    QVERIFY(loaded[0] == odd);
    QVERIFY(loaded[1] == decoy);
    // Reading confirms that each loaded path opens its own file, not the one that looks the same.
    QCOMPARE(ReadVia(loaded[0]), QByteArray("real\n"));
    QCOMPARE(ReadVia(loaded[1]), QByteArray("DECOY\n"));
}

void TestPathName::droppedUrlKeepsTheBytes()
{
    QMimeData mime;
    // As a file manager sends it: the name percent-encoded in a URI list.
    mime.setData(QStringLiteral("text/uri-list"),
                 "file://" + m_odd.toPercentEncoding("/") + "\r\nfile://" + m_decoy.toPercentEncoding("/") + "\r\n");
    // Each URI is decoded from percent-encoding into bytes. The list keeps the order of the URI
    // list.
    const QStringList files = DroppedLocalFiles(&mime);
    QCOMPARE(files, (QStringList{PathFromBytes(m_odd), PathFromBytes(m_decoy)}));
    QCOMPARE(ReadVia(files[0]), QByteArray("real\n"));
}

void TestPathName::relativePathInOddFolder()
{
    // A folder whose own name holds a non-UTF-8 byte, so the current directory is not valid UTF-8.
    const QByteArray folder = m_base + "/dir\xfe";
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    QVERIFY(WriteRaw(folder + "/in.log", "inside\n"));
    // 4096 bytes for the saved directory; getcwd returns null if the path is longer, and the test
    // then fails.
    char saved[4096];
    QVERIFY(::getcwd(saved, sizeof saved));
    // Normalizing must resolve "." against this folder's bytes. "sub" is never created, so its
    // ".." is cancelled without it existing on disk.
    QVERIFY(::chdir(folder.constData()) == 0);
    const QString path = NormalizeDocumentPath(QStringLiteral("./sub/../in.log"));
    // The working directory is restored right after normalizing, before the checks below, which
    // return early on failure.
    QVERIFY(::chdir(saved) == 0);
    // The absolute result keeps the folder's odd byte.
    QCOMPARE(PathToBytes(path), folder + "/in.log");
    QCOMPARE(ReadVia(path), QByteArray("inside\n"));
}

void TestPathName::remoteTextStaysRemote_data()
{
    // Remote texts and the form NormalizeDocumentPath must give for each.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::addRow("plain") << "ssh://h/var/log/../x" << "ssh://h/var/log/../x";
    // The scheme is lowercased and port 022 becomes 22, while "../" in the first row's path stays
    // as written.
    QTest::addRow("written another way") << "SSH://u@h:022/x" << "ssh://u@h:22/x";
    // An escaped byte in remote text stays escaped instead of being replaced.
    QTest::addRow("bytes kept") << PathFromBytes("ssh://h/a\xff b") << PathFromBytes("ssh://h/a\xff b");
    QTest::addRow("no location: kept for its window to say why") << "ssh://h;id/x" << "ssh://h;id/x";
}

void TestPathName::remoteTextStaysRemote()
{
    QFETCH(QString, text);
    // QTEST compares the result with this row's "normalized" column.
    QTEST(NormalizeDocumentPath(text), "normalized");
}

void TestPathName::commandLineKeepsTheBytes()
{
    // "--" ends the options, so "-x\xff" after it is taken as a file name even though it starts
    // with a dash.
    const char *argv[] = {"lumvue", "--", m_odd.constData(), "-x\xff"};
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FILE"), QString());
    // ArgumentsFromArgv turns the raw argv bytes into text that PathToBytes can turn back. 4 is
    // the number of entries in argv.
    parser.process(ArgumentsFromArgv(4, argv));
    const QStringList files = parser.positionalArguments();
    // The parser drops "--", leaving the two file names as positional arguments.
    QCOMPARE(files.size(), 2);
    QCOMPARE(PathToBytes(files[0]), m_odd);
    QCOMPARE(PathToBytes(files[1]), QByteArray("-x\xff"));
    QCOMPARE(ReadVia(files[0]), QByteArray("real\n"));
}

QTEST_GUILESS_MAIN(TestPathName)
#include "tst_pathname.moc"
