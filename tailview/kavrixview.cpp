#include "tailview/kavrixview.h"

#include "platform/followedsource.h"
#include "platform/pathname.h"
#include "platform/settings.h"
#include "res/resource.h"
#include "res/strings.h"
#include "tailview/earlierbar.h"
#include "tailview/followerframe.h"
#include "tailview/textdecoder.h"
#include "tailview/pollscheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

CKavrixView::CKavrixView(CSettings *settings, CFollowerFrame *frame) : m_pSettings(settings), m_pFrame(frame)
{
    // The frame's, which all its views share; a view without one polls alone.
    m_pScheduler = m_pFrame ? m_pFrame->PollScheduler() : nullptr;
    if (!m_pScheduler) {
        m_pOwnScheduler = std::make_unique<CPollScheduler>();
        m_pScheduler = m_pOwnScheduler.get();
    }
    setFocusPolicy(Qt::StrongFocus);
    // A coarse timer would be moved onto the same round instants as every
    // other view's of the same period, and all would poll in one pass: only
    // files at rest are polled that way (see PollTimer).
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, &CKavrixView::QueueTick);
    m_phaseTimer.setTimerType(Qt::PreciseTimer);
    m_phaseTimer.setSingleShot(true);
    connect(&m_phaseTimer, &QTimer::timeout, this, [this] {
        m_pollTimer.start(); // the period runs from here on
        QueueTick();
    });

    // The display's news is the view's, for whoever searches its text.
    connect(&m_wndEdit, &CScintillaWnd::textAdded, this, &CFollowerView::textAdded);
    connect(&m_wndEdit, &CScintillaWnd::textReset, this, &CFollowerView::textReset);
    connect(&m_wndEdit, &CScintillaWnd::topTrimmed, this, &CFollowerView::topTrimmed);
    connect(&m_saver, &CShownTextSaver::finished, this, &CFollowerView::stateChanged);
}

CKavrixView::~CKavrixView()
{
    // The display outlives this object's other members by a moment; what
    // it says then is no longer the view's.
    m_wndEdit.removeEventFilter(this);
    m_wndEdit.disconnect(this);
    if (m_pScheduler) {
        m_pScheduler->Remove(this);
        m_pScheduler->Watches().Unwatch(this);
    }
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
    m_pEarlierBar = new CEarlierBar(this);
    connect(m_pEarlierBar, &CEarlierBar::readChunk, this, [this] { ReadEarlier(false); });
    connect(m_pEarlierBar, &CEarlierBar::readAll, this, [this] { ReadEarlier(true); });
    connect(m_pEarlierBar, &CEarlierBar::stop, this, &CKavrixView::StopEarlier);
    if (m_pFrame)
        m_wndEdit.SetFindPrompt(m_pFrame->FindPrompt());
    if (m_pFrame)
        m_wndEdit.SetHighlightRules(m_pFrame->GetHighlightRules());
    m_bRunning = true;
    ApplySettings(m_pSettings ? m_pSettings->Setup() : CSetupSettings().Clamped());
    // The display has shown the empty spool: from here on nothing the source
    // delivers is passed over for being older than the first load.
    if (CFollowedSource *source = Source())
        source->Begin();
    emit stateChanged();
}

void CKavrixView::SetHighlightRules(std::shared_ptr<const CHighlightRules> rules)
{
    m_wndEdit.SetHighlightRules(std::move(rules));
}

CFollowedSource *CKavrixView::Source() const
{
    const CDocument *doc = GetDocument();
    return doc ? doc->FollowedSource() : nullptr;
}

CSetupSettings CKavrixView::CurrentSettings() const
{
    CSetupSettings settings;
    settings.nIntervalMs = IntervalMs();
    settings.nBufferSize = m_nBufferSize;
    settings.strFontName = m_strFontName;
    settings.nFontSize = m_nFontSize;
    settings.bMsgWhenFindEnd = m_bMsgWhenFindEnd;
    settings.nWrapMode = m_nWrapMode;
    settings.encoding = m_encoding;
    settings.nMaxLines = m_nMaxLines;
    settings.bKeepRotated = m_bKeepRotated;
    settings.nEarlierChunkMb = m_nEarlierChunkMb;
    settings.nEarlierBoundMb = m_nEarlierBoundMb;
    // The program's own three are no view's.
    const CSetupSettings program = m_pSettings ? m_pSettings->Setup() : CSetupSettings();
    settings.bRestoreSession = program.bRestoreSession;
    settings.bBlinkOnFilter = program.bBlinkOnFilter;
    settings.nSpoolMegabytes = program.nSpoolMegabytes;
    return settings;
}

void CKavrixView::ApplySettings(const CSetupSettings &settings)
{
    if (!m_wndEdit.IsCreated())
        return;
    // Before the set-up is over the view has no read buffer yet.
    const bool first = IsInert();
    if (first || settings.nBufferSize != m_nBufferSize) {
        // The next read uses the new size; what is shown stays.
        m_nBufferSize = settings.nBufferSize;
        m_pReadBuf = std::make_unique<char[]>(size_t(m_nBufferSize) + 1);
    }
    m_nIntervalMs = settings.nIntervalMs;
    m_fInterval = float(settings.nIntervalMs) * 0.001f;
    m_strFontName = settings.strFontName;
    m_bMsgWhenFindEnd = settings.bMsgWhenFindEnd;
    m_nFontSize = settings.nFontSize;
    m_nWrapMode = settings.nWrapMode;
    m_wndEdit.SetFontName(m_strFontName);
    m_wndEdit.SetFontSize(m_nFontSize);
    m_wndEdit.m_bMsgWhenFindEnd = m_bMsgWhenFindEnd;
    m_wndEdit.SetWrapMode(m_nWrapMode);
    const bool capped = settings.nMaxLines > 0 && settings.nMaxLines != m_nMaxLines;
    m_nMaxLines = settings.nMaxLines;
    m_wndEdit.SetMaxLines(m_nMaxLines);
    if (capped && !first)
        ForgetEarlier(); // the cap takes lines from the top
    m_nEarlierChunkMb = settings.nEarlierChunkMb;
    m_nEarlierBoundMb = settings.nEarlierBoundMb;
    m_bKeepRotated = settings.bKeepRotated;
    m_follower.SetKeepRotated(m_bKeepRotated);
    if (first || settings.encoding != m_encoding) {
        // What is shown was read the old way.
        m_encoding = settings.encoding;
        ReloadTail();
    }
    if (m_bRunning)
        StartPollTimer();
}

int CKavrixView::IntervalMs() const
{
    return m_nIntervalMs;
}

void CKavrixView::StartPollTimer()
{
    const int period = std::max(1, IntervalMs());
    StopWatching();
    m_nQuietPolls = 0;
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    m_pollTimer.start(period);
    m_phaseTimer.start(m_pScheduler ? m_pScheduler->NextStartDelayMs(period) : 0);
}

void CKavrixView::QueueTick()
{
    if (m_pScheduler)
        m_pScheduler->Queue(this, [this] { OnTick(); });
}

QString CKavrixView::GetPathName() const
{
    const CDocument *doc = GetDocument();
    return doc ? doc->GetPathName() : QString();
}

char *CKavrixView::ChunkText(qint64 &length) const
{
    length = m_follower.ChunkLength();
    char *chunk = m_pReadBuf.get();
    if (m_lineEncoding == LineEncoding::Utf8 && m_follower.ChunkOffset() == 0) {
        const int bom = Utf8BomLength(chunk, length);
        chunk += bom;
        length -= bom;
    }
    return chunk;
}

void CKavrixView::ChooseEncoding(const char *chunk, qint64 length)
{
    switch (m_encoding) {
    case CSetupSettings::Encoding::Cp949:
        m_lineEncoding = LineEncoding::Cp949;
        break;
    case CSetupSettings::Encoding::Utf8:
        m_lineEncoding = LineEncoding::Utf8;
        break;
    case CSetupSettings::Encoding::Auto:
        // A log may hold lines of both (a program that changed how it
        // writes, a CP949 log whose first lines are ASCII): each line is
        // read by itself, unless a byte-order mark says what the file is.
        m_lineEncoding = m_follower.ChunkOffset() == 0 && Utf8BomLength(chunk, length) > 0 ? LineEncoding::Utf8
                                                                                          : LineEncoding::PerLine;
        break;
    }
    m_wndEdit.SetEncoding(m_lineEncoding == LineEncoding::Utf8    ? "UTF-8"
                          : m_lineEncoding == LineEncoding::Cp949 ? "CP949"
                                                                  : "auto");
}

qint64 CKavrixView::FilterChunk(char *chunk, qint64 length)
{
    CFollowerFrame *frame = GetFollowerFrame();
    if (!frame || !frame->IsFilterChecked())
        return length;
    // Prepared again only when the text or the mode changed (an expression
    // is compiled once).
    const FilterMode mode = FilterModeFromStored(frame->GetFilterMode());
    const QString text = frame->GetFilterText();
    if (!m_pLineFilter || m_pLineFilter->Mode() != mode || m_pLineFilter->Text() != text
        || m_pLineFilter->Encoding() != m_lineEncoding)
        m_pLineFilter = std::make_unique<CLineFilter>(mode, text, m_lineEncoding);
    return qint64(m_pLineFilter->Apply(chunk, size_t(length), frame->GetFilterCount()));
}

void CKavrixView::FollowDocumentPath()
{
    const CFollowedSource *source = Source();
    const QString path = source ? source->SpoolPath().ToText() : GetPathName();
    if (path == m_strFollowedPath)
        return;
    m_strFollowedPath = path;
    m_follower.SetPath(CBytePath::FromText(path));
    m_follower.SetAppendOnly(source != nullptr);
}

void CKavrixView::ReloadTail(bool fromPoll)
{
    if (IsInert())
        return;
    FollowDocumentPath();
    if (m_follower.ReloadTail(m_pReadBuf.get(), m_nBufferSize) != PollResult::DataAdded) {
        // Waiting for the file: an empty display, a new try at every tick.
        ShowUnavailable();
        return;
    }
    UpdateCaption();
    CFollowerFrame *frame = GetFollowerFrame();
    ChooseEncoding(m_pReadBuf.get(), m_follower.ChunkLength());
    qint64 length = 0;
    char *chunk = ChunkText(length);
    NoteTail(chunk, length, m_follower.ChunkOffset());
    m_nLoadedTop = m_nTop;
    length = FilterChunk(chunk, length);
    m_wndEdit.SetAllText(chunk, length);
    ShowEarlierState();
    // The filter's words, or its expression's matches, are coloured where
    // lines hold them; an excluded text is coloured nowhere. Set after the
    // new text, they are looked for in its first slice only, not in the
    // text it replaced.
    if (frame) {
        const FilterMode mode = FilterModeFromStored(frame->GetFilterMode());
        m_wndEdit.SetHighlightWords(mode == FilterMode::Contains ? frame->GetFilterText() : QString());
        m_wndEdit.SetHighlightExpression(mode == FilterMode::Regex ? frame->GetFilterText() : QString());
    }
    m_nFileLength = m_follower.FileLength();
    m_nBacklog = m_follower.Backlog();
    UpdateFileInfo();
    // Asked for, a reload shows what was there; found by the poll, it is new data.
    NotePoll(true, fromPoll ? length : 0, fromPoll && m_nFileLength > 0);
    if (frame)
        frame->SignalNewData(length > 0 ? 1 : 0);
}

void CKavrixView::ReadNewData()
{
    if (IsInert())
        return;
    FollowDocumentPath();
    qint64 skipThreshold = qint64(kSkipAfterReads) * m_nBufferSize;
    // A spool keeps only its newest part: a backlog reaching past it is passed over.
    if (const CFollowedSource *source = Source())
        skipThreshold = std::max<qint64>(1, std::min(skipThreshold, source->KeepBytes() - m_nBufferSize));
    PollResult result = m_follower.ReadNewData(m_pReadBuf.get(), m_nBufferSize, skipThreshold);
    switch (result) {
    case PollResult::Unavailable:
        ShowUnavailable();
        return;
    case PollResult::Unchanged:
        NotePoll(true, 0, false);
        return;
    case PollResult::Truncated:
        ReloadTail(true);
        return;
    case PollResult::DataAdded:
    case PollResult::Restarted:
        break;
    }
    qint64 start = 0;
    qint64 end = 0;
    m_wndEdit.GetSelection(start, end);
    const qint64 trimmedBefore = m_wndEdit.TrimmedBytes();
    qint64 shown = 0;
    // Reads on while the file is ahead and time is left, so that a writer
    // faster than one read per tick does not leave the display behind for good.
    // A read costs mostly the layout of its lines, which varies with them;
    // the next one is made only if one as costly as the costliest so far
    // still fits.
    QElapsedTimer clock;
    clock.start();
    qint64 costliestNs = 0;
    for (;;) {
        const qint64 before = clock.nsecsElapsed();
        if (!TakeChunk(result, shown))
            break;
        const qint64 after = clock.nsecsElapsed();
        costliestNs = std::max(costliestNs, after - before);
        if (m_follower.Backlog() <= 0 || after + costliestNs > qint64(m_nCatchUpBudgetMs) * 1000000)
            break;
        result = m_follower.ReadNewData(m_pReadBuf.get(), m_nBufferSize, skipThreshold);
    }
    // A selection the user made survives the append; the caret goes back to
    // it. Lines the cap took from the top take their part of it along.
    const qint64 trimmed = m_wndEdit.TrimmedBytes() - trimmedBefore;
    start = std::max<qint64>(0, start - trimmed);
    end -= trimmed;
    // Set again only when it moved: under X11 setting a selection copies all
    // of it to the primary selection.
    if (end - start > 0 && !m_wndEdit.IsSelection(start, end))
        m_wndEdit.SetSelection(start, end);
    m_nFileLength = m_follower.FileLength();
    m_nBacklog = m_follower.Backlog();
    UpdateFileInfo();
    NotePoll(true, shown, true);
    // The frame learns whether the filter let anything through.
    if (CFollowerFrame *frame = GetFollowerFrame())
        frame->SignalNewData(shown > 0 ? 1 : 0);
}

bool CKavrixView::IsCurrentWindow() const
{
    const auto *child = qobject_cast<const QMdiSubWindow *>(parentWidget());
    return child && child->mdiArea() && child->mdiArea()->currentSubWindow() == child;
}

void CKavrixView::NotePoll(bool readable, qint64 shownBytes, bool grew)
{
    // A source adds how it runs or ended; one that waits (a connection that
    // is down) makes the window wait as for a missing file.
    const CFollowedSource *source = Source();
    if (source)
        m_freshness.SetNote(source->StateText());
    m_freshness.OnPoll(QDateTime::currentDateTimeUtc(), readable && !(source && source->IsWaiting()), grew);
    if (shownBytes > 0 && !IsCurrentWindow())
        m_freshness.OnUnseenData();
}

bool CKavrixView::TakeChunk(PollResult result, qint64 &shown)
{
    switch (result) {
    case PollResult::DataAdded:
        break;
    case PollResult::Restarted:
        // The old file is shown to its end; the new one follows the marker.
        // Nothing above the old file's text can be read any more.
        ForgetEarlier(true);
        m_wndEdit.AppendMarkerLine(ReplacedMarkerText(m_follower.LastReplacement(), QTime::currentTime()));
        return true;
    case PollResult::Truncated:
        // Replaced while catching up: the next tick reloads.
    case PollResult::Unchanged:
    case PollResult::Unavailable:
        return false;
    }
    if (const qint64 skipped = m_follower.SkippedBytes())
        m_wndEdit.AppendMarkerLine(SkipMarkerText(skipped));
    qint64 length = 0;
    char *chunk = ChunkText(length);
    length = FilterChunk(chunk, length);
    m_wndEdit.AppendText(chunk, length);
    shown += length;
    return true;
}

void CKavrixView::OnTick()
{
    if (IsInert())
        return;
    if (m_follower.IsReloadPending()) {
        // A file still missing for the same reason is at rest too.
        const FileProblem problem = m_captionProblem;
        ReloadTail(true);
        ChoosePollTimer(!m_follower.IsReloadPending() || m_captionProblem != problem);
        return;
    }
    const qint64 length = m_nFileLength;
    const FileProblem problem = m_captionProblem;
    ReadNewData();
    ChoosePollTimer(m_nFileLength != length || m_captionProblem != problem || m_follower.IsReloadPending());
}

void CKavrixView::ChoosePollTimer(bool changed)
{
    if (!m_bRunning || !m_pollTimer.isActive() || m_phaseTimer.isActive())
        return;
    if (changed) {
        if (m_pollTimer.timerType() == Qt::CoarseTimer)
            StartPollTimer(); // a phase of its own again
        StopWatching();
        m_nQuietPolls = 0;
        return;
    }
    m_nQuietPolls = std::min(m_nQuietPolls + 1, kQuietPollsForCoarse);
    if (m_nQuietPolls < kQuietPollsForCoarse)
        return;
    switch (m_rest) {
    case Rest::None:
        if (m_pollTimer.timerType() == Qt::CoarseTimer)
            return;
        // A change after this poll and before the watch began would go
        // unseen: the next poll, at the period, looks once more.
        if (WatchFile()) {
            m_rest = Rest::Confirming;
            return;
        }
        m_pollTimer.setTimerType(Qt::CoarseTimer);
        m_pollTimer.start(); // the period from now, moved onto round instants
        return;
    case Rest::Confirming:
        m_rest = Rest::Resting;
        m_pollTimer.setTimerType(Qt::CoarseTimer);
        m_pollTimer.start(std::max(1, IntervalMs()) * kSafetyPollFactor);
        return;
    case Rest::Resting:
        return;
    }
}

bool CKavrixView::WatchFile()
{
    // A replaced file still read to its end is followed by its polls alone.
    if (!m_pScheduler || m_follower.IsDraining())
        return false;
    return m_pScheduler->Watches().Watch(this, m_follower.Path(), [this] { OnWatchFired(); });
}

void CKavrixView::StopWatching()
{
    if (m_rest == Rest::None)
        return;
    m_rest = Rest::None;
    if (m_pScheduler)
        m_pScheduler->Watches().Unwatch(this);
}

void CKavrixView::OnWatchFired()
{
    // The watch is gone already.
    m_rest = Rest::None;
    if (!m_bRunning)
        return;
    StartPollTimer();
    QueueTick();
}

void CKavrixView::OnStart()
{
    if (IsInert())
        return;
    m_bRunning = true;
    m_freshness.OnStart();
    // The first read comes with the first tick.
    StartPollTimer();
    emit stateChanged();
}

void CKavrixView::OnStop()
{
    m_bRunning = false;
    m_freshness.OnStop();
    m_pollTimer.stop();
    m_phaseTimer.stop();
    StopWatching();
    if (m_pScheduler)
        m_pScheduler->Remove(this);
    emit stateChanged();
}

void CKavrixView::OnBookmarkSet()
{
    m_wndEdit.AddBookmark(m_wndEdit.GetCurrentLineNo());
}

void CKavrixView::OnBookmarkPrev()
{
    m_wndEdit.GotoPrevBookmark();
}

void CKavrixView::OnBookmarkNext()
{
    m_wndEdit.GotoNextBookmark();
}

void CKavrixView::OnBookmarkDelete()
{
    m_wndEdit.DeleteBookmark(m_wndEdit.GetCurrentLineNo());
}

void CKavrixView::OnBookmarkDeleteAll()
{
    m_wndEdit.DeleteAllBookmarks();
}

void CKavrixView::OnClear()
{
    ClearDisplay();
}

void CKavrixView::OnFileSaveAs()
{
    if (IsInert() || m_saver.IsSaving())
        return;
    m_saver.OnSaveAs(GetPathName(), window());
    if (m_saver.IsSaving())
        emit stateChanged();
}

bool CKavrixView::OnReloadRequest()
{
    if (IsInert())
        return false;
    // Earlier parts the user had read are read again, the new way. Text that
    // only came in at the end since the tail was loaded is not: a file that
    // was small when it was opened and grew large would be read back whole.
    const qint64 top = m_nTop;
    const bool readAbove = top >= 0 && m_nLoadedTop >= 0 && top < m_nLoadedTop;
    ReloadTail();
    if (readAbove && m_nTop > top)
        ReadEarlierTo(top);
    return true;
}

void CKavrixView::ClearDisplay()
{
    m_wndEdit.ClearAll();
    ForgetEarlier();
}

bool CKavrixView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_wndEdit) {
        const auto *key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
        if (key && key->key() == Qt::Key_Escape && IsReadingEarlier()) {
            // Stops reading earlier parts, and nothing else.
            StopEarlier();
            return true;
        }
        if (key && key->key() == Qt::Key_Home && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier
            && m_wndEdit.GetCaretPos() == 0 && EarlierBytes() > 0) {
            // Ctrl+Home again at the top goes on above it.
            ReadEarlier(false);
        }
        if (key && key->key() == Qt::Key_Escape) {
            // Clears, and the key still reaches the display.
            ClearDisplay();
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
    if (event->key() == Qt::Key_Escape) {
        if (IsReadingEarlier())
            StopEarlier();
        else
            ClearDisplay();
    }
    CView::keyPressEvent(event);
}

void CKavrixView::resizeEvent(QResizeEvent *event)
{
    CView::resizeEvent(event);
    LayoutDisplay();
}

void CKavrixView::focusInEvent(QFocusEvent *event)
{
    CView::focusInEvent(event);
    UpdateFileInfo();
    if (m_wndEdit.IsCreated())
        m_wndEdit.setFocus();
}
