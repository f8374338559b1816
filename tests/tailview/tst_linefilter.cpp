/*
 * Tests FilterLines and NextLine with Qt data-driven tests, where each *_data slot fills a table
 * and the slot of the same name runs once per row. Filter copies a chunk, puts a zero byte behind
 * it, and lets FilterLines shrink the kept lines in place. It then returns the kept prefix, or a
 * marker string that matches no expected value, so a wrong length or a missing terminator fails
 * the row. The rows fix the rules: matching is case-sensitive and bytewise within one line, count
 * lines follow each match, a negative count keeps everything from the first match, and each chunk
 * is judged alone.
 */
#include "tailview/filtertext.h"
#include "tailview/linefilter.h"

#include <QTest>

#include <string_view>

using namespace std::string_view_literals;

namespace {

// Builds from the view's pointer and size, so a literal with the sv suffix keeps its inner zero
// bytes; a plain literal converts through strlen and would end at the first zero.
QByteArray Bytes(std::string_view s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Filters a copy of chunk in a buffer that, like the view's read buffer, has a
// zero byte behind the chunk, and checks that the result stays zero-terminated.
QByteArray Filter(const QByteArray &chunk, const QByteArray &filterText, int count)
{
    // The zero byte goes after the chunk but is not counted in the length handed to FilterLines,
    // matching the read buffer's layout.
    QByteArray buf = chunk;
    buf.append('\0');
    // Kept lines are moved to the front of buf; for "x ERROR\ny\nz\n" with count 1 the result is
    // 10, the length of "x ERROR\ny\n".
    const size_t newLength = FilterLines(buf.data(), static_cast<size_t>(chunk.size()), filterText, count);
    if (newLength > static_cast<size_t>(chunk.size())) {
        qWarning("new length %zu beyond the chunk", newLength);
        return QByteArray("<grown>");
    }
    // When nothing is dropped the new length equals the chunk size, and this check reads the zero
    // byte appended above.
    if (buf.at(static_cast<qsizetype>(newLength)) != '\0') {
        qWarning("no zero byte behind the kept lines");
        return QByteArray("<unterminated>");
    }
    return buf.left(static_cast<qsizetype>(newLength));
}

} // namespace

// koreanFilterText takes no table; every other test slot has a *_data slot feeding it.
class tst_LineFilter : public QObject
{
    Q_OBJECT

private slots:
    void filter_data();
    void filter();
    void nextLine_data();
    void nextLine();
    void chunksAreJudgedAlone_data();
    void chunksAreJudgedAlone();
    void koreanFilterText();
};

void tst_LineFilter::filter_data()
{
    QTest::addColumn<QByteArray>("filterText");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QByteArray>("expected");

    // The documented examples.
    QTest::addRow("crlf lines") << Bytes("ERROR") << 0 << Bytes("a ERROR 1\r\nb ok\r\nc ERROR 2\r\n")
                                << Bytes("a ERROR 1\r\nc ERROR 2\r\n");
    // A kept line keeps its own terminator, LF or CRLF, unchanged.
    QTest::addRow("lf lines keep their line feed")
        << Bytes("ERROR") << 0 << Bytes("a ERROR 1\nb ok\nc ERROR 2\n") << Bytes("a ERROR 1\nc ERROR 2\n");
    QTest::addRow("one line after") << Bytes("ERROR") << 1 << Bytes("x ERROR\ny\nz\n") << Bytes("x ERROR\ny\n");
    // With count 2, "x ERROR" keeps "y ERROR" and "z"; the second match does not restart the
    // count, so "w" is dropped.
    QTest::addRow("match inside the context does not extend it")
        << Bytes("ERROR") << 2 << Bytes("x ERROR\ny ERROR\nz\nw\n") << Bytes("x ERROR\ny ERROR\nz\n");
    QTest::addRow("case-sensitive") << Bytes("error") << 0 << Bytes("x ERROR\n") << Bytes("");
    QTest::addRow("empty filter keeps all") << Bytes("") << 0 << Bytes("a\nb\n") << Bytes("a\nb\n");

    // Lines that follow no match are dropped even when count is large.
    QTest::addRow("no match empties the chunk") << Bytes("ERROR") << 3 << Bytes("a\nb ok\nc\n") << Bytes("");
    QTest::addRow("empty chunk") << Bytes("ERROR") << 0 << Bytes("") << Bytes("");
    QTest::addRow("empty lines kept in the context")
        << Bytes("ERROR") << 2 << Bytes("ERROR\n\n\nx\n") << Bytes("ERROR\n\n\n");
    QTest::addRow("line with two matches is kept once")
        << Bytes("ERROR") << 0 << Bytes("ERROR ERROR\nok\nERROR\n") << Bytes("ERROR ERROR\nERROR\n");
    QTest::addRow("match after many dropped lines")
        << Bytes("ERROR") << 0 << Bytes("aa\nbb\ncc\nd ERROR e\nff\n") << Bytes("d ERROR e\n");
    // Count 5 asks for more lines than follow; the context simply stops at "b", which has no line
    // feed.
    QTest::addRow("context runs out at the chunk end")
        << Bytes("ERROR") << 5 << Bytes("a\nERROR\nb") << Bytes("ERROR\nb");
    // Count 1: E1 keeps x, E2 keeps y, z is dropped, and E3 is kept as a match.
    QTest::addRow("contexts one after another")
        << Bytes("E") << 1 << Bytes("E1\nx\nE2\ny\nz\nE3\n") << Bytes("E1\nx\nE2\ny\nE3\n");

    QTest::addRow("last line without line feed gets none")
        << Bytes("ERROR") << 0 << Bytes("a\nb ERROR") << Bytes("b ERROR");
    // The filter "1\r" matches "a 1\r\n" but not "b 1 \r\n", because the space sits between 1 and
    // the carriage return.
    QTest::addRow("carriage return is line content")
        << Bytes("1\r") << 0 << Bytes("a 1\r\nb 1 \r\n") << Bytes("a 1\r\n");
    // Lines are searched one at a time, so filter text holding a line feed can never match.
    QTest::addRow("filter text across a line end matches nothing")
        << Bytes("a\nb") << 0 << Bytes("a\nb\n") << Bytes("");

    QTest::addRow("zero bytes are line content")
        << Bytes("ERROR") << 0 << Bytes("a\0 ERROR\nb\0\nc ERROR\0tail\n"sv)
        << Bytes("a\0 ERROR\nc ERROR\0tail\n"sv);
    QTest::addRow("zero bytes in the context")
        << Bytes("ERROR") << 1 << Bytes("ERROR\n\0\0\nx\n"sv) << Bytes("ERROR\n\0\0\n"sv);
    // The filter's length comes from its size, not a terminator: "a" and "ab" do not hold all
    // three bytes, only the last line does.
    QTest::addRow("zero byte in the filter text")
        << Bytes("a\0b"sv) << 0 << Bytes("a\nab\na\0b\n"sv) << Bytes("a\0b\n"sv);

    // A negative count drops only the lines before the first match and keeps everything after it,
    // empty and unterminated lines included.
    QTest::addRow("negative count keeps the rest")
        << Bytes("ERROR") << -1 << Bytes("a\nx ERROR\ny\n\nz ERROR\nw") << Bytes("x ERROR\ny\n\nz ERROR\nw");
    QTest::addRow("negative count without a match") << Bytes("ERROR") << -3 << Bytes("a\nb\n") << Bytes("");
}

void tst_LineFilter::filter()
{
    QFETCH(QByteArray, filterText);
    QFETCH(int, count);
    QFETCH(QByteArray, chunk);
    QFETCH(QByteArray, expected);

    QCOMPARE(Filter(chunk, filterText, count), expected);
}

// NextLine includes each line's terminator, and the piece after the last line feed counts as one
// more line, possibly empty.
void tst_LineFilter::nextLine_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QList<QByteArray>>("lines");

    QTest::addRow("partial last line") << Bytes("a\r\nb") << QList<QByteArray>{"a\r\n", "b"};
    QTest::addRow("empty line after the last line feed") << Bytes("a\n") << QList<QByteArray>{"a\n", ""};
    QTest::addRow("empty lines") << Bytes("\n\n") << QList<QByteArray>{"\n", "\n", ""};
    QTest::addRow("empty chunk has one line") << Bytes("") << QList<QByteArray>{""};
    QTest::addRow("zero byte") << Bytes("a\0b\nc"sv) << QList<QByteArray>{Bytes("a\0b\n"sv), "c"};
}

void tst_LineFilter::nextLine()
{
    QFETCH(QByteArray, chunk);
    QFETCH(QList<QByteArray>, lines);

    const char *cursor = chunk.constData();
    const char *const end = cursor + chunk.size();
    QList<QByteArray> seen;
    // The loop relies on NextLine advancing cursor and setting it to null after the last line; the
    // size bound stops a run that never ends one entry past the expected list, so QCOMPARE still
    // reports it.
    while (cursor != nullptr && seen.size() <= lines.size()) {
        const std::string_view line = NextLine(cursor, end);
        seen.append(Bytes(line));
    }
    QCOMPARE(seen, lines);
}

// No state carries from one FilterLines call to the next: a match, a cut line or an open context
// in the first chunk has no effect on the second.
void tst_LineFilter::chunksAreJudgedAlone_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("expectedFirst");
    QTest::addColumn<QByteArray>("expectedSecond");

    // "y ERROR" is cut in two; neither half holds the filter text.
    QTest::addRow("cut match found in neither half")
        << 0 << Bytes("x ok\ny ERR") << Bytes("OR\nz ERROR\n") << Bytes("") << Bytes("z ERROR\n");
    // The first half is kept without a line feed; " more" in the second half holds no match, so it
    // is dropped.
    QTest::addRow("matching half kept without a line feed")
        << 0 << Bytes("a\nb ERROR and") << Bytes(" more\nc\n") << Bytes("b ERROR and") << Bytes("");
    // The count-2 context opened by "x ERROR" ends with the first chunk, so "z" and "w" are not
    // kept.
    QTest::addRow("context ends with the chunk")
        << 2 << Bytes("q\nx ERROR\ny\n") << Bytes("z\nw\n") << Bytes("x ERROR\ny\n") << Bytes("");
    QTest::addRow("negative count ends with the chunk")
        << -1 << Bytes("x ERROR\ny\n") << Bytes("z\nw ERROR\nv") << Bytes("x ERROR\ny\n") << Bytes("w ERROR\nv");
}

void tst_LineFilter::chunksAreJudgedAlone()
{
    QFETCH(int, count);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, expectedFirst);
    QFETCH(QByteArray, expectedSecond);

    QCOMPARE(Filter(first, "ERROR", count), expectedFirst);
    QCOMPARE(Filter(second, "ERROR", count), expectedSecond);
}

void tst_LineFilter::koreanFilterText()
{
    // 오류 is BF C0 B7 F9 in CP949, 경고 is B0 E6 B0 ED.
    const QByteArray chunk = Bytes("12:00 \xbf\xc0\xb7\xf9 disk\n"
                                   "12:01 \xb0\xe6\xb0\xed\n"
                                   "12:02 ok\n");
    // The filter text is turned into CP949 bytes, since FilterLines compares raw bytes and the
    // chunk is CP949.
    const std::optional<QByteArray> filterText = EncodeCp949(QStringLiteral("오류"));
    QVERIFY(filterText.has_value());
    // Only the line holding the encoded word stays; the other word's bytes do not contain it.
    QCOMPARE(Filter(chunk, *filterText, 0), Bytes("12:00 \xbf\xc0\xb7\xf9 disk\n"));
}

// No QApplication is created; these tests need no widgets or event loop.
QTEST_APPLESS_MAIN(tst_LineFilter)
#include "tst_linefilter.moc"
