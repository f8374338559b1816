#include "tailview/scintillawnd.h"
#include "viewfixture.h"

#include <QTest>

using Sci = QsciScintillaBase;

// A display that grows to many megabytes: its buffers are grown ahead of the
// text, into memory made ready meanwhile, and every byte still shows in order.
class TestTextReserve : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void growsAheadAndKeepsEveryByte();

private:
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<CScintillaWnd> m_edit;
};

namespace {
// Numbered log lines, about bytes long in all; a Hangul word in every tenth
// (CP949 "가나").
QByteArray Lines(qsizetype bytes, int first = 0)
{
    QByteArray text;
    text.reserve(bytes + 128);
    for (int n = first; text.size() < bytes; ++n) {
        text += "2026-12-16 07:00:00.000 [worker] INFO line " + QByteArray::number(n) + " of the growing log";
        if (n % 10 == 0)
            text += " \xB0\xA1\xB3\xAA";
        text += '\n';
    }
    return text;
}

QByteArray Utf8(const QByteArray &cp949)
{
    return QByteArray(cp949).replace("\xB0\xA1\xB3\xAA", "\xEA\xB0\x80\xEB\x82\x98");
}
} // namespace

void TestTextReserve::init()
{
    m_parent = std::make_unique<QWidget>();
    m_parent->resize(400, 300);
    m_edit = std::make_unique<CScintillaWnd>();
    QVERIFY(m_edit->Create(QStringLiteral("EDIT"), WS_CHILD | WS_VISIBLE, QRect(0, 0, 400, 300),
                           m_parent.get(), 1));
    m_parent->show();
}

void TestTextReserve::cleanup()
{
    m_edit.reset();
    m_parent.reset();
}

void TestTextReserve::growsAheadAndKeepsEveryByte()
{
    CScintillaWnd &edit = *m_edit;
    // 7 MB at once, taken in a slice per event-loop pass: the buffers grow
    // several times, and the text waits each time for the memory, made
    // ready slowly here.
    CTextReserve::SetPreparationDelay(300);
    const QByteArray text = Lines(7 << 20);
    edit.AppendText(text.constData(), text.size());
    QTRY_VERIFY_WITH_TIMEOUT(!edit.HasPendingText(), 30000);
    CTextReserve::SetPreparationDelay(0);
    QCOMPARE(DisplayText(edit), Utf8(text));
    const qsizetype shown = edit.SendScintilla(Sci::SCI_GETLENGTH);
    if (CTextReserve::IsAvailable()) {
        // Grown ahead: the next reads fit without Scintilla growing them.
        QVERIFY(edit.ReservedBytes() > shown);
        QTRY_VERIFY(!edit.IsReservePreparing());
    } else {
        QCOMPARE(edit.ReservedBytes(), 0);
    }

    // Emptied, the display starts again from Scintilla's own buffers.
    edit.ClearAll();
    QCOMPARE(edit.ReservedBytes(), 0);
    QVERIFY(!edit.IsReservePreparing());
    const QByteArray more = Lines(3 << 20, 1000000);
    edit.AppendText(more.constData(), more.size());
    QTRY_VERIFY_WITH_TIMEOUT(!edit.HasPendingText(), 30000);
    QCOMPARE(DisplayText(edit), Utf8(more));
}

QTEST_MAIN(TestTextReserve)
#include "tst_textreserve.moc"
