#include "mainframe/mainframe.h"

#include "findall/findallcontroller.h"
#include "mainframe/commandaction.h"
#include "mainframe/setupcommand.h"
#include "platform/documentarea.h"
#include "platform/fileopener.h"
#include "platform/winapp.h"
#include "res/resource.h"
#include "res/strings.h"
#include "tabbar/windowmenu.h"
#include "tailview/followerview.h"
#include "tray/systemtray.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

#include <utility>

// The main window's commands: an action for each, triggered straight into the
// command's handler (the frame's, the active window's or the application's),
// its state set when the active window, its state or the frame's changes, and
// the menus and keys that offer them.

namespace {

// What the active document window does, with the action that asks for it.
constexpr std::pair<unsigned, void (CFollowerView::*)()> kViewCommands[] = {
    {ID_BOOKMARK_SET, &CFollowerView::OnBookmarkSet},
    {ID_BOOKMARK_PREV, &CFollowerView::OnBookmarkPrev},
    {ID_BOOKMARK_NEXT, &CFollowerView::OnBookmarkNext},
    {ID_BOOKMARK_DELETE, &CFollowerView::OnBookmarkDelete},
    {ID_BOOKMARK_DELETEALL, &CFollowerView::OnBookmarkDeleteAll},
    {ID_CLEAR, &CFollowerView::OnClear},
    {ID_START, &CFollowerView::OnStart},
    {ID_STOP, &CFollowerView::OnStop},
    {ID_FILE_SAVE_AS, &CFollowerView::OnFileSaveAs},
    {ID_VIEW_EARLIER, &CFollowerView::OnViewEarlier},
    {ID_VIEW_EARLIER_ALL, &CFollowerView::OnViewEarlierAll},
};

} // namespace

QAction *CMainFrame::AddCommand(unsigned id, QAction *action)
{
    if (!action)
        action = NewCommandAction(id, this);
    m_actions.insert(id, action);
    return action;
}

void CMainFrame::BuildCommands()
{
    const std::pair<unsigned, void (CMainFrame::*)()> own[] = {
        {ID_APP_EXIT, &CMainFrame::OnAppExit},
        {ID_FILE_CLOSE, &CMainFrame::OnFileClose},
        {ID_SETUP, &CMainFrame::OnSetup},
        {ID_HIGHLIGHT_RULES, &CMainFrame::OnHighlightRules},
        {ID_WINDOW_NEW, &CMainFrame::OnWindowNew},
        {ID_WINDOW_ARRANGE, &CMainFrame::OnWindowArrange},
        {ID_ALWAYS_ON_TOP, &CMainFrame::OnAlwaysOnTop},
        {ID_CLEAR_ALL, &CMainFrame::OnClearAll},
        {ID_FAVORITE_ADD, &CMainFrame::OnFavoriteAdd},
        {ID_FAVORITE_LIST, &CMainFrame::OnFavoriteList},
        {ID_MOVE_TO_TRAY, &CMainFrame::OnMoveToTray},
    };
    for (const auto &[id, handler] : own)
        connect(AddCommand(id), &QAction::triggered, this, handler);
    const std::pair<unsigned, void (QMdiArea::*)()> area[] = {
        {ID_WINDOW_CASCADE, &QMdiArea::cascadeSubWindows},
        {ID_WINDOW_TILE_HORZ, &QMdiArea::tileSubWindows},
        {ID_NEXT_PANE, &QMdiArea::activateNextSubWindow},
        {ID_PREV_PANE, &QMdiArea::activatePreviousSubWindow},
    };
    for (const auto &[id, handler] : area)
        connect(AddCommand(id), &QAction::triggered, MdiArea(), handler);
    connect(AddCommand(ID_FIND_ALL), &QAction::triggered, m_pFindAll, &CFindAllController::ShowPanel);
    m_actions[ID_ALWAYS_ON_TOP]->setCheckable(true);

    for (const auto &[id, handler] : kViewCommands) {
        connect(AddCommand(id), &QAction::triggered, this, [this, handler = handler] {
            if (CFollowerView *view = ActiveFollowerView())
                (view->*handler)();
        });
    }
    // The display copies Ctrl+C itself; the copy command is only taken, so
    // that Ctrl+Insert does nothing else while a document window is active.
    AddCommand(ID_EDIT_COPY);

    // The application's; without them the items are there, greyed.
    for (const auto &[id, action] : {std::pair(ID_FILE_OPEN, m_context.pFileOpen),
                                     std::pair(ID_APP_ABOUT, m_context.pAppAbout),
                                     std::pair(ID_FILE_OPEN_COMMAND, m_context.pOpenCommand)}) {
        QAction *added = AddCommand(id, action);
        if (!action)
            added->setEnabled(false);
    }

    connect(this, &CMDIFrameWnd::activeChildChanged, this, &CMainFrame::OnActiveChildChanged);
}

CFollowerView *CMainFrame::ActiveFollowerView() const
{
    return qobject_cast<CFollowerView *>(GetActiveView());
}

void CMainFrame::OnActiveChildChanged()
{
    // The commands follow the state of the active window's view, and of no
    // other.
    CFollowerView *view = ActiveFollowerView();
    if (view != m_pCommandView) {
        if (m_pCommandView)
            disconnect(m_pCommandView, &CFollowerView::stateChanged, this, &CMainFrame::ShowCommandStates);
        m_pCommandView = view;
        if (view)
            connect(view, &CFollowerView::stateChanged, this, &CMainFrame::ShowCommandStates);
    }
    ShowCommandStates();
}

void CMainFrame::ShowCommandStates()
{
    const bool document = MDIGetActive() != nullptr;
    const CFollowerView *view = ActiveFollowerView();
    // The document's menus and items are there while a document window is.
    m_pViewMenu->menuAction()->setVisible(document);
    m_pBookmarkMenu->menuAction()->setVisible(document);
    m_pWindowMenu->menuAction()->setVisible(document);
    m_actions[ID_FILE_CLOSE]->setVisible(document);
    m_actions[ID_FILE_SAVE_AS]->setVisible(document);

    const bool shows = view && view->HasDisplay();
    const std::pair<unsigned, bool> states[] = {
        {ID_FILE_CLOSE, document},
        {ID_CLEAR_ALL, GetActiveDocument() != nullptr},
        {ID_BOOKMARK_SET, view != nullptr},
        {ID_BOOKMARK_PREV, view != nullptr},
        {ID_BOOKMARK_NEXT, view != nullptr},
        {ID_BOOKMARK_DELETE, view != nullptr},
        {ID_BOOKMARK_DELETEALL, view != nullptr},
        {ID_CLEAR, view != nullptr},
        {ID_EDIT_COPY, view != nullptr},
        {ID_START, shows && !view->IsRunning()},
        {ID_STOP, view && view->IsRunning()},
        {ID_FILE_SAVE_AS, shows && !view->IsSaving()},
        {ID_VIEW_EARLIER, view && view->CanReadEarlier()},
        {ID_VIEW_EARLIER_ALL, view && view->CanReadEarlier()},
        {ID_SETUP, shows},
    };
    for (const auto &[id, enabled] : states)
        m_actions[id]->setEnabled(enabled);
}

void CMainFrame::ShowTrayCommandState()
{
    // Hiding needs a notification area to come back from.
    m_actions[ID_MOVE_TO_TRAY]->setEnabled(!m_bInTray && m_wndTrayIcon && m_wndTrayIcon->IsTrayAvailable());
}

void CMainFrame::BuildMenus()
{
    auto submenu = [this](unsigned titleId, std::initializer_list<unsigned> ids) {
        auto *menu = menuBar()->addMenu(LoadResString(titleId));
        for (unsigned id : ids)
            menu->addAction(m_actions[id]);
        return menu;
    };
    m_pFileMenu = BuildFileMenu();
    submenu(IDS_MENU_EDIT, {ID_FIND_ALL});
    m_pViewMenu = submenu(IDS_MENU_VIEW, {ID_VIEW_EARLIER, ID_VIEW_EARLIER_ALL});
    m_pBookmarkMenu = submenu(IDS_MENU_BOOKMARK, {ID_BOOKMARK_SET, ID_BOOKMARK_PREV, ID_BOOKMARK_NEXT,
                                                  ID_BOOKMARK_DELETE, ID_BOOKMARK_DELETEALL});
    m_pWindowMenu = submenu(IDS_MENU_WINDOW, {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE});
    submenu(IDS_MENU_HELP, {ID_APP_ABOUT});
    // Below the Window menu's commands, the document windows.
    m_pWindowList = new CWindowMenuList(m_pWindowMenu, MdiArea());
}

QMenu *CMainFrame::BuildFileMenu()
{
    QMenu *menu = menuBar()->addMenu(LoadResString(IDS_MENU_FILE));
    for (unsigned id : {ID_FILE_OPEN, ID_FILE_OPEN_COMMAND, ID_FILE_CLOSE, ID_FILE_SAVE_AS, ID_SETUP, ID_HIGHLIGHT_RULES})
        menu->addAction(m_actions[id]);
    menu->addSeparator();
    QAction *placeholder = menu->addAction(LoadResString(IDS_MENU_RECENT_FILES));
    placeholder->setEnabled(false);
    placeholder->setData(ID_FILE_MRU_FILE1);
    menu->addSeparator();
    menu->addAction(m_actions[ID_APP_EXIT]);
    connect(menu, &QMenu::aboutToShow, this, [this, menu, placeholder] { FillRecentFiles(menu, placeholder); });
    return menu;
}

void CMainFrame::FillRecentFiles(QMenu *menu, QAction *placeholder)
{
    // The entries stand between the placeholder and the next separator.
    for (QAction *action : menu->actions())
        if (action->property("recentFile").isValid())
            delete action;
    const QList<CBytePath> entries = m_context.pRecentFiles ? m_context.pRecentFiles->Entries() : QList<CBytePath>();
    placeholder->setVisible(entries.isEmpty());
    QAction *before = nullptr;
    const QList<QAction *> actions = menu->actions();
    const qsizetype at = actions.indexOf(placeholder);
    if (at + 1 < actions.size())
        before = actions[at + 1];
    for (int i = 0; i < entries.size(); ++i) {
        const QString path = entries[i].ToText();
        QString label = QStringLiteral("&%1 %2").arg(i + 1).arg(entries[i].ToDisplay());
        label.replace(QStringLiteral("&"), QStringLiteral("&&")).replace(0, 2, QStringLiteral("&"));
        auto *action = new QAction(label, menu);
        action->setProperty("recentFile", path);
        connect(action, &QAction::triggered, this, [this, path] {
            if (CFileOpener *opener = Opener())
                opener->OpenDocumentFile(path);
        });
        menu->insertAction(before, action);
    }
}

void CMainFrame::BuildAccelerators()
{
    // The frame holds the keys, so they work wherever the focus is in it;
    // the keys of disabled commands reach the focused control.
    const std::pair<unsigned, QList<QKeySequence>> table[] = {
        {ID_EDIT_COPY, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {ID_FILE_OPEN, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {ID_FILE_SAVE_AS, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {ID_FIND_ALL, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)}},
        {ID_NEXT_PANE, {QKeySequence(Qt::Key_F6)}},
        {ID_PREV_PANE, {QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
    };
    for (const auto &[id, keys] : table) {
        QAction *action = m_actions[id];
        action->setShortcuts(keys);
        addAction(action);
    }
}

void CMainFrame::BuildWindowKeys()
{
    // The document windows' own keys, as in every MDI program: close the
    // active one, step to the next or previous one. The frame holds them, so
    // they work whatever the desktop binds for a window of its own, and the
    // menus show them.
    QAction *close = m_actions[ID_FILE_CLOSE];
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    addAction(close);
    const std::tuple<unsigned, QKeySequence, void (QMdiArea::*)()> keys[] = {
        {IDS_MENU_WINDOW_NEXT, QKeySequence(Qt::CTRL | Qt::Key_F6), &QMdiArea::activateNextSubWindow},
        {IDS_MENU_WINDOW_PREV, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), &QMdiArea::activatePreviousSubWindow},
    };
    m_pWindowMenu->addSeparator();
    for (const auto &[textId, key, handler] : keys) {
        auto *action = new QAction(LoadResString(textId), this);
        action->setShortcut(key);
        connect(action, &QAction::triggered, MdiArea(), handler);
        addAction(action);
        m_pWindowMenu->addAction(action);
    }
    m_pWindowMenu->addAction(close);
    // A document window's own menu binds the desktop's close keys, which can
    // be Ctrl+F4 too; two bindings of one key would leave it doing nothing.
    connect(DocumentArea(), &CDocumentArea::documentWindowAdded, this, [](CMDIChildWnd *child) {
        const QKeySequence frameKey(Qt::CTRL | Qt::Key_F4);
        for (QAction *action : child->actions()) {
            QList<QKeySequence> shortcuts = action->shortcuts();
            if (shortcuts.removeAll(frameKey) > 0)
                action->setShortcuts(shortcuts);
        }
    });
}

void CMainFrame::OnFileClose()
{
    if (CMDIChildWnd *child = MDIGetActive())
        child->close();
}

void CMainFrame::OnSetup()
{
    // The settings of the active document window; the dialog is the frame's.
    if (CFollowerView *view = ActiveFollowerView())
        RunSetupCommand(this, *view, Settings());
}

void CMainFrame::OnWindowNew()
{
    CDocument *doc = GetActiveDocument();
    if (doc && doc->GetDocTemplate())
        doc->GetDocTemplate()->CreateNewFrame(doc, this);
}

void CMainFrame::OnWindowArrange()
{
    // Lines the minimised document windows up along the bottom edge.
    int x = 0;
    const int bottom = MdiArea()->viewport()->height();
    for (QMdiSubWindow *window : MdiArea()->subWindowList()) {
        if (!window->isMinimized())
            continue;
        window->move(x, bottom - window->height());
        x += window->width();
    }
}
