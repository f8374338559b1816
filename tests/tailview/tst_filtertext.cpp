/*
 * Tests EncodeCp949, which turns a QString into CP949 bytes or gives no value when the text cannot
 * be encoded. The encodes rows pair text with the bytes expected, among them a character found
 * only in the extended code page and an empty string. The unencodable rows hold text that must
 * fail as a whole, even when most of it would encode.
 */
#include "tailview/filtertext.h"

#include <QTest>

class tst_FilterText : public QObject
{
    Q_OBJECT

private slots:
    void encodes_data();
    void encodes();
    void unencodable_data();
    void unencodable();
};

void tst_FilterText::encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::addRow("ascii") << QStringLiteral("ERROR 42") << QByteArray("ERROR 42");
    QTest::addRow("hangul") << QStringLiteral("오류") << QByteArray("\xbf\xc0\xb7\xf9");
    // Outside KS X 1001: only the extended code page has it.
    QTest::addRow("extended hangul") << QStringLiteral("똠") << QByteArray("\x8c\x63");
    QTest::addRow("mixed") << QStringLiteral("[경고] €") << QByteArray("[\xb0\xe6\xb0\xed] \xa2\xe6");
    // Empty text encodes to an empty array, not to no value.
    QTest::addRow("empty") << QString() << QByteArray();
}

void tst_FilterText::encodes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);

    const std::optional<QByteArray> encoded = EncodeCp949(text);
    QVERIFY(encoded.has_value());
    QCOMPARE(*encoded, expected);
}

void tst_FilterText::unencodable_data()
{
    QTest::addColumn<QString>("text");

    QTest::addRow("emoji") << QStringLiteral("😀");
    QTest::addRow("accented latin") << QStringLiteral("café");
    QTest::addRow("one unencodable among hangul") << QStringLiteral("오류 😀");
    // A lone high surrogate with no partner is no character, so the whole text fails.
    QTest::addRow("lone surrogate") << (QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b"));
}

void tst_FilterText::unencodable()
{
    QFETCH(QString, text);

    const std::optional<QByteArray> encoded = EncodeCp949(text);
    // The message is built even when the check passes.
    QVERIFY2(!encoded.has_value(), encoded ? encoded->toHex(' ').constData() : "");
}

// QTEST_APPLESS_MAIN creates no application object, so EncodeCp949 is called without one.
QTEST_APPLESS_MAIN(tst_FilterText)
#include "tst_filtertext.moc"
