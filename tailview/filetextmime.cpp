/*
 * Produces the selected text once, either by copying it from the live display (turning zero bytes
 * into blanks if asked) or by joining the broken lines of bytes already taken out. Afterwards the
 * display pointer is dropped, so DropFront and TakeOut do nothing and later calls return the
 * cached bytes.
 */
#include "tailview/filetextmime.h"

#include "tailview/longlines.h"
#include "tailview/scintillawnd.h"

CFileTextMime::CFileTextMime(CScintillaWnd *display, long start, long end, bool zeroAsBlank)
    : m_pDisplay(display), m_nStart(start), m_nEnd(end), m_bZeroAsBlank(zeroAsBlank)
{
}

const QByteArray &CFileTextMime::Text() const
{
    if (!m_bReady) {
        if (m_pDisplay) {
            m_bytes = m_pDisplay->GetFileText(m_nStart, m_nEnd);
            if (m_bZeroAsBlank)
                m_bytes.replace('\0', ' ');
        } else if (!m_continued.isEmpty()) {
            m_bytes = JoinBrokenLines(m_bytes, m_nStart, m_continued);
        }
        m_pDisplay = nullptr;
        m_continued.clear();
        m_bReady = true;
    }
    return m_bytes;
}
