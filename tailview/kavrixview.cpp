#include "tailview/kavrixview.h"

#include "platform/winapp.h"
#include "res/resource.h"
#include "tailview/filtertext.h"
#include "tailview/followerframe.h"
#include "tailview/linefilter.h"

#include <QKeyEvent>
#include <QTimerEvent>

#include <algorithm>

namespace {

const QString kSetup = QStringLiteral("SETUP");

int SetupInt(const QString &key, int defaultValue)
{
    const CWinApp *app = CWinApp::Get();
    return app ? app->GetProfileInt(kSetup, key, defaultValue) : defaultValue;
}

QString SetupString(const QString &key, const QString &defaultValue)
{
    const CWinApp *app = CWinApp::Get();
    return app ? app->GetProfileString(kSetup, key, defaultValue) : defaultValue;
}

// A number that must lie within [lowest, highest]: brought to the nearest
// bound, and text that is no number at all counts as 0.
int SetupIntInRange(const QString &key, int defaultValue, int lowest, int highest)
{
    const QString absent = QStringLiteral("\x01");
    const QString text = SetupString(key, absent);
    if (text == absent)
        return std::clamp(defaultValue, lowest, highest);
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return int(std::clamp<qlonglong>(ok ? value : 0, lowest, highest));
}

} // namespace

CKavrixView::CKavrixView()
{
    setFocusPolicy(Qt::StrongFocus);

    OnCommand(ID_BOOKMARK_SET, [this] { m_wndEdit.AddBookmark(m_wndEdit.GetCurrentLineNo()); });
    OnCommand(ID_BOOKMARK_PREV, [this] { m_wndEdit.GotoPrevBookmark(); });
    OnCommand(ID_BOOKMARK_NEXT, [this] { m_wndEdit.GotoNextBookmark(); });
    OnCommand(ID_BOOKMARK_DELETE, [this] { m_wndEdit.DeleteBookmark(m_wndEdit.GetCurrentLineNo()); });
    OnCommand(ID_BOOKMARK_DELETEALL, [this] { m_wndEdit.DeleteAllBookmarks(); });
    OnCommand(ID_CLEAR, [this] { m_wndEdit.ClearAll(); });
    OnCommand(ID_START, [this] { OnStart(); });
    OnCommand(ID_STOP, [this] { OnStop(); });
    OnUpdateCommand(ID_START, [this](CCmdUI &ui) { ui.Enable(!IsInert() && !m_bRunning); });
    OnUpdateCommand(ID_STOP, [this](CCmdUI &ui) { ui.Enable(m_bRunning); });
    // The display copies Ctrl+C itself; the copy command only has to be taken
    // here so that Ctrl+Insert does nothing else.
    OnCommand(ID_EDIT_COPY, [] {});
}

CKavrixView::~CKavrixView()
{
    // The display outlives this object's other members by a moment.
    m_wndEdit.removeEventFilter(this);
}

bool CKavrixView::CreateEditCtrl()
{
    return m_wndEdit.Create(QStringLiteral("EDIT"), WS_CHILD | WS_VISIBLE, rect(), this, kEditCtrlId);
}

void CKavrixView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    if (!CreateEditCtrl())
        return;
    m_wndEdit.installEventFilter(this);

    m_nBufferSize = SetupIntInRange(QStringLiteral("BUFFERSIZE"), 50000, kMinBufferSize, kMaxBufferSize);
    m_strFontName = SetupString(QStringLiteral("FONTNAME"), QStringLiteral("굴림체"));
    m_nFontSize = SetupInt(QStringLiteral("FONTSIZE"), 9);
    m_bMsgWhenFindEnd = SetupInt(QStringLiteral("MSGSHOWWHENFINDEND"), 0) != 0;
    m_wndEdit.m_bMsgWhenFindEnd = m_bMsgWhenFindEnd;
    m_wndEdit.SetFontName(m_strFontName);
    m_wndEdit.SetFontSize(m_nFontSize);
    m_wndEdit.SetWrapMode(SetupInt(QStringLiteral("WRAPMODE"), 1));

    m_pReadBuf = std::make_unique<char[]>(size_t(m_nBufferSize) + 1);
    m_bRunning = true;
    ReloadTail();
    const int interval = SetupIntInRange(QStringLiteral("INTERVAL"), 1500, kMinIntervalMs, kMaxIntervalMs);
    m_fInterval = float(interval) * 0.001f;
    m_timers.SetTimer(ID_TIMER_POLL, IntervalMs());
}

int CKavrixView::IntervalMs() const
{
    return static_cast<int>(m_fInterval * 1000.0f);
}

CFollowerFrame *CKavrixView::GetFollowerFrame() const
{
    return dynamic_cast<CFollowerFrame *>(AfxGetMainWnd());
}

QString CKavrixView::GetPathName() const
{
    const CDocument *doc = GetDocument();
    return doc ? doc->GetPathName() : QString();
}

qint64 CKavrixView::FilterChunk(qint64 length)
{
    CFollowerFrame *frame = GetFollowerFrame();
    if (!frame || !frame->IsFilterChecked())
        return length;
    // A filter text that the file's encoding cannot hold is in no line.
    const std::optional<QByteArray> text = EncodeCp949(frame->GetFilterText());
    if (!text) {
        m_pReadBuf[0] = '\0';
        return 0;
    }
    return qint64(FilterLines(m_pReadBuf.get(), size_t(length), *text, frame->GetFilterCount()));
}

void CKavrixView::ReloadTail()
{
    if (IsInert())
        return;
    m_follower.SetPath(GetPathName());
    if (m_follower.ReloadTail(m_pReadBuf.get(), m_nBufferSize) != PollResult::DataAdded) {
        // Waiting for the file: an empty display, a new try at every tick.
        m_wndEdit.SetAllText("", 0);
        return;
    }
    CFollowerFrame *frame = GetFollowerFrame();
    if (frame)
        m_wndEdit.SetHighlightWords(frame->GetFilterText());
    const qint64 length = FilterChunk(m_follower.ChunkLength());
    m_wndEdit.SetAllText(m_pReadBuf.get(), length);
    m_nFileLength = m_follower.FileLength();
    UpdateFileInfo();
    if (frame)
        frame->SignalNewData(1);
}

void CKavrixView::ReadNewData()
{
    if (IsInert())
        return;
    m_follower.SetPath(GetPathName());
    switch (m_follower.ReadNewData(m_pReadBuf.get(), m_nBufferSize)) {
    case PollResult::Unavailable:
        m_wndEdit.SetAllText("", 0);
        return;
    case PollResult::Unchanged:
        return;
    case PollResult::Truncated:
        ReloadTail();
        return;
    case PollResult::DataAdded:
        break;
    }
    qint64 start = 0;
    qint64 end = 0;
    m_wndEdit.GetSelection(start, end);
    const qint64 length = FilterChunk(m_follower.ChunkLength());
    if (CFollowerFrame *frame = GetFollowerFrame())
        frame->SignalNewData(1);
    m_wndEdit.AppendText(m_pReadBuf.get(), length);
    // A selection the user made survives the append; the caret goes back to it.
    if (end - start > 0)
        m_wndEdit.SetSelection(start, end);
    m_nFileLength = m_follower.FileLength();
    UpdateFileInfo();
}

void CKavrixView::OnTick(unsigned id)
{
    if (id != ID_TIMER_POLL || IsInert())
        return;
    if (m_follower.IsReloadPending())
        ReloadTail();
    else
        ReadNewData();
}

void CKavrixView::UpdateFileInfo()
{
    if (CFollowerFrame *frame = GetFollowerFrame())
        frame->SetFileInfoText(QStringLiteral("%1 bytes").arg(m_nFileLength));
}

void CKavrixView::OnStart()
{
    if (IsInert())
        return;
    m_bRunning = true;
    // The first read comes with the first tick.
    m_timers.SetTimer(ID_TIMER_POLL, IntervalMs());
}

void CKavrixView::OnStop()
{
    m_bRunning = false;
    m_timers.KillTimer(ID_TIMER_POLL);
}

intptr_t CKavrixView::OnUserMessage(unsigned msg, intptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case WM_RELOAD_TAIL:
        if (IsInert())
            return 0;
        ReloadTail();
        return 1;
    case WM_CLEAR_DISPLAY:
        m_wndEdit.ClearAll();
        return 1;
    default:
        return CView::OnUserMessage(msg, wParam, lParam);
    }
}

bool CKavrixView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_wndEdit) {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // Clears, and the key still reaches the display.
            m_wndEdit.ClearAll();
        } else if (event->type() == QEvent::FocusIn) {
            // A click into the display of another document window gives it
            // the focus without passing through the view.
            UpdateFileInfo();
        }
    }
    return CView::eventFilter(watched, event);
}

void CKavrixView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        m_wndEdit.ClearAll();
    CView::keyPressEvent(event);
}

void CKavrixView::timerEvent(QTimerEvent *event)
{
    if (const unsigned id = m_timers.IdOf(event->timerId()))
        OnTick(id);
    CView::timerEvent(event);
}

void CKavrixView::resizeEvent(QResizeEvent *event)
{
    CView::resizeEvent(event);
    if (m_wndEdit.IsCreated())
        m_wndEdit.setGeometry(0, 0, width(), height());
}

void CKavrixView::focusInEvent(QFocusEvent *event)
{
    CView::focusInEvent(event);
    UpdateFileInfo();
    if (m_wndEdit.IsCreated())
        m_wndEdit.setFocus();
}
