#include "tailview/kavrixview.h"

#include "res/resource.h"
#include "res/strings.h"
#include "tailview/followerframe.h"
#include "tailview/textdecoder.h"

#include <QMdiSubWindow>

// What the view says about its file: the file-information pane's text, and
// the document window's caption and tool tip while the file cannot be read.

void CKavrixView::UpdateFileInfo()
{
    CFollowerFrame *frame = GetFollowerFrame();
    if (!frame)
        return;
    const FileProblem problem = m_follower.Problem();
    if (problem != FileProblem::None) {
        frame->ShowFileInfo(this, ProblemText(problem));
        return;
    }
    QString text = LoadResString(IDS_FILE_INFO).arg(m_nFileLength);
    if (m_nBacklog > 0)
        text += BehindText(m_nBacklog);
    if (m_lineEncoding == LineEncoding::PerLine) {
        // What came in so far; nothing while every line is ASCII.
        const unsigned found = m_wndEdit.FoundEncodings();
        text += EncodingPaneText(found & CTextDecoder::FoundUtf8, found & CTextDecoder::FoundCp949);
    } else {
        text += EncodingPaneText(m_lineEncoding == LineEncoding::Utf8, m_lineEncoding == LineEncoding::Cp949);
    }
    frame->ShowFileInfo(this, text);
}

QString CKavrixView::ProblemText(FileProblem problem)
{
    switch (problem) {
    case FileProblem::None:
        break;
    case FileProblem::Missing:
        return LoadResString(IDS_FILE_MISSING);
    case FileProblem::NoPermission:
        return LoadResString(IDS_FILE_NO_PERMISSION);
    case FileProblem::NotRegular:
        return LoadResString(IDS_FILE_NOT_REGULAR);
    case FileProblem::LinkLoop:
        return LoadResString(IDS_FILE_LINK_LOOP);
    case FileProblem::ReadError:
        return LoadResString(IDS_FILE_READ_ERROR);
    }
    return QString();
}

void CKavrixView::ShowUnavailable()
{
    NotePoll(false, 0, false);
    // Tried again at every tick while the file cannot be read: only a change
    // reaches the display, the status bar and the caption, so that a window
    // that waits costs no more than the try.
    if (!m_wndEdit.IsEmpty())
        m_wndEdit.SetAllText("", 0);
    if (m_follower.Problem() != m_captionProblem) {
        UpdateFileInfo();
        UpdateCaption();
    }
}

void CKavrixView::UpdateCaption()
{
    const FileProblem problem = m_follower.Problem();
    if (problem == m_captionProblem)
        return;
    m_captionProblem = problem;
    auto *child = qobject_cast<QMdiSubWindow *>(parentWidget());
    const CDocument *doc = GetDocument();
    if (!child || !doc)
        return;
    // The document's title comes back with its next change; until then the
    // caption carries the reason behind it.
    const QString reason = ProblemText(problem);
    child->setWindowTitle(reason.isEmpty() ? doc->GetTitle()
                                           : QStringLiteral("%1 (%2)").arg(doc->GetTitle(), reason));
    child->setToolTip(reason);
}
