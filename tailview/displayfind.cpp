/*
 * Search and bookmarks for the display, both built on Scintilla messages. FindText runs
 * SCI_FINDTEXT with m_nSearchFlags. FindNext searches from the caret to the end, then wraps to the
 * start, and selects the match. OnFind takes the text from the selection or the last search,
 * confirms it through m_pFindPrompt, and then searches or reports no match. Notices and prompts go
 * through the prompt, and afterwards QPointer checks whether the widget still exists. Bookmarks
 * are marker 0 on zero-based lines, while callers pass and get one-based line numbers.
 */
#include "tailview/scintillawnd.h"

#include "res/resource.h"
#include "res/strings.h"
#include "tailview/findprompt.h"

#include <QPointer>

#include <new>

// Search and bookmarks in the display. The search asks for its text and
// shows its notices through the CFindPrompt it is handed.

long CScintillaWnd::FindText(const QByteArray &utf8, long from, long to, long &matchEnd) const
{
    // Scintilla's Sci_TextToFind (positions as long).
    struct TextToFind
    {
        // The range to search, which Scintilla reads.
        struct
        {
            long cpMin;
            long cpMax;
        } chrg;
        const char *lpstrText;
        // Scintilla fills this with the match's start and end; matchEnd takes its cpMax.
        struct
        {
            long cpMin;
            long cpMax;
        } chrgText;
    } find{{from, to}, utf8.constData(), {0, 0}};
    // Nothing is sent before the widget exists, and -1 reads as no match.
    if (!m_bCreated)
        return -1;
    const long found = SendScintilla(SCI_FINDTEXT, static_cast<unsigned long>(m_nSearchFlags), &find);
    matchEnd = find.chrgText.cpMax;
    return found;
}

bool CScintillaWnd::HasMatch(const QString &text) const
{
    long end = 0;
    return !text.isEmpty() && FindText(text.toUtf8(), 0, Send(SCI_GETLENGTH), end) >= 0;
}

bool CScintillaWnd::FindNext(const QString &text)
{
    if (text.isEmpty() || !m_bCreated)
        return false;
    const QByteArray utf8 = text.toUtf8();
    long end = 0;
    // Example: with the caret at 120 of 500 bytes, this searches 120..500, and on failure the wrap
    // below searches 0..500.
    long found = FindText(utf8, Send(SCI_GETCURRENTPOS), Send(SCI_GETLENGTH), end);
    if (found < 0) {
        found = FindText(utf8, 0, Send(SCI_GETLENGTH), end);
        if (found < 0)
            return false;
        if (m_bMsgWhenFindEnd) {
            // alive turns null if the widget is deleted while the notice is shown.
            QPointer<CScintillaWnd> alive(this);
            ShowMessage(LoadResString(IDS_FIND_WRAPPED));
            // Following went on meanwhile: appends keep the match where it
            // was, but a reloaded display may hold other text.
            if (!alive || (found = FindText(utf8, 0, Send(SCI_GETLENGTH), end)) < 0)
                return false;
        }
    }
    setFocus(Qt::OtherFocusReason);
    Send(SCI_GOTOPOS, static_cast<unsigned long>(found));
    // The anchor goes at the match start and the caret at its end, so the next FindNext starts
    // past this match.
    Send(SCI_SETSEL, static_cast<unsigned long>(found), end);
    return true;
}

QString CScintillaWnd::GetSelectedText() const
{
    if (Send(SCI_GETSELECTIONEND) <= Send(SCI_GETSELECTIONSTART))
        return QString();
    // Asked for its length first: a rectangular selection is longer than
    // its end minus its start.
    const long length = Send(SCI_GETSELTEXT, 0, nullptr);
    if (length <= 0)
        return QString();
    try {
        // One byte more for the terminating zero that Scintilla writes.
        QByteArray text(length + 1, '\0');
        SendScintilla(SCI_GETSELTEXT, 0UL, static_cast<void *>(text.data()));
        return QString::fromUtf8(text.constData());
    } catch (const std::bad_alloc &) {
        return QString();
    }
}

void CScintillaWnd::ShowMessage(const QString &text)
{
    if (m_pFindPrompt)
        m_pFindPrompt->ShowFindNotice(window(), text);
}

void CScintillaWnd::OnFind()
{
    if (!m_pFindPrompt)
        return;
    QPointer<CScintillaWnd> alive(this);
    const QString selected = GetSelectedText();
    // A selection takes precedence over the remembered search text.
    QString text = selected.isEmpty() ? m_strFindText : selected;
    const bool confirmed = m_pFindPrompt->AskFindText(window(), text);
    if (!alive)
        return;
    if (confirmed) {
        m_strFindText = text;
        // Checking the whole text first means a missing text gets the not-found notice rather than
        // a wrap notice.
        if (HasMatch(m_strFindText))
            FindNext(m_strFindText);
        else
            ShowMessage(LoadResString(IDS_FIND_NOT_FOUND));
    }
    if (alive)
        setFocus(Qt::OtherFocusReason);
}

int CScintillaWnd::GetCurrentLineNo() const
{
    // Scintilla's lines are zero-based; callers count from 1.
    return static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(Send(SCI_GETCURRENTPOS))))
           + 1;
}

void CScintillaWnd::AddBookmark(int line)
{
    // Marker 0 is the bookmark, and line is one-based.
    Send(SCI_MARKERADD, static_cast<unsigned long>(line - 1), 0L);
}

void CScintillaWnd::DeleteBookmark(int line)
{
    // Bit 1 of the marker mask is marker 0, so other markers on the line are left alone.
    if (Send(SCI_MARKERGET, static_cast<unsigned long>(line - 1)) & 1)
        Send(SCI_MARKERDELETE, static_cast<unsigned long>(line - 1), 0L);
}

void CScintillaWnd::DeleteAllBookmarks()
{
    // Marker 0 only: the continuation marks of long lines stay.
    Send(SCI_MARKERDELETEALL, 0);
}

void CScintillaWnd::GotoNextBookmark()
{
    const long line = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(Send(SCI_GETCURRENTPOS)));
    // Mask 1 finds only bookmarks, starting on the line after the caret's line.
    const long found = Send(SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), 1);
    if (found >= 0)
        Send(SCI_GOTOLINE, static_cast<unsigned long>(found));
}

void CScintillaWnd::GotoPrevBookmark()
{
    const long line = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(Send(SCI_GETCURRENTPOS)));
    if (line < 1)
        return; // nothing lies before the first line
    // Starts from the line above the caret's, so a bookmark on the current line is skipped.
    const long found = Send(SCI_MARKERPREVIOUS, static_cast<unsigned long>(line - 1), 1);
    if (found >= 0)
        Send(SCI_GOTOLINE, static_cast<unsigned long>(found));
}
