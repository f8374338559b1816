/*
 * Table-driven tests of the pure rules behind the settings dialog and the font picker. They cover
 * reading numbers from field text, formatting a float, and checking the three numeric setup fields
 * with their messages and what each leaves written. They also cover finding a font name in a list,
 * picking a sorted insertion point, the drop-down width and a centred text offset. Each _data
 * function builds rows; the matching body fetches a row and compares one function's result. No
 * widget is made.
 */
#include "dialogs/fontpickerrules.h"
#include "dialogs/setupexchange.h"

#include <QTest>

#include <climits>

// The settings dialog's reading of its fields and the font picker's sorting,
// selection and list width: plain rules, no window.
class TestDialogRules : public QObject
{
    Q_OBJECT
private slots:
    void scanFloat_data();
    void scanFloat();
    void scanInt_data();
    void scanInt();
    void formatFloat_data();
    void formatFloat();
    void readFields_data();
    void readFields();
    void singlePrecisionPeriod();
    void selectString_data();
    void selectString();
    void sortedInsert();
    void droppedWidth_data();
    void droppedWidth();
};

// Leading blanks are skipped and reading stops at the first character that cannot continue a
// number; no digits at all gives no value.
void TestDialogRules::scanFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<double>("value");
    QTest::addRow("plain") << "1.5" << true << 1.5;
    QTest::addRow("no leading digit") << ".5" << true << 0.5;
    QTest::addRow("trailing letter ignored") << "3s" << true << 3.0;
    QTest::addRow("leading blanks") << "  \t2" << true << 2.0;
    QTest::addRow("sign and exponent") << "-1e1" << true << -10.0;
    // The comma is no decimal mark, so "0,5" reads as 0.
    QTest::addRow("comma ends the number") << "0,5" << true << 0.0;
    QTest::addRow("empty") << "" << false << 0.0;
    QTest::addRow("letters only") << "abc" << false << 0.0;
    QTest::addRow("lone point") << "." << false << 0.0;
    // Non-ASCII digits do not scan.
    QTest::addRow("Korean digits are no number") << "５" << false << 0.0;
    // Only the first 399 characters are looked at.
    QTest::addRow("beyond 399 characters") << QString(399, QLatin1Char(' ')) + QStringLiteral("7") << false << 0.0;
    // With 398 blanks the 7 is the 399th character, still looked at; with 399 it is the 400th, and
    // nothing is found.
    QTest::addRow("within 399 characters") << QString(398, QLatin1Char(' ')) + QStringLiteral("7") << true << 7.0;
}

void TestDialogRules::scanFloat()
{
    QFETCH(QString, text);
    QFETCH(bool, scanned);
    QFETCH(double, value);
    // has_value must match scanned; the value is compared only when a number was read.
    const std::optional<double> result = ScanFloat(text);
    QCOMPARE(result.has_value(), scanned);
    if (scanned)
        QCOMPARE(*result, value);
}

void TestDialogRules::scanInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<int>("value");
    QTest::addRow("plain") << "50000" << true << 50000;
    // Reading stops at the first non-digit: "12kB" gives 12 and "1.9" gives 1.
    QTest::addRow("trailing text ignored") << "12kB" << true << 12;
    QTest::addRow("negative") << " -3" << true << -3;
    QTest::addRow("decimal point ends it") << "1.9" << true << 1;
    QTest::addRow("empty") << "" << false << 0;
    QTest::addRow("letters") << "x1" << false << 0;
    // Would wrap to 1000 if the value were cut to 32 bits.
    QTest::addRow("too large saturates") << "4294968296" << true << INT_MAX;
    // Below the int range the value clamps to INT_MIN the same way.
    QTest::addRow("too small saturates") << "-99999999999" << true << INT_MIN;
    // For integers only 63 characters are looked at, so 63 blanks push the 5 out.
    QTest::addRow("beyond 63 characters") << QString(63, QLatin1Char(' ')) + QStringLiteral("5") << false << 0;
}

void TestDialogRules::scanInt()
{
    QFETCH(QString, text);
    QFETCH(bool, scanned);
    QFETCH(int, value);
    const std::optional<int> result = ScanInt(text);
    QCOMPARE(result.has_value(), scanned);
    if (scanned)
        QCOMPARE(*result, value);
}

void TestDialogRules::formatFloat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("whole") << 1.0 << "1";
    QTest::addRow("half") << 0.5 << "0.5";
    QTest::addRow("two places") << 2.25 << "2.25";
    // 0.7f widened to double is just below 0.7 yet formats as 0.7, so fewer digits are printed
    // than a double holds.
    QTest::addRow("single 0.7") << double(0.7f) << "0.7";
    QTest::addRow("ten") << 10.0 << "10";
    // Seven digits exceed six significant ones, so the output switches to exponent form, as C's %g
    // does.
    QTest::addRow("six digits") << 1234567.0 << "1.23457e+06";
}

void TestDialogRules::formatFloat()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatFloat(value), text);
}

void TestDialogRules::readFields_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("buffer");
    QTest::addColumn<QString>("points");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("message");
    // The values after the read; -1 means "kept from before" (1.5, 4000, 9).
    QTest::addColumn<double>("periodAfter");
    QTest::addColumn<int>("bufferAfter");
    QTest::addColumn<int>("pointsAfter");

    const int none = int(SetupField::None);
    const int period = int(SetupField::RefreshPeriod);
    const int buffer = int(SetupField::ReadBufferSize);
    const int points = int(SetupField::FontPoints);
    const QString numberRange = QStringLiteral("Please enter a number between 0.5 and 10.");
    const QString intRange = QStringLiteral("Please enter an integer between 1000 and 1000000.");
    const QString number = QStringLiteral("Please enter a number.");
    const QString integer = QStringLiteral("Please enter an integer.");

    // Bounds are inclusive: period 0.5 to 10, buffer 1000 to 1000000. Font points get no range
    // check, so 0 and 999999 pass.
    QTest::addRow("all good") << "3" << "2000" << "12" << none << "" << 3.0 << 2000 << 12;
    QTest::addRow("lowest period") << "0.5" << "1000" << "0" << none << "" << 0.5 << 1000 << 0;
    QTest::addRow("highest period") << "10" << "1000000" << "500" << none << "" << 10.0 << 1000000 << 500;
    // The failed value is still stored, as a float, so 0.49f is expected; the fields after it keep
    // their old values.
    QTest::addRow("period below") << "0.49" << "2000" << "12" << period << numberRange << double(0.49f) << -1 << -1;
    QTest::addRow("period above") << "10.5" << "2000" << "12" << period << numberRange << 10.5 << -1 << -1;
    // NaN and infinity fail with the range message, not the not-a-number one; -2 skips comparing
    // what was stored.
    QTest::addRow("period nan") << "nan" << "2000" << "12" << period << numberRange << -2.0 << -1 << -1;
    QTest::addRow("period infinite") << "1e999" << "2000" << "12" << period << numberRange << -2.0 << -1 << -1;
    // Text without a number gives the plain message and leaves the period as it was.
    QTest::addRow("period empty") << "" << "2000" << "12" << period << number << -1.0 << -1 << -1;
    QTest::addRow("period letters") << "soon" << "2000" << "12" << period << number << -1.0 << -1 << -1;
    // Fields are read in order and the read stops at the first failure: with a bad buffer the
    // period is already written and points stay 9.
    QTest::addRow("buffer below") << "2" << "999" << "12" << buffer << intRange << 2.0 << 999 << -1;
    QTest::addRow("buffer above") << "2" << "1000001" << "12" << buffer << intRange << 2.0 << 1000001 << -1;
    // Clamped to INT_MAX, the value fails the range check instead of wrapping into range.
    QTest::addRow("buffer wraps no more") << "2" << "4294968296" << "12" << buffer << intRange << 2.0 << INT_MAX << -1;
    QTest::addRow("buffer empty") << "2" << "" << "12" << buffer << integer << 2.0 << -1 << -1;
    QTest::addRow("points empty") << "2" << "3000" << "" << points << integer << 2.0 << 3000 << -1;
    QTest::addRow("points large pass") << "2" << "3000" << "999999" << none << "" << 2.0 << 3000 << 999999;
}

void TestDialogRules::readFields()
{
    QFETCH(QString, period);
    QFETCH(QString, buffer);
    QFETCH(QString, points);
    QFETCH(int, failed);
    QFETCH(QString, message);
    QFETCH(double, periodAfter);
    QFETCH(int, bufferAfter);
    QFETCH(int, pointsAfter);

    // Starts as 1.5, 4000 and 9, with check boxes 0 and 1; the input's check boxes are 1 and 0, so
    // the values show whether the read reached them.
    SetupFieldValues values{1.5f, 4000, 9, 0, 1};
    const SetupReadResult result = ReadSetupFields({period, buffer, points, 1, 0}, values);
    QCOMPARE(int(result.failed), failed);
    QCOMPARE(result.message, message);
    QCOMPARE(result.ok(), failed == int(SetupField::None));
    // -1 means the old value was kept; -2 means the stored value is not compared.
    if (periodAfter == -1.0)
        QCOMPARE(values.refreshPeriod, 1.5f);
    else if (periodAfter != -2.0) // nan and infinity: only that they fail matters
        QCOMPARE(values.refreshPeriod, float(periodAfter));
    QCOMPARE(values.readBufferSize, bufferAfter == -1 ? 4000 : bufferAfter);
    QCOMPARE(values.fontPoints, pointsAfter == -1 ? 9 : pointsAfter);
    // The check boxes are read last, only when everything before passed.
    QCOMPARE(values.msgOnWrapCheck, result.ok() ? 1 : 0);
    QCOMPARE(values.wordWrap, result.ok() ? 0 : 1);
}

void TestDialogRules::singlePrecisionPeriod()
{
    SetupFieldValues values;
    QVERIFY(ReadSetupFields({QStringLiteral("0.7"), QStringLiteral("1000"), QStringLiteral("9"), 0, 0}, values).ok());
    // The period is held as a float, and 0.7f lies just below 0.7.
    QCOMPARE(values.refreshPeriod, 0.7f);
    QVERIFY(double(values.refreshPeriod) < 0.7);
    // Milliseconds from it, in double precision and truncated, are 699.
    QCOMPARE(int(double(values.refreshPeriod) * 1000.0), 699);
}

// The rows show the search begins at the entry after start and wraps around. It returns the first
// entry equal to the name, ignoring case, or starting with it; -1 means none.
void TestDialogRules::selectString_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    const QStringList fonts{"Arial", "Arial Black", "Courier", "굴림", "굴림체"};
    QTest::addRow("exact") << fonts << 0 << "Courier" << 2;
    QTest::addRow("case ignored") << fonts << 0 << "cOURIER" << 2;
    // The search begins at index 1, so the longer relative wins.
    QTest::addRow("first is prefix of second") << fonts << 0 << "Arial" << 1;
    QTest::addRow("prefix") << fonts << 0 << "Cou" << 2;
    // Index 1 is tried first and fails, so the search wraps back to index 0.
    QTest::addRow("wraps to the first") << QStringList{"Arial", "Courier"} << 0 << "Ari" << 0;
    QTest::addRow("Korean exact") << fonts << 0 << "굴림체" << 4;
    QTest::addRow("Korean prefix") << fonts << 0 << "굴림" << 3;
    QTest::addRow("not installed") << fonts << 0 << "Verdana" << -1;
    QTest::addRow("longer than every entry") << fonts << 0 << "Courier New" << -1;
    // An empty name matches nothing, though it begins every entry.
    QTest::addRow("no name") << fonts << 0 << "" << -1;
    QTest::addRow("empty list") << QStringList{} << 0 << "Arial" << -1;
    // With start -1, index 0 is the first one tried.
    QTest::addRow("from the beginning") << fonts << -1 << "Arial" << 0;
}

void TestDialogRules::selectString()
{
    QFETCH(QStringList, entries);
    QFETCH(int, start);
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(SelectStringIndex(entries, start, name), index);
}

void TestDialogRules::sortedInsert()
{
    QStringList entries;
    for (const QString &name : {QStringLiteral("굴림체"), QStringLiteral("courier"), QStringLiteral("Arial Black"),
                                QStringLiteral("Courier"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")})
        entries.insert(SortedInsertIndex(entries, name), name);
    // Case does not order; equal names keep the order they came in.
    QCOMPARE(entries, (QStringList{"Arial", "Arial Black", "courier", "Courier", "DejaVu Sans", "굴림체"}));
}

void TestDialogRules::droppedWidth_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("width");
    // Scroll bar 16, widest name 100, widest sample 60.
    QTest::addRow("name in font") << int(NameInFont) << 16 + 15 + 100;
    QTest::addRow("name plain") << int(NamePlain) << 16 + 15 + 100;
    QTest::addRow("name then sample") << int(NameThenSample) << 16 + 15 + 100 + 60 + 20;
    QTest::addRow("sample then name") << int(SampleThenName) << 16 + 15 + 100 + 60 + 20;
    QTest::addRow("sample only") << int(SampleOnly) << 16 + 15 + 60;
    // A mode outside the known ones adds neither width: 16 + 15 = 31.
    QTest::addRow("unknown mode") << 7 << 16 + 15;
}

void TestDialogRules::droppedWidth()
{
    QFETCH(int, mode);
    QFETCH(int, width);
    // Arguments are the mode, the widest name, the widest sample and the scroll bar width,
    // matching the numbers in the table.
    QCOMPARE(DroppedWidth(mode, 100, 60, 16), width);
    QCOMPARE(CentredTextTop(10, 28, 13), 12); // (28 - 13 - 10) / 2 = 2, truncated
}

// Only a core application is made, since nothing here needs a window.
QTEST_GUILESS_MAIN(TestDialogRules)
#include "tst_dialogrules.moc"
