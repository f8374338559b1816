/*
 * Builds and runs the program's main window. Create runs after construction and builds in order:
 * placement, command actions, menus, keys and toolbars that look actions up in m_actions, then the
 * status bar with lock indicators, the filter bar, the tray icon and the freshness panes and
 * timer. Afterwards the handlers carry user choices to the follower views and to CSettings, saving
 * as they go. One shared CHighlightRules object is handed to every view, and the file-info and
 * freshness panes follow the active child. Closing either only hides the window or saves
 * everything and closes all documents.
 */
#include "mainframe/mainframe.h"

#include "dialogs/highlightedit.h"
#include "favorites/dlgfavorite.h"
#include "favorites/favoritepopuphost.h"
#include "findall/findallcontroller.h"
#include "mainframe/controlstatusbar.h"
#include "mainframe/frameplacement.h"
#include "mainframe/frametoolbars.h"
#include "mainframe/lockkeys.h"
#include "mainframe/setupcommand.h"
#include "platform/documentarea.h"
#include "platform/fileopener.h"
#include "platform/pathname.h"
#include "platform/profile.h"
#include "platform/settings.h"
#include "platform/winapp.h"
#include "res/icons.h"
#include "res/resource.h"
#include "res/strings.h"
#include "tabbar/doctabctrl.h"
#include "tabbar/freshnesswords.h"
#include "tabbar/windowmenu.h"
#include "tailview/filtermode.h"
#include "tailview/highlightrules.h"
#include "tailview/followerview.h"
#include "platform/setupsettings.h"
#include "tray/systemtray.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <tuple>

// The favourites popup host is made with the window, before Create; choosing an entry in it opens
// that favourite through OnFavoriteOpen.
CMainFrame::CMainFrame(const CFrameContext &context) : m_context(context)
{
    setObjectName(QStringLiteral("mainFrame"));
    m_pFavoritePopups = new CFavoritePopupHost(this);
    connect(m_pFavoritePopups, &CFavoritePopupHost::openFavorite, this, &CMainFrame::OnFavoriteOpen);
}

CMainFrame::~CMainFrame()
{
    // Covers a window destroyed without a close event; after closeEvent has already saved, the
    // once-only flags in SaveSession, SavePlacement and the filter step keep anything from being
    // stored twice.
    SaveOnDestroy();
}

CProfile *CMainFrame::GetProfile() const
{
    return m_context.pSettings ? m_context.pSettings->Profile() : nullptr;
}

bool CMainFrame::Create()
{
    // The stored rectangle when one was ever saved, otherwise three quarters of the screen,
    // centred.
    RestorePlacement();
    SetFrameTitle(LoadResString(IDR_MAINFRAME));
    setWindowIcon(LoadResIcon(IDR_MAINFRAME));
    // Index 0 is the normal icon and index 1 the new-data icon; the tray starts on 0 and
    // SignalNewData blinks between the two.
    m_arrAnimIcons = {LoadResIcon(IDR_MAINFRAME), LoadResIcon(IDI_NEWDATA)};
    m_pFindAll = new CFindAllController(this, Settings());
    // Commands come first: the toolbars and the later m_actions[ID_ALWAYS_ON_TOP] look their
    // actions up by command id.
    BuildCommands();
    BuildMenus();
    BuildAccelerators();
    BuildWindowKeys();
    BuildToolBars();
    // The frame works without tabs when the bar cannot be made.
    m_wndMdiClient.AttachToFrame(MdiArea());
    // A status bar whose indicators cannot be set fails Create; the filter bar, tray icon and
    // timers are then never made.
    if (!BuildStatusBar())
        return false;

    // Any non-zero stored value means on top.
    if (const CSettings *settings = Settings())
        m_bAlwaysOnTop = settings->Window().nAlwaysOnTop;
    if (m_bAlwaysOnTop)
        FramePlacement::SetStaysOnTop(this, true);

    // The filter controls live in the status bar, so it must exist first; the null checks below
    // allow for any of the edit, check box or mode combo to be missing.
    FilterBar::Create(*this, *m_wndStatusBar);
    if (const CSettings *settings = Settings()) {
        FilterBar::Show(*this, settings->Filter());
        const QList<CHighlightRule> rules = CHighlightRules::FromStored(settings->HighlightRules());
        if (!rules.isEmpty())
            m_pHighlightRules = std::make_shared<const CHighlightRules>(rules);
    }
    if (m_pFilterEdit) {
        FilterBar::ShowValidity(*this);
        // Validity is shown once for the restored text, then again on every edit.
        connect(m_pFilterEdit, &QLineEdit::textChanged, this, [this] { FilterBar::ShowValidity(*this); });
        m_pFilterEdit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_pFilterEdit, &QWidget::customContextMenuRequested, this, &CMainFrame::OnFilterEditMenu);
    }
    if (m_pFilterCheck)
        connect(m_pFilterCheck, &QCheckBox::clicked, this, &CMainFrame::OnFilterCheck);
    if (m_pModeCombo) {
        // activated fires only on the user's choice, so setting the combo from code does not
        // re-enter SetFilterMode and save; the item data, not the row, is the mode.
        connect(m_pModeCombo, &QComboBox::activated, this,
                [this](int index) { SetFilterMode(m_pModeCombo->itemData(index).toInt()); });
    }
    CreateTrayIcon();

    connect(DocumentArea(), &CDocumentArea::documentWindowActivated, this, &CMainFrame::OnDocumentActivated);
    ShowCommandStates();
    ShowTrayCommandState();
    // The check mark starts as the stored state; OnAlwaysOnTop keeps the two in step afterwards.
    m_actions[ID_ALWAYS_ON_TOP]->setChecked(m_bAlwaysOnTop != 0);
    setAcceptDrops(true);
    if (m_pFilterEdit)
        m_pFilterEdit->installEventFilter(this);
    // After the filter's panes, right of the file information.
    m_wndStatusBar->InsertPane(ID_PANE_FRESHNESS, m_wndStatusBar->CommandToIndex(ID_PANE_FILEINFO) + 1);
    // In a narrow window the prompts give their room first, then the file's
    // panes and the filter text share what is missing; cut texts end in an
    // ellipsis and show whole in their tool tips.
    const int letter = m_wndStatusBar->fontMetrics().averageCharWidth();
    m_wndStatusBar->SetPaneMinWidth(m_wndStatusBar->CommandToIndex(ID_SEPARATOR), 0);
    // Four average letters each, e.g. 28 pixels when a letter averages 7.
    for (const unsigned pane : {ID_PANE_FILEINFO, ID_PANE_FRESHNESS})
        m_wndStatusBar->SetPaneMinWidth(m_wndStatusBar->CommandToIndex(pane), 4 * letter);
    // Recomputed every second because the wording depends on the clock even when no data arrives;
    // a change of active window refreshes both panes at once.
    m_pFreshnessTimer = new QTimer(this);
    m_pFreshnessTimer->start(1000);
    connect(m_pFreshnessTimer, &QTimer::timeout, this, &CMainFrame::UpdateFreshnessPane);
    connect(this, &CMDIFrameWnd::activeChildChanged, this, &CMainFrame::UpdateFreshnessPane);
    connect(this, &CMDIFrameWnd::activeChildChanged, this, &CMainFrame::UpdateFileInfoPane);
    UpdateFreshnessPane();
    // The display fills almost the whole window, so that is where files land.
    // Its display is made after the window is added, by the view's set-up.
    connect(DocumentArea(), &CDocumentArea::documentWindowAdded, this, [this](CMDIChildWnd *child) {
        // Deferred to the event loop, by which time the child's scroll areas exist.
        QMetaObject::invokeMethod(
            child,
            [this, child] {
                // The viewport, not the area, is the widget that receives drags over the text;
                // eventFilter then opens dropped files.
                for (QAbstractScrollArea *area : child->findChildren<QAbstractScrollArea *>())
                    area->viewport()->installEventFilter(this);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void CMainFrame::BuildToolBars()
{
    // Separators split the buttons into opening, bookmarks, start and stop, and clearing.
    m_wndToolBar = AddFrameToolBar(this, m_actions, QStringLiteral("toolBar"), QSize(17, 15),
                                   {{ID_FILE_OPEN, "tb_open"},
                                    kToolBarSeparator,
                                    {ID_BOOKMARK_SET, "tb_bookmark_set"},
                                    {ID_BOOKMARK_PREV, "tb_bookmark_prev"},
                                    {ID_BOOKMARK_NEXT, "tb_bookmark_next"},
                                    {ID_BOOKMARK_DELETE, "tb_bookmark_delete"},
                                    {ID_BOOKMARK_DELETEALL, "tb_bookmark_deleteall"},
                                    kToolBarSeparator,
                                    {ID_START, "tb_start"},
                                    {ID_STOP, "tb_stop"},
                                    kToolBarSeparator,
                                    {ID_CLEAR, "tb_clear"},
                                    {ID_CLEAR_ALL, "tb_clearall"}});
    // Added right after the main bar, so it sits on the same row, to its right.
    m_wndFavoritesBar = AddFrameToolBar(this, m_actions, QStringLiteral("favoritesBar"), QSize(15, 15),
                                        {{ID_FAVORITE_LIST, "tb_favorite_list"},
                                         {ID_FAVORITE_ADD, "tb_favorite_add"},
                                         kToolBarSeparator,
                                         {ID_ALWAYS_ON_TOP, "tb_always_on_top"},
                                         {ID_MOVE_TO_TRAY, "tb_move_to_tray"},
                                         {ID_HIGHLIGHT_RULES, "tb_highlight"}});
}

bool CMainFrame::BuildStatusBar()
{
    m_wndStatusBar = new CControlStatusBar(this);
    setStatusBar(m_wndStatusBar);
    m_wndStatusBar->SetIdleText(LoadResString(IDS_IDLE_MESSAGE));
    // The message pane, file info, then the three lock indicators; the freshness pane is inserted
    // after file info later in Create.
    if (!m_wndStatusBar->SetIndicators(
            {ID_SEPARATOR, ID_PANE_FILEINFO, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}))
        return false;
    // Where X is available, the monitor has read the lock state on construction, so the indicators
    // are right before any key is pressed; without X all three are drawn blank.
    m_pLockKeys = new CLockKeyMonitor(this);
    connect(m_pLockKeys, &CLockKeyMonitor::stateChanged, this, &CMainFrame::ShowLockState);
    ShowLockState(m_pLockKeys->State());
    return true;
}

void CMainFrame::ShowLockState(unsigned state)
{
    // An indicator is drawn blank while its lock is off.
    static constexpr std::pair<unsigned, unsigned> kIndicators[] = {
        {ID_INDICATOR_CAPS, CLockKeyMonitor::CapsLock},
        {ID_INDICATOR_NUM, CLockKeyMonitor::NumLock},
        {ID_INDICATOR_SCRL, CLockKeyMonitor::ScrollLock}};
    for (const auto &[id, lock] : kIndicators) {
        // Looked up by id each time, since inserting the freshness pane shifts indexes.
        const int index = m_wndStatusBar->CommandToIndex(id);
        unsigned style = m_wndStatusBar->GetPaneStyle(index);
        // With state CapsLock | ScrollLock, Caps and Scroll lose SBPS_DISABLED and Num gains it;
        // other style bits are kept.
        style = (state & lock) ? style & ~SBPS_DISABLED : style | SBPS_DISABLED;
        m_wndStatusBar->SetPaneStyle(index, style);
    }
}

void CMainFrame::OnDocumentActivated(CMDIChildWnd *child)
{
    // A window brought forward shows what it held back while covered at
    // once, its last line in view, rather than after its first paint.
    if (auto *view = child ? qobject_cast<CFollowerView *>(child->GetActiveView()) : nullptr) {
        view->FlushPendingText();
        view->MarkSeen();
    }
    // A frame without a tab bar skips this.
    if (CDocTabCtrl *tabs = m_wndMdiClient.TabCtrl())
        tabs->ShowFreshness();
}

void CMainFrame::SetHighlightRules(const QList<CHighlightRule> &rules)
{
    if (CSettings *settings = Settings()) {
        settings->SetHighlightRules(CHighlightRules::ToStored(rules, settings->HighlightRules()));
        // Report::ByCaller leaves the failure to this warning naming the settings file; the new
        // rules still take effect below either way.
        if (!settings->Save(CSettings::Report::ByCaller))
            QMessageBox::warning(this, LoadResString(IDS_APP_NAME),
                                 SaveFailedText(PathForDisplay(settings->FileName()), settings->LastSaveNotWritable()));
    }
    // An empty list gives null rather than an empty object; a fresh const object replaces the old
    // one, and every view gets the same pointer.
    m_pHighlightRules = rules.isEmpty() ? nullptr : std::make_shared<const CHighlightRules>(rules);
    for (CMDIChildWnd *child : ChildFrames()) {
        if (auto *view = qobject_cast<CFollowerView *>(child->GetActiveView()))
            view->SetHighlightRules(m_pHighlightRules);
    }
}

void CMainFrame::OnHighlightRules()
{
    // The dialog edits a copy; nothing changes unless EditHighlightRules returns true.
    QList<CHighlightRule> rules = m_pHighlightRules ? m_pHighlightRules->Rules() : QList<CHighlightRule>();
    if (EditHighlightRules(this, rules))
        SetHighlightRules(rules);
}

void CMainFrame::SetFileInfoText(const QString &text)
{
    if (!m_wndStatusBar)
        return;
    PaneRecord record;
    record.nID = ID_PANE_FILEINFO;
    // 80 pixels at least, as the pane was laid out for, and wide enough for
    // the whole text: ten digits do not fit 80 pixels in the desktop font.
    record.cxText = std::max(80, m_wndStatusBar->fontMetrics().horizontalAdvance(text));
    record.nStyle = SBPS_NORMAL;
    record.strText = text;
    m_wndStatusBar->WritePane(m_wndStatusBar->CommandToIndex(ID_PANE_FILEINFO), record);
}

void CMainFrame::ShowFileInfo(const QObject *view, const QString &text)
{
    // Only the active view's text reaches the pane, so a view in the background cannot overwrite
    // it.
    if (view && view == GetActiveView())
        SetFileInfoText(text);
}

void CMainFrame::UpdateFileInfoPane()
{
    // The active follower view is asked to refresh its own file info; with any other view, or
    // none, the pane shows the resource string for the pane's id.
    if (auto *view = qobject_cast<CFollowerView *>(GetActiveView()))
        view->UpdateFileInfo();
    else
        SetFileInfoText(LoadResString(ID_PANE_FILEINFO));
}

QString CMainFrame::FileInfoText() const
{
    if (!m_wndStatusBar)
        return QString();
    return m_wndStatusBar->GetPaneText(m_wndStatusBar->CommandToIndex(ID_PANE_FILEINFO));
}

QString CMainFrame::FreshnessText() const
{
    if (!m_wndStatusBar)
        return QString();
    return m_wndStatusBar->GetPaneText(m_wndStatusBar->CommandToIndex(ID_PANE_FRESHNESS));
}

void CMainFrame::UpdateFreshnessPane()
{
    // Before BuildStatusBar, or without the freshness pane, the index is negative and nothing
    // happens.
    const int index = m_wndStatusBar ? m_wndStatusBar->CommandToIndex(ID_PANE_FRESHNESS) : -1;
    if (index < 0)
        return;
    const auto *view = qobject_cast<const CFollowerView *>(GetActiveView());
    const QString text = view ? view->Freshness().Describe(QDateTime::currentDateTimeUtc(), FreshnessWords()) : QString();
    PaneRecord record;
    // An unchanged text returns early, so the once-a-second timer rewrites the pane only when the
    // wording moves on.
    if (!m_wndStatusBar->ReadPane(index, record) || record.strText == text)
        return;
    record.nID = ID_PANE_FRESHNESS;
    // An empty text, as when no follower view is active, shrinks the pane to zero width.
    record.cxText = text.isEmpty() ? 0 : m_wndStatusBar->fontMetrics().horizontalAdvance(text);
    record.nStyle = SBPS_NORMAL;
    record.strText = text;
    m_wndStatusBar->WritePane(index, record);
}

void CMainFrame::OnAlwaysOnTop()
{
    // The stored value decides, so a change made behind the program's back
    // wins over what the window shows.
    CSettings *settings = Settings();
    // Stored 0 gives 1 and any non-zero value gives 0; so if the stored value was turned on
    // elsewhere while this window shows it off, the click turns it off.
    m_bAlwaysOnTop = (settings ? settings->ReadAlwaysOnTop() : m_bAlwaysOnTop) == 0 ? 1 : 0;
    FramePlacement::SetStaysOnTop(this, m_bAlwaysOnTop != 0);
    m_actions[ID_ALWAYS_ON_TOP]->setChecked(m_bAlwaysOnTop != 0);
    if (settings) {
        CWindowSettings window = settings->Window();
        window.nAlwaysOnTop = m_bAlwaysOnTop;
        settings->SetWindow(window);
        settings->Save();
    }
}

void CMainFrame::OnClearAll()
{
    // Posted: each view clears when it next handles events, stopped or not.
    for (CMDIChildWnd *child : ChildFrames())
        if (auto *view = qobject_cast<CFollowerView *>(child->GetActiveView()))
            QMetaObject::invokeMethod(view, &CFollowerView::ClearDisplay, Qt::QueuedConnection);
}

void CMainFrame::OnAppExit()
{
    // Makes closeEvent close for real even when the window normally hides on close.
    m_bExiting = true;
    // Saved before the documents close, since CurrentSession reads the open child windows.
    SaveSession();
    CloseDocumentsForGood();
    close();
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Drags without local files fall through to the base filter, so the watched widget handles
        // text drags its own way.
        if (DroppedLocalFiles(drag->mimeData()).isEmpty())
            break;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (DroppedLocalFiles(drop->mimeData()).isEmpty())
            break;
        // Goes through the frame's own drop handling, which opens every file.
        dropEvent(drop);
        return true;
    }
    default:
        break;
    }
    return CMDIFrameWnd::eventFilter(watched, event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (!DroppedLocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    const QStringList files = DroppedLocalFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // Files open one at a time, in the drop list's order.
    if (CFileOpener *opener = Opener())
        for (const QString &file : files)
            opener->OpenDocumentFile(file);
}

void CMainFrame::CloseDocumentsForGood()
{
    // Nothing is ever modified, so closing never asks. The window is hidden
    // and the tabs go first: the document windows then close without the
    // tabs, the MDI area and the screen being brought up to date after each
    // one, which with hundreds of windows took seconds.
    hide();
    m_wndMdiClient.DetachFromFrame();
    CloseAllDocuments();
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // With hide-on-close set, closing only hides the window; it closes for real once OnAppExit has
    // set m_bExiting.
    if (m_bHideOnClose && !m_bExiting) {
        event->ignore();
        hide();
        return;
    }
    // Saving comes before the documents close, because the session is read from the open child
    // windows.
    SaveOnDestroy();
    CloseDocumentsForGood();
    event->accept();
    // Sent last, after the settings are written and every document is closed.
    emit frameClosed();
}

