/*
 * Checks the INI reader and writer against QSettings' own INI format in both directions, against
 * hand-written lines, against @ forms that only other programs write, and against the line and
 * file size bounds. Each data row writes to a fresh numbered file in a temporary directory. A
 * round trip compares keys and values, and then also the exact bytes QSettings wrote with what the
 * writer makes from the read map.
 */
#include "platform/inicodec.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The reader and writer against QSettings' own INI format, which wrote every
// profile before them and which tools may still use, and against files
// written by hand.
class tst_IniCodec : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_nFiles = 0;

    QString NewFile()
    {
        // Prefix increment gives f1.ini, f2.ini and so on, so no row reads a file left by another.
        return m_dir.filePath(QStringLiteral("f%1.ini").arg(++m_nFiles));
    }
    static QByteArray ReadAll(const QString &path)
    {
        QFile file(path);
        // A marker instead of empty bytes, so a file that failed to open cannot compare equal to
        // an expected empty text.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    static void WriteAll(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Comparing with the size makes a short write fail the test.
        QCOMPARE(file.write(text), text.size());
    }

private slots:
    // Whatever either side writes, the other reads as the same value under
    // the same name.
    void sameAsQSettings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        const QString plain = QStringLiteral("SETUP/INTERVAL");
        QTest::addRow("number") << plain << QVariant(1500);
        // INT_MIN written this way because 2147483648 alone does not fit an int.
        QTest::addRow("negative") << plain << QVariant(-2147483647 - 1);
        QTest::addRow("empty") << plain << QVariant(QString(""));
        QTest::addRow("path") << plain << QVariant(QStringLiteral("/var/log/syslog"));
        QTest::addRow("separators") << plain << QVariant(QStringLiteral("C:\\로그\\app.log, \"x\" ; #y = z"));
        QTest::addRow("blanks around") << plain << QVariant(QStringLiteral("  spaced  "));
        QTest::addRow("control characters") << plain << QVariant(QStringLiteral("a\tb\nc\rd\x01" "e\x7f"));
        // The round trip must give the NUL and the following '1' back as two characters.
        QTest::addRow("NUL before a digit") << plain << QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("1b"));
        QTest::addRow("at sign") << plain << QVariant(QStringLiteral("@Variant(x)"));
        QTest::addRow("Korean and emoji") << plain << QVariant(QStringLiteral("서버 로그 😀"));
        // These bytes are not valid UTF-8, and the row stays a QByteArray in the expected value.
        QTest::addRow("bytes") << plain << QVariant(QByteArray("/tmp/\xb5\xff" "a1/\x01" "2.log"));
        QTest::addRow("rule") << QStringLiteral("HIGHLIGHT/Rule1") << QVariant(QStringLiteral("text;0;line;#00FF00;ERROR"));
        QTest::addRow("Korean section") << QStringLiteral("즐겨찾기/서버 로그") << QVariant(QStringLiteral("/a"));
        QTest::addRow("odd names") << QStringLiteral(" ;#[]%\"'= 가 /x y z ") << QVariant(1);
        // This row and the next check that both sides agree on a section named General and on a
        // key with no section.
        QTest::addRow("section General") << QStringLiteral("General/k") << QVariant(2);
        QTest::addRow("no section") << QStringLiteral("k") << QVariant(3);
    }
    void sameAsQSettings()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        // QSettings reads an INI value back as a string unless it is a byte array, so 1500 is
        // expected as "1500".
        const QVariant expected = value.typeId() == QMetaType::QByteArray ? value : QVariant(value.toString());

        const QString ours = NewFile();
        WriteAll(ours, IniCodec::Write({{key, value}}));
        {
            // QSettings is opened only after the whole file was written by our side.
            QSettings theirs(ours, QSettings::IniFormat);
            QCOMPARE(theirs.allKeys(), QStringList{key});
            QCOMPARE(theirs.value(key), expected);
        }

        const QString written = NewFile();
        {
            // QSettings writes the file when it is destroyed, so this block must end before
            // ReadAll reads it.
            QSettings theirs(written, QSettings::IniFormat);
            theirs.setValue(key, value);
        }
        const IniCodec::Map read = IniCodec::Read(ReadAll(written));
        QCOMPARE(read.keys(), QStringList{key});
        QCOMPARE(read.value(key), expected);
        // And what we write is what QSettings wrote.
        QCOMPARE(IniCodec::Write(read), ReadAll(written));
    }

    // Values as people write them into the file.
    void handWritten_data()
    {
        QTest::addColumn<QByteArray>("line");
        // A null expected means the key must be missing, while "" means it is present with an
        // empty value, as "k=" is and "k" is not.
        QTest::addColumn<QString>("expected"); // the value of S/k; null: none
        QTest::addRow("rule as documented")
            << QByteArray("k=text;0;line;#00FF00;ERROR") << QStringLiteral("text;0;line;#00FF00;ERROR");
        QTest::addRow("semicolon after blanks") << QByteArray("k = a ; b") << QStringLiteral("a ; b");
        QTest::addRow("comment line") << QByteArray("; k=x") << QString();
        QTest::addRow("indented comment") << QByteArray("  ;k=x") << QString();
        QTest::addRow("blanks around") << QByteArray("  k  =   value  ") << QStringLiteral("value");
        QTest::addRow("quoted") << QByteArray("k=\" a;b \"") << QStringLiteral(" a;b ");
        QTest::addRow("commas") << QByteArray("k=Consolas, 10,x") << QStringLiteral("Consolas, 10,x");
        // \x41 in hex and \101 in octal both give 'A', hence the "AA" at the end.
        QTest::addRow("escapes") << QByteArray("k=a\\tb\\\\c\\x41\\101") << QStringLiteral("a\tb\\cAA");
        QTest::addRow("two at signs") << QByteArray("k=@@x") << QStringLiteral("@x");
        QTest::addRow("empty") << QByteArray("k=") << QStringLiteral("");
        QTest::addRow("no equals sign") << QByteArray("k") << QString();
        // The \r before \n is dropped, so the value is "v" and not "v\r".
        QTest::addRow("CRLF") << QByteArray("k=v\r\nother=w\r") << QStringLiteral("v");
        // The open quote ends at the newline, so k2 is still read as a key of its own.
        QTest::addRow("unmatched quote stays on its line") << QByteArray("k=\"a\nk2=b") << QStringLiteral("a");
    }
    void handWritten()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, expected);
        // The UTF-8 byte order mark in front also checks that it is skipped before the [S] header.
        const IniCodec::Map map = IniCodec::Read("\xEF\xBB\xBF[S]\n" + line + "\n");
        QCOMPARE(map.value(QStringLiteral("S/k")).toString(), expected);
        QCOMPARE(map.contains(QStringLiteral("S/k")), !expected.isNull());
    }

    // Forms only other programs write read as no value, and go back into the
    // file as they were.
    void foreignFormsKept_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addRow("variant") << QByteArray("@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1\\0)");
        QTest::addRow("rectangle") << QByteArray("@Rect(1 2 3 4)");
        QTest::addRow("invalid") << QByteArray("@Invalid()");
    }
    void foreignFormsKept()
    {
        QFETCH(QByteArray, text);
        const QByteArray file = "[S]\nk=" + text + "\nn=1\n";
        const IniCodec::Map map = IniCodec::Read(file);
        // The value is held as a raw value and not parsed.
        QCOMPARE(map.value(QStringLiteral("S/k")).metaType(), QMetaType::fromType<CIniRawValue>());
        // The output must be byte for byte the input, including the n=1 line after the foreign
        // form.
        QCOMPARE(IniCodec::Write(map), file);
    }

    // Lines and files beyond the bounds are skipped, and the rest is read.
    void bounds()
    {
        const QByteArray head("[A]\nk=1\n");
        // "long=" plus kMaxLineLength x's is 5 over the bound and is skipped. "last=" plus
        // kMaxLineLength - 5 y's is exactly the bound and is kept.
        QByteArray text = head + "long=" + QByteArray(IniCodec::kMaxLineLength, 'x') + "\nlast=" +
                          QByteArray(IniCodec::kMaxLineLength - 5, 'y') + "\n[B]\nm=2\n";
        IniCodec::Stats stats;
        IniCodec::Map map = IniCodec::Read(text, &stats);
        QCOMPARE(stats.nLongLines, 1);
        QVERIFY(!stats.bCutShort);
        QCOMPARE(map.keys(), (QStringList{QStringLiteral("A/k"), QStringLiteral("A/last"), QStringLiteral("B/m")}));

        // A file cut at the read bound loses the line cut in two and all after.
        text = head + "cut=";
        // The text reaches kMaxReadSize + 10 bytes before the trailing lines, so the cut falls 10
        // bytes before the end of the z run, and [B] is lost with it.
        text += QByteArray(IniCodec::kMaxReadSize - text.size() + 10, 'z') + "\n[B]\nm=2\n";
        // Reset, so that the counts of the first read do not carry over.
        stats = {};
        map = IniCodec::Read(text, &stats);
        QVERIFY(stats.bCutShort);
        QCOMPARE(map.keys(), QStringList{QStringLiteral("A/k")});
    }
};

// The tests use no window, so no GUI application is needed.
QTEST_GUILESS_MAIN(tst_IniCodec)
#include "tst_inicodec.moc"
