/*
 * Checks CSetupSettings, the value type of the SETUP section: Load reads it from a CProfile and
 * gives defaults for a null one, Save writes fourteen keys, Clamped brings the bounded fields into
 * range, and IntervalMsFromSeconds turns seconds into milliseconds. The load test stores one key
 * and compares the whole struct against the defaults with only that field changed, so a read that
 * disturbed any other field would fail.
 */
#include "platform/profile.h"
#include "platform/setupsettings.h"

#include <QTemporaryDir>
#include <QTest>

// The "SETUP" settings on a profile file, without any window: what is read
// for stored, absent and unreadable values, what is written, and the
// seconds the settings dialog holds.
class TestSetupSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaultsWithoutProfile();
    void load_data();
    void load();
    void saveThenLoad();
    void clamped();
    void intervalFromSeconds_data();
    void intervalFromSeconds();

private:
    // Holds each test's ini file; the load rows name theirs after the data tag.
    QTemporaryDir m_dir;
};

void TestSetupSettings::defaultsWithoutProfile()
{
    // Load with a null profile gives the defaults checked below.
    const CSetupSettings settings = CSetupSettings::Load(nullptr);
    QCOMPARE(settings.nIntervalMs, 1500);
    QCOMPARE(settings.nBufferSize, 50000);
    QCOMPARE(settings.strFontName, QStringLiteral("굴림체"));
    QCOMPARE(settings.nFontSize, 9);
    QCOMPARE(settings.bMsgWhenFindEnd, false);
    QCOMPARE(settings.nWrapMode, 1);
    QCOMPARE(settings.encoding, CSetupSettings::Encoding::Auto);
    QCOMPARE(settings.nMaxLines, 0);
    QCOMPARE(settings.bKeepRotated, true);
    QCOMPARE(settings.bRestoreSession, false);
    QCOMPARE(settings.bBlinkOnFilter, false);
    // An empty profile reads the same.
    CProfile profile(m_dir.filePath(QStringLiteral("empty.ini")));
    QCOMPARE(CSetupSettings::Load(&profile), settings);
}

void TestSetupSettings::load_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field"); // which field changes
    QTest::addColumn<QVariant>("expected");
    QTest::addRow("font name") << "FONTNAME" << "DejaVu Sans Mono" << "font" << QVariant(QStringLiteral("DejaVu Sans Mono"));
    // An empty FONTNAME is taken as stored, not replaced by the default.
    QTest::addRow("empty font name") << "FONTNAME" << "" << "font" << QVariant(QString());
    QTest::addRow("font size") << "FONTSIZE" << "12" << "size" << QVariant(12);
    // A FONTSIZE that is not a number keeps the default, 9; FONTSIZE has no bounds, so -3 is kept.
    QTest::addRow("font size not a number") << "FONTSIZE" << "big" << "size" << QVariant(9);
    QTest::addRow("font size not checked") << "FONTSIZE" << "-3" << "size" << QVariant(-3);
    QTest::addRow("message on") << "MSGSHOWWHENFINDEND" << "1" << "message" << QVariant(true);
    // Any non-zero number turns a flag on.
    QTest::addRow("message any non-zero") << "MSGSHOWWHENFINDEND" << "7" << "message" << QVariant(true);
    QTest::addRow("message off") << "MSGSHOWWHENFINDEND" << "0" << "message" << QVariant(false);
    QTest::addRow("no wrapping") << "WRAPMODE" << "0" << "wrap" << QVariant(0);
    // A WRAPMODE that is not a number keeps the default, 1.
    QTest::addRow("wrap not a number") << "WRAPMODE" << "x" << "wrap" << QVariant(1);
    // Keys match without regard to case.
    QTest::addRow("key in lower case") << "fontsize" << "14" << "size" << QVariant(14);
    QTest::addRow("interval below") << "INTERVAL" << "100" << "interval" << QVariant(500);
    // A bounded field reads a non-number as 0 and clamps it, so "soon" gives 500 rather than the
    // 1500 default.
    QTest::addRow("interval not a number") << "INTERVAL" << "soon" << "interval" << QVariant(500);
    QTest::addRow("buffer above") << "BUFFERSIZE" << "2000000" << "buffer" << QVariant(1000000);
    // Stored numbers are read as floating point: exponent forms are accepted, out-of-range values
    // land on the bounds (1000000 above, 1000 below), a fraction is dropped (4096.7 gives 4096),
    // nan goes to the lower bound and inf to the upper.
    QTest::addRow("buffer beyond any integer") << "BUFFERSIZE" << "1e23" << "buffer" << QVariant(1000000);
    QTest::addRow("buffer of twenty digits") << "BUFFERSIZE" << "99999999999999999999" << "buffer" << QVariant(1000000);
    QTest::addRow("buffer far below") << "BUFFERSIZE" << "-1e23" << "buffer" << QVariant(1000);
    QTest::addRow("buffer with a fraction") << "BUFFERSIZE" << "4096.7" << "buffer" << QVariant(4096);
    QTest::addRow("buffer not a number") << "BUFFERSIZE" << "nan" << "buffer" << QVariant(1000);
    QTest::addRow("interval infinite") << "INTERVAL" << "inf" << "interval" << QVariant(10000);
    QTest::addRow("UTF-8") << "ENCODING" << "UTF-8" << "encoding" << QVariant(int(CSetupSettings::Encoding::Utf8));
    // The encoding name is matched ignoring case and a leading space; an unknown name such as
    // latin1 gives Cp949, not the Auto default.
    QTest::addRow("auto in another case") << "ENCODING" << " Auto" << "encoding" << QVariant(int(CSetupSettings::Encoding::Auto));
    QTest::addRow("unknown encoding") << "ENCODING" << "latin1" << "encoding" << QVariant(int(CSetupSettings::Encoding::Cp949));
    QTest::addRow("line cap") << "MAXLINES" << "100000" << "maxlines" << QVariant(100000);
    QTest::addRow("line cap negative") << "MAXLINES" << "-5" << "maxlines" << QVariant(0);
    // MAXLINES has an upper bound, kMaxMaxLines, which 1e23 reaches.
    QTest::addRow("line cap beyond any integer") << "MAXLINES" << "1e23" << "maxlines" << QVariant(CSetupSettings::kMaxMaxLines);
    QTest::addRow("line cap not a number") << "MAXLINES" << "many" << "maxlines" << QVariant(0);
    QTest::addRow("rotated log reloaded") << "KEEPROTATED" << "0" << "rotated" << QVariant(false);
    // A KEEPROTATED that is not a number keeps the default, true.
    QTest::addRow("keep rotated not a number") << "KEEPROTATED" << "no" << "rotated" << QVariant(true);
    QTest::addRow("restore session") << "RESTORESESSION" << "1" << "session" << QVariant(true);
    QTest::addRow("restore session off") << "RESTORESESSION" << "0" << "session" << QVariant(false);
    QTest::addRow("blink on filter") << "BLINKONFILTER" << "1" << "blink" << QVariant(true);
    QTest::addRow("blink on filter not a number") << "BLINKONFILTER" << "only" << "blink" << QVariant(false);
    QTest::addRow("earlier chunk") << "EARLIERCHUNK" << "64" << "chunk" << QVariant(64);
    // EARLIERCHUNK is at least 1, and EARLIERBOUND at most 65536.
    QTest::addRow("earlier chunk below") << "EARLIERCHUNK" << "0" << "chunk" << QVariant(1);
    QTest::addRow("earlier bound") << "EARLIERBOUND" << "2048" << "bound" << QVariant(2048);
    QTest::addRow("earlier bound above") << "EARLIERBOUND" << "1e23" << "bound" << QVariant(65536);
}

void TestSetupSettings::load()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    // One ini file per row, named by the data tag.
    CProfile profile(m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentDataTag())));
    QVERIFY(profile.WriteProfileString(QStringLiteral("SETUP"), key, stored));

    const CSetupSettings settings = CSetupSettings::Load(&profile);
    // Every other field keeps its default.
    CSetupSettings wanted;
    // Sets only the field the row names; any other field name falls through to the buffer size.
    if (field == QLatin1String("font"))
        wanted.strFontName = expected.toString();
    else if (field == QLatin1String("size"))
        wanted.nFontSize = expected.toInt();
    else if (field == QLatin1String("message"))
        wanted.bMsgWhenFindEnd = expected.toBool();
    else if (field == QLatin1String("wrap"))
        wanted.nWrapMode = expected.toInt();
    else if (field == QLatin1String("interval"))
        wanted.nIntervalMs = expected.toInt();
    else if (field == QLatin1String("encoding"))
        wanted.encoding = CSetupSettings::Encoding(expected.toInt());
    else if (field == QLatin1String("maxlines"))
        wanted.nMaxLines = expected.toInt();
    else if (field == QLatin1String("rotated"))
        wanted.bKeepRotated = expected.toBool();
    else if (field == QLatin1String("session"))
        wanted.bRestoreSession = expected.toBool();
    else if (field == QLatin1String("blink"))
        wanted.bBlinkOnFilter = expected.toBool();
    else if (field == QLatin1String("chunk"))
        wanted.nEarlierChunkMb = expected.toInt();
    else if (field == QLatin1String("bound"))
        wanted.nEarlierBoundMb = expected.toInt();
    else
        wanted.nBufferSize = expected.toInt();
    QCOMPARE(settings, wanted);
}

void TestSetupSettings::saveThenLoad()
{
    CProfile profile(m_dir.filePath(QStringLiteral("saved.ini")));
    CSetupSettings settings;
    settings.nIntervalMs = 3000;
    settings.nBufferSize = 4096;
    settings.strFontName = QStringLiteral("바탕체");
    settings.nFontSize = 11;
    settings.bMsgWhenFindEnd = true;
    settings.nWrapMode = 0;
    settings.encoding = CSetupSettings::Encoding::Auto;
    settings.nMaxLines = 5000;
    settings.bKeepRotated = false; // the default is on
    settings.bRestoreSession = true;
    settings.bBlinkOnFilter = true;
    settings.nEarlierChunkMb = 4;
    settings.nEarlierBoundMb = 100;
    // nSpoolMegabytes is written under the key SPOOLMB.
    settings.nSpoolMegabytes = 32;
    settings.Save(&profile);

    const QString setup = QStringLiteral("SETUP");
    // Values are stored as decimal text, flags as 1 or 0, and the Auto encoding as lower-case
    // auto.
    QCOMPARE(profile.GetProfileString(setup, QStringLiteral("INTERVAL")), QStringLiteral("3000"));
    QCOMPARE(profile.GetProfileString(setup, QStringLiteral("BUFFERSIZE")), QStringLiteral("4096"));
    QCOMPARE(profile.GetProfileString(setup, QStringLiteral("FONTNAME")), QStringLiteral("바탕체"));
    QCOMPARE(profile.GetProfileString(setup, QStringLiteral("FONTSIZE")), QStringLiteral("11"));
    QCOMPARE(profile.GetProfileString(setup, QStringLiteral("MSGSHOWWHENFINDEND")), QStringLiteral("1"));
    QCOMPARE(profile.GetProfileString(setup, QStringLiteral("WRAPMODE")), QStringLiteral("0"));
    QCOMPARE(profile.GetProfileString(setup, QStringLiteral("ENCODING")), QStringLiteral("auto"));
    QCOMPARE(profile.GetProfileString(setup, QStringLiteral("MAXLINES")), QStringLiteral("5000"));
    QCOMPARE(profile.GetProfileString(setup, QStringLiteral("KEEPROTATED")), QStringLiteral("0"));
    QCOMPARE(profile.GetProfileString(setup, QStringLiteral("RESTORESESSION")), QStringLiteral("1"));
    QCOMPARE(profile.GetProfileString(setup, QStringLiteral("BLINKONFILTER")), QStringLiteral("1"));
    QCOMPARE(profile.GetProfileString(setup, QStringLiteral("EARLIERCHUNK")), QStringLiteral("4"));
    QCOMPARE(profile.GetProfileString(setup, QStringLiteral("EARLIERBOUND")), QStringLiteral("100"));
    QCOMPARE(profile.GetProfileString(setup, QStringLiteral("SPOOLMB")), QStringLiteral("32"));
    // Exactly fourteen keys, one for each field set above.
    QCOMPARE(profile.ValueNames(setup).size(), 14);
    // Reading the keys back gives an equal struct.
    QCOMPARE(CSetupSettings::Load(&profile), settings);

    // Without a profile nothing is written, and nothing breaks.
    settings.Save(nullptr);
}

void TestSetupSettings::clamped()
{
    CSetupSettings settings;
    settings.nIntervalMs = 1;
    settings.nBufferSize = 5000000;
    settings.nFontSize = 500; // not bounded
    settings.nMaxLines = -1;
    // Clamped returns a copy with the interval, buffer size and line cap in range: 1 ms rises to
    // kMinIntervalMs, 5000000 falls to kMaxBufferSize, and -1 lines becomes 0.
    const CSetupSettings clamped = settings.Clamped();
    QCOMPARE(clamped.nMaxLines, 0);
    QCOMPARE(clamped.nIntervalMs, CSetupSettings::kMinIntervalMs);
    QCOMPARE(clamped.nBufferSize, CSetupSettings::kMaxBufferSize);
    QCOMPARE(clamped.nFontSize, 500);
}

void TestSetupSettings::intervalFromSeconds_data()
{
    QTest::addColumn<float>("seconds");
    QTest::addColumn<int>("ms");
    // Seconds are multiplied by 1000 and cut to whole milliseconds: 1.5 gives 1500.
    QTest::addRow("1.5") << 1.5f << 1500;
    QTest::addRow("0.5") << 0.5f << 500;
    QTest::addRow("10") << 10.0f << 10000;
    // The single-precision value lies just below 0.7; the product is truncated.
    QTest::addRow("0.7") << 0.7f << 699;
    QTest::addRow("3") << 3.0f << 3000;
}

void TestSetupSettings::intervalFromSeconds()
{
    QFETCH(float, seconds);
    QFETCH(int, ms);
    QCOMPARE(CSetupSettings::IntervalMsFromSeconds(seconds), ms);
}

QTEST_GUILESS_MAIN(TestSetupSettings)
#include "tst_setupsettings.moc"
