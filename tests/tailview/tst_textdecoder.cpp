/*
 * Checks CTextDecoder three ways: with a fixed CP949 name, with "UTF-8", and with "auto", which
 * decodes line by line and reports the encodings it met as bit flags through FoundEncodings(). It
 * also checks LooksLikeUtf8 on a tail of bytes. Each data function fills rows that its matching
 * test fetches by column name. Every test feeds its chunks in order to one decoder and joins the
 * outputs, so bytes held back at the end of one chunk must finish in the next. Pending() then
 * gives the count of bytes still held after the last chunk.
 */
#include "tailview/textdecoder.h"

#include <QTest>

// CP949 chunks in, UTF-8 out: characters cut between chunks come out whole,
// invalid bytes are marked, zero bytes pass.
class TestTextDecoder : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void resetDropsHeldByte();
    void decodeUtf8_data();
    void decodeUtf8();
    void decodeLineByLine_data();
    void decodeLineByLine();
    void looksLikeUtf8_data();
    void looksLikeUtf8();
};

void TestTextDecoder::decode_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QByteArray>("expected");
    // The count of bytes the decoder still holds after the last chunk, not yet written out or
    // marked.
    QTest::addColumn<int>("pending");

    const QByteArray ga = "\xEA\xB0\x80";        // 가, CP949 B0 A1
    const QByteArray ttom = "\xEB\x98\xA0";      // 똠, CP949 8C 63 (UHC extension)
    const QByteArray mark = "\xEF\xBF\xBD";      // U+FFFD
    QTest::addRow("ascii") << QList<QByteArray>{"abc\r\n"} << QByteArray("abc\r\n") << 0;
    QByteArray ascii;
    for (int c = 0; c < 0x80; ++c)
        ascii.append(char(c));
    // Each byte from 0x00 to 0x7F must come out unchanged, so the whole single-byte range maps one
    // to one.
    QTest::addRow("every ascii byte, backslash and tilde too") << QList<QByteArray>{ascii} << ascii << 0;
    // A Hangul pair right after byte 0x7F must still be read as one character, not joined to the
    // ASCII before it.
    QTest::addRow("every ascii byte beside hangul") << QList<QByteArray>{ascii + "\xB0\xA1"} << ascii + ga << 0;
    QTest::addRow("hangul") << QList<QByteArray>{"\xC7\xD1\xB1\xDB\n"}
                            << QByteArray("\xED\x95\x9C\xEA\xB8\x80\n") << 0;
    QTest::addRow("extension") << QList<QByteArray>{"x\x8C\x63y"} << "x" + ttom + "y" << 0;
    // The trail byte 0x63 is also ASCII 'c'. The 0x8C held at the end of the first chunk must take
    // it as its trail, so no 'c' is shown.
    QTest::addRow("extension split before an ascii trail byte")
        << QList<QByteArray>{"x\x8C", "cy"} << "x" + ttom + "y" << 0;
    QTest::addRow("split") << QList<QByteArray>{"ab\xB0", "\xA1\n"} << "ab" + ga + "\n" << 0;
    // An empty chunk between the two halves must neither drop nor mark the held lead byte.
    QTest::addRow("split then empty chunk")
        << QList<QByteArray>{"\xB0", "", "\xA1"} << ga << 0;
    // At the end of input a lone lead byte is held, not marked, so it can still pair with a later
    // read: Pending is 1.
    QTest::addRow("lead byte last") << QList<QByteArray>{"ab\xB0"} << QByteArray("ab") << 1;
    QTest::addRow("invalid byte") << QList<QByteArray>{"a\xFF" "b"} << "a" + mark + "b" << 0;
    // iconv reports this pair with the input already past it.
    QTest::addRow("invalid pair last") << QList<QByteArray>{"a\xA2\xE8"} << "a" + mark << 0;
    // The two-byte invalid pair gives a single mark, and the letter after it is kept.
    QTest::addRow("invalid pair, then a letter") << QList<QByteArray>{"\xA2\xE8" "b"} << mark + "b" << 0;
    // Each invalid unit is marked on its own: one mark for the pair, a second for 0xFF.
    QTest::addRow("invalid pair, then an invalid byte")
        << QList<QByteArray>{"\xA2\xE8\xFF" "b"} << mark + mark + "b" << 0;
    // Split across chunks, the invalid pair still gives one mark, and a valid pair in a later
    // chunk decodes normally.
    QTest::addRow("invalid pair split") << QList<QByteArray>{"\xA2", "\xE8", "\xB0\xA1"} << mark + ga << 0;
    // A line feed can't be a trail byte, so the lead is marked alone and the line feed still
    // shows.
    QTest::addRow("lead before line feed")
        << QList<QByteArray>{QByteArray("\xB0\n", 2)} << mark + "\n" << 0;
    // The same case, with the lead held from the previous chunk and the line feed arriving in the
    // next one.
    QTest::addRow("carried lead then invalid")
        << QList<QByteArray>{"\xB0", "\nz"} << mark + "\nz" << 0;
    // Explicit lengths, because the QByteArray constructor from a C string stops at the first zero
    // byte.
    QTest::addRow("zero bytes") << QList<QByteArray>{QByteArray("a\0b\0", 4), QByteArray("\0c", 2)}
                                << QByteArray("a\0b\0\0c", 6) << 0;
    // A zero byte after a lead ends the character: one mark, then the zero byte itself.
    QTest::addRow("zero after lead")
        << QList<QByteArray>{QByteArray("\xB0\0", 2)} << mark + QByteArray(1, '\0') << 0;
}

void TestTextDecoder::decode()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QByteArray, expected);
    QFETCH(int, pending);

    CTextDecoder decoder("CP949");
    QVERIFY(decoder.IsValid());
    QByteArray out;
    // Passing size() rather than relying on a terminator is what lets zero bytes through.
    for (const QByteArray &chunk : chunks)
        out += decoder.Decode(chunk.constData(), chunk.size());
    QCOMPARE(out, expected);
    QCOMPARE(decoder.Pending(), pending);
}

// Reset() must drop a held lead byte. Here "x" followed by B0 gives "x" with one byte pending, and
// after Reset "y" comes out alone.
void TestTextDecoder::resetDropsHeldByte()
{
    CTextDecoder decoder("CP949");
    QCOMPARE(decoder.Decode("x\xB0", 2), QByteArray("x"));
    decoder.Reset();
    QCOMPARE(decoder.Pending(), 0);
    // Kept, B0 79 would have made one Hangul syllable.
    QCOMPARE(decoder.Decode("y", 1), QByteArray("y"));
}

void TestTextDecoder::decodeUtf8_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("pending");
    const QByteArray han = "\xED\x95\x9C"; // 한
    const QByteArray mark = "\xEF\xBF\xBD";
    QTest::addRow("korean") << QList<QByteArray>{"a " + han + "\n"} << "a " + han + "\n" << 0;
    QTest::addRow("split twice") << QList<QByteArray>{"a\xED", "\x95", "\x9C\n"} << "a" + han + "\n" << 0;
    // Two of a three-byte character's bytes are held at the end: Pending is 2.
    QTest::addRow("cut at the end") << QList<QByteArray>{"a\xED\x95"} << QByteArray("a") << 2;
    QTest::addRow("four bytes") << QList<QByteArray>{"\xF0\x9F\x98\x80"} << QByteArray("\xF0\x9F\x98\x80") << 0;
    QTest::addRow("invalid byte") << QList<QByteArray>{"a\xFF" "b"} << "a" + mark + "b" << 0;
    QTest::addRow("lone continuation") << QList<QByteArray>{"\x80x"} << mark + "x" << 0;
    // Each byte of an overlong form is marked separately, so C0 AF gives two marks.
    QTest::addRow("overlong") << QList<QByteArray>{"\xC0\xAFx"} << mark + mark + "x" << 0;
    // A surrogate encoded in three bytes gives one mark per byte.
    QTest::addRow("surrogate") << QList<QByteArray>{"\xED\xA0\x80"} << mark + mark + mark << 0;
    QTest::addRow("beyond U+10FFFF") << QList<QByteArray>{"\xF4\x90\x80\x80"} << mark + mark + mark + mark << 0;
    QTest::addRow("lead before line feed") << QList<QByteArray>{"\xED\n"} << mark + "\n" << 0;
    // The held ED 95 can't take 'z', so both held bytes are marked one by one before the 'z'.
    QTest::addRow("carried lead then invalid") << QList<QByteArray>{"\xED\x95", "z"} << mark + mark + "z" << 0;
    QTest::addRow("zero bytes") << QList<QByteArray>{QByteArray("a\0b", 3)} << QByteArray("a\0b", 3) << 0;
}

void TestTextDecoder::decodeUtf8()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QByteArray, expected);
    QFETCH(int, pending);

    CTextDecoder decoder("UTF-8");
    QVERIFY(decoder.IsValid());
    QByteArray out;
    for (const QByteArray &chunk : chunks)
        out += decoder.Decode(chunk.constData(), chunk.size());
    QCOMPARE(out, expected);
    QCOMPARE(decoder.Pending(), pending);
}

void TestTextDecoder::decodeLineByLine_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("pending");
    // Bit set of CTextDecoder::Found* flags for the encodings that "auto" met in the lines it
    // decoded.
    QTest::addColumn<unsigned>("found");
    const QByteArray han = "\xED\x95\x9C"; // 한, CP949 C7 D1
    const QByteArray ga = "\xEA\xB0\x80";  // 가, CP949 B0 A1
    const QByteArray mark = "\xEF\xBF\xBD";
    const unsigned none = CTextDecoder::FoundNone;
    const unsigned utf8 = CTextDecoder::FoundUtf8;
    const unsigned cp949 = CTextDecoder::FoundCp949;
    // Lines of ASCII only set no flag.
    QTest::addRow("ASCII") << QList<QByteArray>{"abc\n", "d"} << QByteArray("abc\nd") << 0 << none;
    QTest::addRow("UTF-8") << QList<QByteArray>{"a " + han + "\n"} << "a " + han + "\n" << 0 << utf8;
    QTest::addRow("CP949 after ASCII lines") << QList<QByteArray>{"one\ntwo\n", "three \xC7\xD1\n"}
                                             << "one\ntwo\nthree " + han + "\n" << 0 << cp949;
    // One chunk holding lines of both encodings decodes each line by itself and sets both bits.
    QTest::addRow("UTF-8 and CP949 lines") << QList<QByteArray>{"u " + han + "\nc \xC7\xD1\nu " + ga + "\n"}
                                           << "u " + han + "\nc " + han + "\nu " + ga + "\n" << 0 << (utf8 | cp949);
    QTest::addRow("UTF-8 character cut") << QList<QByteArray>{"a \xED\x95", "\x9C\n"} << "a " + han + "\n" << 0
                                         << utf8;
    // A UTF-8 line spread over two reads is still judged as one line.
    QTest::addRow("UTF-8 line in two reads") << QList<QByteArray>{"x " + han, han + "\n"} << "x " + han + han + "\n"
                                             << 0 << utf8;
    // C7 may begin a UTF-8 character: held until the next read says.
    QTest::addRow("CP949 character cut") << QList<QByteArray>{"a \xC7", "\xD1\n"} << "a " + han + "\n" << 0
                                         << cp949;
    // The first pair marks the input as CP949, and the trailing C7 is held: Pending is 1.
    QTest::addRow("CP949 lead byte last") << QList<QByteArray>{"\xB0\xA1 \xC7"} << ga + " " << 1 << cp949;
    QTest::addRow("CP949 line cut, then its rest")
        << QList<QByteArray>{"\xB0\xA1 \xC7", "\xD1\n"} << ga + " " + han + "\n" << 0 << cp949;
    // 0xFF is invalid in either encoding: the line is decoded as CP949, with the byte marked.
    QTest::addRow("invalid in both") << QList<QByteArray>{"a\xFF\nb\n"} << "a" + mark + "\nb\n" << 0 << cp949;
    // A zero byte in the line doesn't stop it being recognised as UTF-8.
    QTest::addRow("zero bytes") << QList<QByteArray>{QByteArray("a\0 ", 3) + han + "\n"}
                                << QByteArray("a\0 ", 3) + han + "\n" << 0 << utf8;
}

void TestTextDecoder::decodeLineByLine()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QByteArray, expected);
    QFETCH(int, pending);
    QFETCH(unsigned, found);

    CTextDecoder decoder("auto");
    QVERIFY(decoder.IsValid());
    QByteArray out;
    for (const QByteArray &chunk : chunks)
        out += decoder.Decode(chunk.constData(), chunk.size());
    QCOMPARE(out, expected);
    QCOMPARE(decoder.Pending(), pending);
    QCOMPARE(decoder.FoundEncodings(), found);
}

// LooksLikeUtf8 needs a valid multi-byte character or a byte-order mark. A character cut at either
// end of the tail is allowed, but any invalid byte, an empty tail or pure ASCII gives false.
void TestTextDecoder::looksLikeUtf8_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("utf8");
    QTest::addRow("korean") << QByteArray("\xED\x95\x9C\xEA\xB8\x80 log\n") << true;
    QTest::addRow("ascii only") << QByteArray("plain log\n") << false;
    QTest::addRow("empty") << QByteArray() << false;
    QTest::addRow("cp949 korean") << QByteArray("\xC7\xD1\xB1\xDB log\n") << false;
    QTest::addRow("cut first character") << QByteArray("\x95\x9C x \xEA\xB8\x80\n") << true;
    QTest::addRow("cut last character") << QByteArray("x \xEA\xB8\x80 \xED\x95") << true;
    // A lone cut fragment with no whole character after it is not enough to give true.
    QTest::addRow("only a cut character") << QByteArray("\x9C abc") << false;
    QTest::addRow("one invalid byte") << QByteArray("\xEA\xB8\x80 \xFF") << false;
    QTest::addRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "abc") << true;
}

void TestTextDecoder::looksLikeUtf8()
{
    QFETCH(QByteArray, tail);
    QFETCH(bool, utf8);
    QCOMPARE(LooksLikeUtf8(tail.constData(), tail.size()), utf8);
}

// No application object is created; the decoder tests need none.
QTEST_APPLESS_MAIN(TestTextDecoder)
#include "tst_textdecoder.moc"
