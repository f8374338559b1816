/*
 * Tests CLineFilter, which cuts a chunk of bytes in place down to the lines a filter keeps and
 * returns the new length. It also tests FilterModeFromStored and DecodeCp949Line. Each data
 * function builds rows of mode, filter text, context count, chunk and expected bytes. The test
 * slot builds the filter from mode and text, checks its error text, and runs the chunk through
 * Apply, which also checks that the result did not grow and stays zero-terminated. Further slots
 * cover reads judged on their own, expressions that do not compile, stored mode numbers and the
 * decoding of single CP949 lines.
 */
#include "tailview/filtermode.h"

#include <QTest>

#include <string_view>

namespace {

// Filters a copy of chunk in a buffer with a zero byte behind it, as the view's
// read buffer has, and checks that the kept lines stay zero-terminated.
QByteArray Apply(const CLineFilter &filter, const QByteArray &chunk, int count)
{
    // The copy keeps the caller's chunk untouched, since filter.Apply writes into the buffer it is
    // given.
    QByteArray buf = chunk;
    // The appended zero sits at index chunk.size(), one past the length handed to filter.Apply;
    // when every line is kept, it is already the terminator the later check looks for.
    buf.append('\0');
    const size_t newLength = filter.Apply(buf.data(), size_t(chunk.size()), count);
    // The result may only shrink; a longer length returns a marker that no expected row equals, so
    // the comparison fails with a readable value.
    if (newLength > size_t(chunk.size()))
        return QByteArray("<grown>");
    // A zero must follow the kept lines, so the filter has to terminate what it keeps; with
    // nothing kept, that zero is at offset 0.
    if (buf.at(qsizetype(newLength)) != '\0')
        return QByteArray("<unterminated>");
    // Only the kept bytes are returned, without the terminator.
    return buf.left(qsizetype(newLength));
}

// "오류" and "경고" in CP949.
const QByteArray kErrorKo("\xbf\xc0\xb7\xf9");
const QByteArray kWarnKo("\xb0\xe6\xb0\xed");

} // namespace

// Registering both enums lets QTest columns and QFETCH carry them as values.
Q_DECLARE_METATYPE(FilterMode)
Q_DECLARE_METATYPE(LineEncoding)

// The filter modes on chunks of a CP949 file: which lines each mode keeps,
// with its after-context, for plain and Korean text and for expressions that
// do not compile.
class TestFilterMode : public QObject
{
    Q_OBJECT
private slots:
    void apply_data();
    void apply();
    void applyUtf8_data();
    void applyUtf8();
    void contextEndsWithTheRead_data();
    void contextEndsWithTheRead();
    void invalidExpression();
    void storedMode();
    void decodeLine_data();
    void decodeLine();
};

void TestFilterMode::apply_data()
{
    // Rows give the mode, the filter text as a QString, the after-context line count, the chunk
    // and the bytes expected to remain.
    QTest::addColumn<FilterMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QByteArray>("expected");

    // Four lines, each ended by a line feed; only the first holds upper-case ERROR, the third
    // lower-case error.
    const QByteArray log("a ERROR 1\nb ok\nc error 2\nd ok\n");
    // The Korean chunk's last line has no line feed, so rows that keep it show that the end of the
    // chunk counts as a line.
    const QByteArray korean = "12:00 " + kErrorKo + " disk\n12:01 fine\n12:02 " + kWarnKo + " slow\n12:03 end";
    const auto C = FilterMode::Contains;
    const auto R = FilterMode::Regex;
    const auto N = FilterMode::NotContains;

    // Contains matches the bytes exactly, so the lower-case third line is not kept.
    QTest::addRow("contains") << C << "ERROR" << 0 << log << QByteArray("a ERROR 1\n");
    // A count of 1 keeps one line after each match: 'b ok' follows the ERROR line.
    QTest::addRow("contains, context") << C << "ERROR" << 1 << log << QByteArray("a ERROR 1\nb ok\n");
    // Case folding comes only from the (?i) in the expression; with it, both 'ERROR 1' and 'error
    // 2' match.
    QTest::addRow("regex, case by the expression") << R << "(?i)error \\d" << 0 << log
                                                  << QByteArray("a ERROR 1\nc error 2\n");
    // Without (?i) the regex matches only 'c error 2', and the context brings 'd ok'.
    QTest::addRow("regex, context") << R << "error" << 1 << log << QByteArray("c error 2\nd ok\n");
    // A count of -1 keeps every line from the first match to the end of the chunk, here the whole
    // log.
    QTest::addRow("regex, context to the end") << R << "ERROR" << -1 << log << log;
    // ^ and $ bind to each line's start and end, not only the chunk's: 'b ok' begins with b and 'c
    // error 2' ends with 2.
    QTest::addRow("regex, anchors within a line") << R << "^b|2$" << 0 << log << QByteArray("b ok\nc error 2\n");
    // The carriage return before the line feed does not stop $ from matching, yet it stays in the
    // kept bytes.
    QTest::addRow("regex, CR before the line feed") << R << "ok$" << 0 << QByteArray("x ok\r\ny\r\n")
                                                   << QByteArray("x ok\r\n");
    // The only empty line matches ^$ and is kept as its lone line feed.
    QTest::addRow("regex, empty line") << R << "^$" << 0 << QByteArray("a\n\nb\n") << QByteArray("\n");
    QTest::addRow("not contains") << N << "ok" << 0 << log << QByteArray("a ERROR 1\nc error 2\n");
    // For NotContains the count adds no lines: the first line, which holds ERROR, stays out even
    // though count is 2.
    QTest::addRow("not contains, count keeps nothing extra") << N << "ERROR" << 2 << log
                                                              << QByteArray("b ok\nc error 2\nd ok\n");
    // A final line without a line feed is judged like the others and kept as it stands.
    QTest::addRow("not contains, last line without line feed") << N << "ok" << 0 << QByteArray("ok\nlast")
                                                                 << QByteArray("last");
    // When every line holds the text, the length is 0 and the helper finds the zero at offset 0.
    QTest::addRow("not contains, nothing kept") << N << "o" << 0 << QByteArray("ok\nno\n") << QByteArray();
    // The QString filter text is searched in its CP949 form, so it finds the bytes of kErrorKo.
    QTest::addRow("contains Korean") << C << "오류" << 0 << korean << "12:00 " + kErrorKo + " disk\n";
    // The alternation of Korean words matches the decoded lines, and \\w+$ takes the ASCII word
    // that ends each of them.
    QTest::addRow("regex on Korean text") << R << "(오류|경고) \\w+$" << 0 << korean
                                          << "12:00 " + kErrorKo + " disk\n12:02 " + kWarnKo + " slow\n";
    // The context line after the warning is the chunk's last, unterminated line.
    QTest::addRow("regex, Korean, context") << R << "경고" << 1 << korean
                                            << "12:02 " + kWarnKo + " slow\n12:03 end";
    QTest::addRow("not contains Korean") << N << "경고" << 0 << korean
                                         << "12:00 " + kErrorKo + " disk\n12:01 fine\n12:03 end";
    // Text CP949 cannot hold is in no line.
    QTest::addRow("contains, no CP949 form") << C << "é" << 0 << log << QByteArray();
    QTest::addRow("not contains, no CP949 form") << N << "é" << 0 << log << log;
    // In a regex the character outside CP949 simply fails to match, while the other branch still
    // keeps the line ending in 1.
    QTest::addRow("regex, character outside CP949") << R << "é|1" << 0 << log << QByteArray("a ERROR 1\n");
    // An empty filter text keeps every line in each mode; the row name carries the mode's number.
    for (const FilterMode mode : {C, R, N})
        QTest::addRow("empty text, mode %d", int(mode)) << mode << "" << 0 << log << log;
    // An empty chunk gives length 0 and an empty result.
    QTest::addRow("empty chunk") << R << "x" << 0 << QByteArray() << QByteArray();
}

void TestFilterMode::applyUtf8_data()
{
    QTest::addColumn<FilterMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QByteArray>("expected");
    // The extra column is the encoding the filter decodes lines with; the filter is built with it
    // and must report it back.
    QTest::addColumn<LineEncoding>("encoding");
    const auto C = FilterMode::Contains;
    const auto R = FilterMode::Regex;
    const auto N = FilterMode::NotContains;
    const auto U = LineEncoding::Utf8;
    const auto P = LineEncoding::PerLine;
    // A UTF-8 file: the text's UTF-8 bytes, lines decoded from UTF-8.
    const QByteArray utf8 = QStringLiteral("12:00 오류 disk é\n12:01 fine\n12:02 경고 slow\n").toUtf8();
    QTest::addRow("UTF-8, contains Korean") << C << "오류" << 0 << utf8 << QStringLiteral("12:00 오류 disk é\n").toUtf8() << U;
    // In UTF-8 a character outside CP949 can be found, unlike in the CP949 rows of apply_data.
    QTest::addRow("UTF-8, contains a character outside CP949") << C << "é" << 0 << utf8
                                                               << QStringLiteral("12:00 오류 disk é\n").toUtf8() << U;
    QTest::addRow("UTF-8, regex") << R << "경고 \\w+$" << 0 << utf8 << QStringLiteral("12:02 경고 slow\n").toUtf8() << U;
    QTest::addRow("UTF-8, not contains") << N << "오류" << 0 << utf8
                                         << QStringLiteral("12:01 fine\n12:02 경고 slow\n").toUtf8() << U;
    // With Cp949 the filter looks for the CP949 bytes of the text, which the UTF-8 file does not
    // contain, so nothing is kept.
    QTest::addRow("CP949 bytes of a UTF-8 text") << C << "오류" << 0 << utf8 << QByteArray() << LineEncoding::Cp949;
    // Line by line: a UTF-8 line and a CP949 line hold the text alike.
    const QByteArray u = QStringLiteral("u 오류 é\n").toUtf8();
    // Besides kErrorKo, c also holds kWarnKo, so the regex rows can tell the CP949 line by its
    // ending.
    const QByteArray c = "c " + kErrorKo + " " + kWarnKo + "\n";
    const QByteArray mixed = u + "plain\n" + c;
    // PerLine finds the word both in the UTF-8 line u and in the CP949 line c, and passes over
    // 'plain'.
    QTest::addRow("per line, contains Korean") << C << "오류" << 0 << mixed << u + c << P;
    // Context after the CP949 match keeps the next line, 'after', and stops before 'y'.
    QTest::addRow("per line, contains, context") << C << "오류" << 1 << "x\n" + c + "after\ny\n" << c + "after\n" << P;
    QTest::addRow("per line, contains ASCII") << C << "plain" << 0 << mixed << QByteArray("plain\n") << P;
    // Only the UTF-8 line holds é; no CP949 line can.
    QTest::addRow("per line, outside CP949") << C << "é" << 0 << mixed << u << P;
    // ^\\w matches each line's first letter, u or c, before the Korean word in either encoding.
    QTest::addRow("per line, regex") << R << "^\\w 오류" << 0 << mixed << u + c << P;
    // Only the CP949 line c ends with 경고.
    QTest::addRow("per line, regex on CP949 lines") << R << "경고$" << 0 << mixed << c << P;
    // Only the ASCII line lacks the word.
    QTest::addRow("per line, not contains") << N << "오류" << 0 << mixed << QByteArray("plain\n") << P;
}

void TestFilterMode::apply()
{
    QFETCH(FilterMode, mode);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QByteArray, chunk);
    QFETCH(QByteArray, expected);
    const CLineFilter filter(mode, text);
    // Every row here must compile; expressions that do not are tested in invalidExpression.
    QVERIFY(filter.ErrorText().isEmpty());
    QCOMPARE(Apply(filter, chunk, count), expected);
}

void TestFilterMode::applyUtf8()
{
    QFETCH(FilterMode, mode);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QByteArray, chunk);
    QFETCH(QByteArray, expected);
    QFETCH(LineEncoding, encoding);
    const CLineFilter filter(mode, text, encoding);
    QCOMPARE(filter.Encoding(), encoding);
    QCOMPARE(Apply(filter, chunk, count), expected);
}

void TestFilterMode::contextEndsWithTheRead_data()
{
    QTest::addColumn<FilterMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("firstKept");
    QTest::addColumn<QByteArray>("secondKept");
    // The first read ends with a match and half a line; the second brings the
    // rest of that line and two more. Each read is judged on its own.
    QTest::addRow("contains") << FilterMode::Contains << "ERR" << QByteArray("x ERR\nhalf ERR")
                              << QByteArray("");
    // The match in 'half ERR' does not carry its line of context into the second read, so nothing
    // of ' OR\ny\nz\n' is kept.
    QTest::addRow("regex") << FilterMode::Regex << "E.R" << QByteArray("x ERR\nhalf ERR") << QByteArray("");
    // ' OR' starts the second read, so ^ matches there although it is the middle of a file line;
    // 'y' follows as its context.
    QTest::addRow("regex on the second half") << FilterMode::Regex << "^ OR"
                                              << QByteArray() << QByteArray(" OR\ny\n");
    // No line of the second read holds ERR, so all of it stays; both lines of the first read hold
    // it.
    QTest::addRow("not contains") << FilterMode::NotContains << "ERR" << QByteArray()
                                  << QByteArray(" OR\ny\nz\n");
}

void TestFilterMode::contextEndsWithTheRead()
{
    QFETCH(FilterMode, mode);
    QFETCH(QString, text);
    QFETCH(QByteArray, firstKept);
    QFETCH(QByteArray, secondKept);
    const CLineFilter filter(mode, text);
    // Both reads use count 1 and the same filter object, so any state carried from one call to the
    // next would show in secondKept.
    QCOMPARE(Apply(filter, QByteArray("x ERR\nhalf ERR"), 1), firstKept);
    QCOMPARE(Apply(filter, QByteArray(" OR\ny\nz\n"), 1), secondKept);
}

void TestFilterMode::invalidExpression()
{
    // The unclosed group keeps the expression from compiling.
    const CLineFilter filter(FilterMode::Regex, QStringLiteral("(ERROR"));
    QVERIFY(!filter.ErrorText().isEmpty());
    // ExpressionError gives the same reason the filter holds, plus an offset: 6 here, the length
    // of '(ERROR'.
    QCOMPARE(filter.ErrorText(), CLineFilter::ExpressionError(QStringLiteral("(ERROR")).strReason);
    QCOMPARE(CLineFilter::ExpressionError(QStringLiteral("(ERROR")).nOffset, 6);
    const QByteArray chunk("a ERROR\nb\n(ERROR c\n");
    // A filter whose expression failed leaves the chunk whole instead of dropping its lines.
    QCOMPARE(Apply(filter, chunk, 0), chunk);
    // The same text is fine for the byte modes.
    QVERIFY(CLineFilter(FilterMode::Contains, QStringLiteral("(ERROR")).ErrorText().isEmpty());
    // Contains looks for the literal bytes, so only the third line, which starts with '(ERROR', is
    // kept.
    QCOMPARE(Apply(CLineFilter(FilterMode::Contains, QStringLiteral("(ERROR")), chunk, 0), QByteArray("(ERROR c\n"));
    // A valid expression gives an empty reason.
    QVERIFY(CLineFilter::ExpressionError(QStringLiteral("a+")).strReason.isEmpty());
}

void TestFilterMode::storedMode()
{
    // Stored numbers 0, 1 and 2 map to the three modes in order; any other number, above or below,
    // falls back to Contains.
    QCOMPARE(FilterModeFromStored(0), FilterMode::Contains);
    QCOMPARE(FilterModeFromStored(1), FilterMode::Regex);
    QCOMPARE(FilterModeFromStored(2), FilterMode::NotContains);
    QCOMPARE(FilterModeFromStored(3), FilterMode::Contains);
    QCOMPARE(FilterModeFromStored(-1), FilterMode::Contains);
}

void TestFilterMode::decodeLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addRow("ascii") << QByteArray("plain text") << "plain text";
    QTest::addRow("carriage return dropped") << QByteArray("crlf\r") << "crlf";
    QTest::addRow("Korean") << "a " + kErrorKo + " b" << "a 오류 b";
    // A lead byte with nothing after it becomes one replacement character.
    QTest::addRow("lead byte cut by the end") << QByteArray("x \xbf") << "x \uFFFD";
    // A byte that cannot start a character is replaced alone, and decoding goes on with the next
    // byte.
    QTest::addRow("invalid byte") << QByteArray("x \xff y") << "x \uFFFD y";
    // A lead and trail pair with no mapping becomes one replacement character for both bytes, as
    // the next rows show by what follows it.
    QTest::addRow("invalid pair last") << QByteArray("x \xa2\xe8") << "x \uFFFD";
    QTest::addRow("invalid pair, then a letter") << QByteArray("\xa2\xe8y") << "\uFFFDy";
    // After the unmapped pair, the invalid byte gets a replacement of its own.
    QTest::addRow("invalid pair, then an invalid byte") << QByteArray("\xa2\xe8\xff") << "\uFFFD\uFFFD";
    // Explicit lengths keep the zero byte in both the input and the expected text; it decodes to
    // U+0000 and the line is not cut there.
    QTest::addRow("zero byte") << QByteArray("a\0b\xbf\xc0", 5) << QString::fromUtf8("a\0b오", 6);
}

void TestFilterMode::decodeLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // The string_view carries an explicit length, so zero bytes inside the line reach the decoder.
    QCOMPARE(DecodeCp949Line(std::string_view(bytes.constData(), size_t(bytes.size()))), text);
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestFilterMode)
#include "tst_filtermode.moc"
