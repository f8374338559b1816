/*
 * Runs a find-in-all-windows search over follower views: it owns a results model and a worker, and
 * puts their panel in a dock at the bottom. Find clears old results, attaches every open follower
 * view and feeds each one's displayed text to the worker in slices from Pump; the callback given
 * to the worker queues another pump, and TakeResults moves found lines into the model, grouped by
 * window. Each window moves from Display (walking the shown text) through Pending (handing over
 * held-back text and backlog) to Live (new text straight to the worker) or Done. Each pump is
 * bounded in time and queued bytes and reschedules itself, and FinishIfDone ends the search once
 * no window is still walking and the worker is idle.
 */
#include "findall/findallcontroller.h"

#include "findall/findallpanel.h"
#include "platform/docview.h"
#include "platform/documentarea.h"
#include "platform/settings.h"
#include "res/resource.h"
#include "res/strings.h"
#include "tailview/followerview.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace {

CFindAllModel::WindowKey KeyOf(const CFollowerView *view)
{
    // A window's key is its view's address, so it names the view only while the view exists; the
    // destroyed connection detaches it.
    return reinterpret_cast<CFindAllModel::WindowKey>(view);
}

} // namespace

CFindAllController::CFindAllController(CMDIFrameWnd *frame, CSettings *settings)
    : QObject(frame), m_pFrame(frame), m_pSettings(settings),
      m_pModel(new CFindAllModel(LoadResString(IDS_FINDALL_WINDOW), LoadResString(IDS_FINDALL_LINE), this)),
      m_pDock(new QDockWidget(LoadResString(IDS_FINDALL_TITLE), frame)), m_pPanel(new CFindAllPanel(m_pModel, m_pDock))
{
    m_pWorker = std::make_unique<CFindAllWorker>([this] {
        // The queued invokeMethod runs SchedulePump on this object's thread, whichever thread the
        // worker calls from.
        QMetaObject::invokeMethod(this, [this] { SchedulePump(); }, Qt::QueuedConnection);
    });
    m_pDock->setObjectName(QStringLiteral("findAllPanel"));
    m_pDock->setWidget(m_pPanel);
    m_pDock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    // Filtered so that the dock's visibility and height reach the settings.
    m_pDock->installEventFilter(this);
    frame->addDockWidget(Qt::BottomDockWidgetArea, m_pDock);
    m_pDock->hide();

    connect(m_pPanel, &CFindAllPanel::findRequested, this, [this] {
        Find(FindAllQuery{m_pPanel->TextEdit()->text(), m_pPanel->RegexBox()->isChecked(),
                          m_pPanel->CaseBox()->isChecked()});
    });
    connect(m_pPanel, &CFindAllPanel::stopRequested, this, &CFindAllController::Stop);
    connect(m_pPanel, &CFindAllPanel::stepRequested, this, &CFindAllController::Step);
    connect(m_pPanel->Tree(), &QTreeView::activated, this, &CFindAllController::Activate);
    connect(m_pPanel->LiveBox(), &QCheckBox::toggled, this, [this](bool live) {
        SaveOptions();
        // Switched on after a search that ran to its end, the lines that
        // come from now on are searched; switched off, no more are.
        if (m_bSearching || !m_pSearch || m_bStopped)
            return;
        for (Window &window : m_windows)
            window.phase = live ? Window::Phase::Live : Window::Phase::Done;
        m_bLiveRunning = live;
        m_pPanel->StopButton()->setEnabled(live);
    });
    connect(frame->DocumentArea(), &CDocumentArea::documentWindowRemoved, this, &CFindAllController::OnWindowRemoved);
    connect(frame->DocumentArea(), &CDocumentArea::documentWindowAdded, this, &CFindAllController::OnWindowAdded);

    if (m_pSettings) {
        const CFindAllSettings &kept = m_pSettings->FindAll();
        m_pPanel->RegexBox()->setChecked(kept.bRegex);
        m_pPanel->CaseBox()->setChecked(kept.bCase);
        m_pPanel->LiveBox()->setChecked(kept.bLive);
        if (kept.bVisible) {
            m_pDock->show();
            // The kept height is applied only when the dock starts visible and a positive height
            // was kept.
            if (kept.nHeight > 0)
                frame->resizeDocks({m_pDock}, {kept.nHeight}, Qt::Vertical);
        }
    }
    ShowProgress();
}

CFindAllController::~CFindAllController()
{
    m_pWorker.reset();
    for (Window &window : m_windows)
        for (const QMetaObject::Connection &connection : std::as_const(window.connections))
            disconnect(connection);
}

bool CFindAllController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pDock && m_pSettings) {
        // Kept when the panel is closed by the user, and its height whenever
        // it hides (with the main window too).
        CFindAllSettings kept = m_pSettings->FindAll();
        if (event->type() == QEvent::Close)
            kept.bVisible = false;
        else if (event->type() == QEvent::Hide && m_pDock->height() > 0 && !m_pDock->isFloating())
            kept.nHeight = m_pDock->height();
        // Keep writes only when something changed, so most events cost one comparison.
        Keep(kept);
    }
    return QObject::eventFilter(watched, event);
}

void CFindAllController::Keep(const CFindAllSettings &kept) const
{
    // Nothing is saved without settings or when they are unchanged.
    if (!m_pSettings || kept == m_pSettings->FindAll())
        return;
    m_pSettings->SetFindAll(kept);
    m_pSettings->Save();
}

void CFindAllController::SaveOptions() const
{
    if (!m_pSettings)
        return;
    CFindAllSettings kept = m_pSettings->FindAll();
    kept.bRegex = m_pPanel->RegexBox()->isChecked();
    kept.bCase = m_pPanel->CaseBox()->isChecked();
    kept.bLive = m_pPanel->LiveBox()->isChecked();
    Keep(kept);
}

void CFindAllController::ShowPanel()
{
    m_pDock->show();
    m_pDock->raise();
    if (m_pSettings) {
        CFindAllSettings kept = m_pSettings->FindAll();
        kept.bVisible = true;
        Keep(kept);
    }
    m_pPanel->TextEdit()->setFocus(Qt::ShortcutFocusReason);
    m_pPanel->TextEdit()->selectAll();
}

QString CFindAllController::WindowName(const CFollowerView *view) const
{
    const CDocument *doc = view->GetDocument();
    // A view without a document gets an empty name.
    return doc ? doc->GetTitle() : QString();
}

bool CFindAllController::Find(const FindAllQuery &query)
{
    // Clear stops and detaches everything, so each search starts with no windows and no results.
    Clear();
    m_pPanel->TextEdit()->setText(query.text);
    m_pPanel->RegexBox()->setChecked(query.bRegex);
    m_pPanel->CaseBox()->setChecked(query.bCaseSensitive);
    // Options are saved even when the expression turns out invalid.
    SaveOptions();
    auto search = std::make_shared<const CLineSearch>(query);
    if (!search->IsValid()) {
        // With no error text the status is only emptied.
        m_pPanel->Status()->setText(search->Error().isEmpty()
                                        ? QString()
                                        : LoadResString(IDS_FINDALL_BAD_EXPRESSION).arg(search->Error()));
        return false;
    }
    m_pSearch = search;
    m_pWorker->Start(search);
    m_bSearching = true;
    // Live is taken from the checkbox when the search starts.
    m_bLiveRunning = m_pPanel->LiveBox()->isChecked();
    // Reset before Attach adds each window's bytes, the base for the progress bar.
    m_nTotalBytes = 0;
    for (CMDIChildWnd *child : m_pFrame->ChildFrames())
        if (auto *view = qobject_cast<CFollowerView *>(child->GetActiveView()))
            Attach(view);
    m_pPanel->StopButton()->setEnabled(true);
    ShowProgress();
    SchedulePump();
    return true;
}

void CFindAllController::Attach(CFollowerView *view)
{
    const Key key = KeyOf(view);
    // An attached view or one without a display is skipped, so no window is walked twice.
    if (m_windows.contains(key) || !view->HasDisplay())
        return;
    Window &window = m_windows[key];
    window.view = view;
    window.walk = view->BeginTextWalk();
    window.phase = Window::Phase::Display;
    // Bytes left to walk: the display from next to displayEnd plus the unsent part of pending.
    // Display end 1000 with next at 200, and 50 pending bytes sent from 10, gives 800 + 40 = 840.
    m_nTotalBytes += window.walk.displayEnd - window.walk.next + window.walk.pending.size() - window.walk.pendingFrom;
    m_order.append(key);
    m_pModel->AddWindow(key, WindowName(view), window.walk.generation, view->TrimmedLineFeeds());
    // Kept so that Detach and the destructor cut exactly these connections.
    window.connections = {
        connect(view, &CFollowerView::textAdded, this,
                [this, key](const QByteArray &utf8, qint64 firstLine) { OnTextAdded(key, utf8, firstLine); }),
        connect(view, &CFollowerView::textReset, this, [this, key] { OnTextReset(key); }),
        connect(view, &CFollowerView::topTrimmed, this, [this, key] { OnTopTrimmed(key); }),
        connect(view, &QObject::destroyed, this, [this, key] { Detach(key); }),
    };
}

void CFindAllController::Detach(Key key)
{
    auto it = m_windows.find(key);
    if (it == m_windows.end())
        return;
    for (const QMetaObject::Connection &connection : std::as_const(it->connections))
        disconnect(connection);
    m_windows.erase(it);
    m_order.removeOne(key);
    // The worker drops this window's queued work before the model drops its results.
    m_pWorker->Forget(key);
    m_pModel->RemoveWindow(key);
}

void CFindAllController::OnWindowRemoved(CMDIChildWnd *child)
{
    QList<Key> gone;
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it)
        if (!it->view || it->view->parentWidget() == child)
            gone.append(it.key());
    for (const Key key : std::as_const(gone))
        Detach(key);
    // A removed window may have been the last one still walking.
    FinishIfDone();
}

void CFindAllController::OnWindowAdded(CMDIChildWnd *child)
{
    // A window opened while live results are on is searched from its start;
    // its view is made after it is announced.
    QPointer<CMDIChildWnd> alive(child);
    // The QPointer guards against the child being deleted before the queued call runs.
    QMetaObject::invokeMethod(
        this,
        [this, alive] {
            // Only with a query in place, and only while a search runs or live results are on.
            if (!alive || !m_pSearch || (!m_bSearching && !m_bLiveRunning))
                return;
            if (auto *view = qobject_cast<CFollowerView *>(alive->GetActiveView())) {
                Attach(view);
                m_bSearching = true;
                m_pPanel->StopButton()->setEnabled(true);
                SchedulePump();
            }
        },
        Qt::QueuedConnection);
}

void CFindAllController::OnTextAdded(Key key, const QByteArray &utf8, qint64 firstLine)
{
    auto it = m_windows.find(key);
    if (it == m_windows.end() || !m_bLiveRunning)
        return;
    Window &window = *it;
    // Generation 0 when the view is gone.
    const quint64 generation = window.view ? window.view->TextGeneration() : 0;
    switch (window.phase) {
    case Window::Phase::Display:
    case Window::Phase::Pending:
        // After the walk, in order.
        if (window.backlog.isEmpty())
            window.backlogLine = firstLine;
        window.backlog.append(utf8);
        break;
    case Window::Phase::Live:
        m_pWorker->Add(key, generation, firstLine, utf8);
        break;
    // Text for a Done window is dropped.
    case Window::Phase::Done:
        break;
    }
}

void CFindAllController::OnTextReset(Key key)
{
    auto it = m_windows.find(key);
    if (it == m_windows.end() || !it->view)
        return;
    // Nothing found in the old text stays; the new text comes in as added
    // text, searched while live results are on.
    const quint64 generation = it->view->TextGeneration();
    m_pWorker->Forget(key);
    m_pModel->ResetWindow(key, generation);
    it->backlog.clear();
    // A Done window stays Done; any other skips straight to Live or Done, as its walk belongs to
    // the old text.
    if (it->phase != Window::Phase::Done)
        it->phase = m_bLiveRunning ? Window::Phase::Live : Window::Phase::Done;
    FinishIfDone();
}

void CFindAllController::OnTopTrimmed(Key key)
{
    auto it = m_windows.find(key);
    if (it != m_windows.end() && it->view)
        m_pModel->SetFirstLine(key, it->view->TrimmedLineFeeds());
}

void CFindAllController::Stop()
{
    // The results stay, and keep following their windows' lines.
    m_pWorker->Stop();
    for (Window &window : m_windows) {
        window.phase = Window::Phase::Done;
        window.walk = CDisplayTextWalk();
        window.backlog.clear();
    }
    // Stopped is remembered only if a search was running or had already stopped, so a Stop with
    // nothing running leaves the done status.
    m_bStopped = m_bSearching || m_bStopped;
    m_bSearching = false;
    m_bLiveRunning = false;
    // Results the worker already has reach the model before the status is shown.
    TakeResults();
    m_pPanel->StopButton()->setEnabled(false);
    ShowProgress();
}

void CFindAllController::Clear()
{
    Stop();
    const QList<Key> keys = m_windows.keys();
    for (const Key key : keys)
        Detach(key);
    m_pModel->Clear();
    m_pSearch.reset();
    m_bStopped = false;
}

void CFindAllController::SchedulePump(int delayMs)
{
    // At most one pump is queued; requests while one waits are dropped, and the first one's delay
    // holds.
    if (m_bPumpQueued)
        return;
    m_bPumpQueued = true;
    QTimer::singleShot(delayMs, this, [this] {
        // Cleared before Pump runs so that Pump can queue its own follow-up.
        m_bPumpQueued = false;
        Pump();
    });
}

void CFindAllController::Pump()
{
    QElapsedTimer clock;
    clock.start();
    TakeResults();
    if (!m_pSearch)
        return;
    // Fixed for this pass, so every window handed over in it gets the same Live or Done.
    const bool live = m_bLiveRunning;
    bool full = false;
    for (const Key key : std::as_const(m_order)) {
        // Windows are walked in attach order, each until it leaves Display and Pending or the pass
        // runs out.
        Window &window = m_windows[key];
        if (!window.view) {
            window.phase = Window::Phase::Done;
            continue;
        }
        CFollowerView &view = *window.view;
        while (window.phase == Window::Phase::Display || window.phase == Window::Phase::Pending) {
            // The pass ends when the worker holds kQueueBytes or kPassMs have gone; the rest waits
            // for the next pump.
            if (m_pWorker->QueuedBytes() >= kQueueBytes || clock.elapsed() >= kPassMs) {
                full = true;
                break;
            }
            if (window.phase == Window::Phase::Display) {
                // Read before WalkText advances the walk, so the slice is tagged with its first
                // line.
                const qint64 line = window.walk.line;
                const QByteArray text = view.WalkText(window.walk, kSliceBytes);
                // An empty slice means the display has been walked; the handover comes next.
                if (text.isEmpty()) {
                    window.phase = Window::Phase::Pending;
                    continue;
                }
                m_pWorker->Add(key, window.walk.generation, line, text);
                continue;
            }
            // The text held back to show follows, then what came meanwhile.
            const bool current = window.walk.generation == view.TextGeneration();
            // Only if the text has not been reset since the walk began; otherwise the pending text
            // and backlog belong to old text and are dropped.
            if (current)
                m_pWorker->AddEndingAt(key, window.walk.generation, window.walk.pendingEndLine,
                                       std::move(window.walk.pending), window.walk.pendingFrom, !live);
            window.walk.pending.clear();
            // The backlog is sent only with live results on.
            if (current && live && !window.backlog.isEmpty())
                m_pWorker->Add(key, window.walk.generation, window.backlogLine, std::move(window.backlog));
            window.backlog.clear();
            window.phase = live ? Window::Phase::Live : Window::Phase::Done;
        }
        if (full)
            break;
    }
    ShowProgress();
    if (full) {
        // A full queue waits 5 ms; a used-up time budget goes again at once, after events waiting
        // in the queue.
        SchedulePump(m_pWorker->QueuedBytes() >= kQueueBytes ? 5 : 0);
        return;
    }
    FinishIfDone();
}

void CFindAllController::TakeResults()
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // At most 20000 results per take.
        std::vector<CFindAllWorker::Found> found = m_pWorker->Take(20000);
        if (found.empty())
            break;
        // One insertion per run of a window's lines.
        size_t runStart = 0;
        // i runs one past the end so that the last run is flushed: windows A, A, B give runs [0,2)
        // and [2,3). A change of generation also ends a run.
        for (size_t i = 1; i <= found.size(); ++i) {
            if (i < found.size() && found[i].window == found[runStart].window
                && found[i].generation == found[runStart].generation)
                continue;
            std::vector<LineMatch> matches;
            matches.reserve(i - runStart);
            for (size_t j = runStart; j < i; ++j)
                matches.push_back(std::move(found[j].match));
            m_pModel->AddMatches(found[runStart].window, found[runStart].generation, std::move(matches));
            runStart = i;
        }
        // Over budget: the rest is taken by a later pump.
        if (clock.elapsed() >= kPassMs) {
            SchedulePump();
            break;
        }
    }
}

void CFindAllController::FinishIfDone()
{
    if (!m_bSearching)
        return;
    for (const Window &window : std::as_const(m_windows))
        if (window.phase == Window::Phase::Display || window.phase == Window::Phase::Pending)
            return;
    // Checked again after TakeResults, which can stop on its time budget with results left behind.
    if (!m_pWorker->IsIdle())
        return;
    TakeResults();
    if (!m_pWorker->IsIdle())
        return;
    m_bSearching = false;
    // Stop stays enabled while live results go on.
    m_pPanel->StopButton()->setEnabled(m_bLiveRunning);
    ShowProgress();
    emit searchFinished();
}

void CFindAllController::ShowProgress()
{
    const qint64 results = m_pModel->ResultCount();
    const int windows = m_pModel->WindowCount();
    QString text;
    if (m_bSearching)
        text = LoadResString(IDS_FINDALL_PROGRESS);
    else if (m_bStopped)
        text = LoadResString(IDS_FINDALL_STOPPED);
    else if (m_pSearch)
        text = LoadResString(IDS_FINDALL_DONE);
    if (!text.isEmpty())
        m_pPanel->Status()->setText(text.arg(results).arg(windows));
    const qint64 searched = m_pWorker->SearchedBytes();
    // Progress in thousandths: 1000 once a search has ended, 0 with none, and while running
    // searched over total, so 420 of 840 bytes gives 500, capped at 1000.
    m_pPanel->Progress()->setValue(!m_bSearching ? (m_pSearch ? 1000 : 0)
                                   : m_nTotalBytes > 0 ? int(std::min<qint64>(1000, searched * 1000 / m_nTotalBytes))
                                                       : 0);
}

bool CFindAllController::Activate(const QModelIndex &index)
{
    CFindAllModel::Result result;
    if (!m_pModel->ResultAt(index, result))
        return false;
    const auto it = m_windows.constFind(result.window);
    CFollowerView *view = it != m_windows.cend() ? it->view.data() : nullptr;
    // No view for a window that has been detached.
    if (!view)
        return false;
    if (auto *child = qobject_cast<QMdiSubWindow *>(view->parentWidget()))
        m_pFrame->MdiArea()->setActiveSubWindow(child);
    // The view's held-back text is flushed before the line is selected.
    view->FlushPendingText();
    const bool selected = view->SelectFileLine(result.line, result.start, result.length);
    // The panel keeps the focus, so that F3 goes on from here.
    m_pPanel->Tree()->setCurrentIndex(index);
    // The tree takes the focus only while the dock is visible.
    if (m_pDock->isVisible())
        m_pPanel->Tree()->setFocus(Qt::OtherFocusReason);
    return selected;
}

void CFindAllController::Step(bool forward)
{
    const QModelIndex next = m_pModel->Step(m_pPanel->Tree()->currentIndex(), forward);
    // Nothing happens when the model has no result in that direction.
    if (next.isValid())
        Activate(next);
}
