#pragma once

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QPointer>

#include <utility>

class CScintillaWnd;

// Selected text as other programs get it: the file's bytes (UTF-8), without
// the breaks of over-long lines. Copying every line of a large display takes
// long, mostly in fresh memory; the text is therefore copied, and joined,
// only when a program asks for it, or before the display changes it.
class CFileTextMime : public QMimeData
{
public:
    // Bytes taken out of the display already, from display position start;
    // continued are the starts of the continued lines among them.
    CFileTextMime(QByteArray bytes, long start, QList<qsizetype> continued)
        : m_nStart(start), m_nEnd(start + long(bytes.size())), m_bytes(std::move(bytes)),
          m_continued(std::move(continued))
    {
    }
    // Positions [start, end) of display, still in it; for the primary
    // selection a zero byte becomes a blank, as in Scintilla's own copy.
    CFileTextMime(CScintillaWnd *display, long start, long end, bool zeroAsBlank);

    long Start() const { return m_nStart; }
    long End() const { return m_nEnd; }
    bool IsInDisplay() const { return m_pDisplay != nullptr; }
    // The text before it in the display grew (shrank) by bytes.
    void Move(long bytes)
    {
        m_nStart += bytes;
        m_nEnd += bytes;
    }
    // Its first bytes leave the display, and it (while still there).
    void DropFront(long bytes)
    {
        if (m_pDisplay)
            m_nStart = std::min(m_nEnd, m_nStart + bytes);
    }
    // Copies the text out of the display now.
    void TakeOut() const
    {
        if (m_pDisplay)
            Text();
    }

    QStringList formats() const override { return {TextPlain()}; }
    bool hasFormat(const QString &mimeType) const override { return mimeType == TextPlain(); }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        Q_UNUSED(type); // QMimeData turns the bytes into text when asked to
        return mimeType == TextPlain() ? QVariant(Text()) : QVariant();
    }

private:
    static QString TextPlain() { return QStringLiteral("text/plain"); }
    // The text, copied out of the display (and joined) the first time.
    const QByteArray &Text() const;

    mutable QPointer<CScintillaWnd> m_pDisplay;
    long m_nStart = 0;
    long m_nEnd = 0;
    bool m_bZeroAsBlank = false;
    mutable QByteArray m_bytes;
    mutable QList<qsizetype> m_continued;
    mutable bool m_bReady = false;
};
