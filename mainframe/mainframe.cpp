#include "mainframe/mainframe.h"

#include "mainframe/commandactions.h"
#include "platform/winapp.h"
#include "res/icons.h"
#include "res/resource.h"
#include "res/strings.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>

CMainFrame::CMainFrame()
{
    setObjectName(QStringLiteral("mainFrame"));
    m_pCommands = new CCommandActions(this);

    OnCommand(ID_APP_EXIT, [this] {
        if (CWinApp *app = CWinApp::Get())
            app->CloseAllDocuments();
        close();
    });
    OnCommand(ID_FILE_CLOSE, [this] {
        if (CMDIChildWnd *child = MDIGetActive())
            child->close();
    });
    OnCommand(ID_WINDOW_NEW, [this] { OnWindowNew(); });
    OnCommand(ID_WINDOW_CASCADE, [this] { MdiArea()->cascadeSubWindows(); });
    OnCommand(ID_WINDOW_TILE_HORZ, [this] { MdiArea()->tileSubWindows(); });
    OnCommand(ID_WINDOW_ARRANGE, [this] {
        // Lines the minimised document windows up along the bottom edge.
        int x = 0;
        const int bottom = MdiArea()->viewport()->height();
        for (QMdiSubWindow *window : MdiArea()->subWindowList()) {
            if (!window->isMinimized())
                continue;
            window->move(x, bottom - window->height());
            x += window->width();
        }
    });
    OnCommand(ID_NEXT_PANE, [this] { MdiArea()->activateNextSubWindow(); });
    OnCommand(ID_PREV_PANE, [this] { MdiArea()->activatePreviousSubWindow(); });
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::Create()
{
    SetFrameTitle(LoadResString(IDR_MAINFRAME));
    setWindowIcon(LoadResIcon(IDR_MAINFRAME));
    BuildMenus();
    statusBar()->showMessage(LoadResString(IDS_IDLE_MESSAGE));
    connect(this, &CMDIFrameWnd::activeChildChanged, this, &CMainFrame::SwitchMenu);
    SwitchMenu();
    setAcceptDrops(true);
    return true;
}

void CMainFrame::BuildMenus()
{
    CCommandActions &cmd = *m_pCommands;
    cmd.Action(ID_FILE_OPEN, QStringLiteral("열기...\tCtrl+O(&O)"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    cmd.Action(ID_FILE_CLOSE, QStringLiteral("닫기(&C)"));
    cmd.Action(ID_SETUP, QStringLiteral("환경설정"));
    cmd.Action(ID_APP_EXIT, QStringLiteral("끝내기(&X)"));
    cmd.Action(ID_APP_ABOUT, QStringLiteral("Lumvue 정보(&A)..."));
    cmd.Action(ID_BOOKMARK_SET, QStringLiteral("북마크 설정"));
    cmd.Action(ID_BOOKMARK_PREV, QStringLiteral("이전 북마크"));
    cmd.Action(ID_BOOKMARK_NEXT, QStringLiteral("다음 북마크"));
    cmd.Action(ID_BOOKMARK_DELETE, QStringLiteral("북마크 삭제"));
    cmd.Action(ID_BOOKMARK_DELETEALL, QStringLiteral("모든 북마크 삭제"));
    cmd.Action(ID_WINDOW_NEW, QStringLiteral("새 창(&N)"));
    cmd.Action(ID_WINDOW_CASCADE, QStringLiteral("계단식 배열(&C)"));
    cmd.Action(ID_WINDOW_TILE_HORZ, QStringLiteral("바둑판식 배열(&T)"));
    cmd.Action(ID_WINDOW_ARRANGE, QStringLiteral("아이콘 정렬(&A)"));
    cmd.Action(ID_NEXT_PANE)->setShortcut(QKeySequence(Qt::Key_F6));
    cmd.Action(ID_PREV_PANE)->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    addAction(cmd.Action(ID_NEXT_PANE));
    addAction(cmd.Action(ID_PREV_PANE));

    // Menus belong to the frame; the menu bar only shows one set at a time.
    auto submenu = [this](const QString &title, std::initializer_list<unsigned> ids) {
        auto *menu = new QMenu(title, this);
        for (unsigned id : ids)
            menu->addAction(m_pCommands->Action(id));
        return menu;
    };
    m_menus128 = {BuildFileMenu(false), submenu(QStringLiteral("도움말(&H)"), {ID_APP_ABOUT})};
    m_menus129 = {BuildFileMenu(true),
                  submenu(QStringLiteral("북마크"), {ID_BOOKMARK_SET, ID_BOOKMARK_PREV, ID_BOOKMARK_NEXT,
                                                   ID_BOOKMARK_DELETE, ID_BOOKMARK_DELETEALL}),
                  submenu(QStringLiteral("창(&W)"),
                          {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE}),
                  submenu(QStringLiteral("도움말(&H)"), {ID_APP_ABOUT})};
    for (QMenu *menu : m_menus128 + m_menus129)
        connect(menu, &QMenu::aboutToShow, m_pCommands, &CCommandActions::UpdateAll);
}

QMenu *CMainFrame::BuildFileMenu(bool documentMenu)
{
    CCommandActions &cmd = *m_pCommands;
    auto *menu = new QMenu(QStringLiteral("파일(&F)"), this);
    menu->addAction(cmd.Action(ID_FILE_OPEN));
    if (documentMenu)
        menu->addAction(cmd.Action(ID_FILE_CLOSE));
    menu->addAction(cmd.Action(ID_SETUP));
    menu->addSeparator();
    QAction *placeholder = menu->addAction(QStringLiteral("최근에 사용한 파일"));
    placeholder->setEnabled(false);
    placeholder->setData(ID_FILE_MRU_FILE1);
    menu->addSeparator();
    menu->addAction(cmd.Action(ID_APP_EXIT));
    connect(menu, &QMenu::aboutToShow, this, [this, menu, placeholder] { FillRecentFiles(menu, placeholder); });
    return menu;
}

void CMainFrame::FillRecentFiles(QMenu *menu, QAction *placeholder)
{
    // The entries stand between the placeholder and the next separator.
    for (QAction *action : menu->actions())
        if (action->property("recentFile").isValid())
            delete action;
    CWinApp *app = CWinApp::Get();
    const QStringList entries = app && app->GetRecentFileList() ? app->GetRecentFileList()->Entries() : QStringList();
    placeholder->setVisible(entries.isEmpty());
    QAction *before = nullptr;
    const QList<QAction *> actions = menu->actions();
    const qsizetype at = actions.indexOf(placeholder);
    if (at + 1 < actions.size())
        before = actions[at + 1];
    for (int i = 0; i < entries.size(); ++i) {
        const QString path = entries[i];
        QString label = QStringLiteral("&%1 %2").arg(i + 1).arg(path);
        label.replace(QStringLiteral("&"), QStringLiteral("&&")).replace(0, 2, QStringLiteral("&"));
        auto *action = new QAction(label, menu);
        action->setProperty("recentFile", path);
        connect(action, &QAction::triggered, this, [path] {
            if (CWinApp *a = CWinApp::Get())
                a->OpenDocumentFile(path);
        });
        menu->insertAction(before, action);
    }
}

void CMainFrame::SwitchMenu()
{
    const unsigned wanted = MDIGetActive() ? IDR_KAVRIXTYPE : IDR_MAINFRAME;
    if (wanted == m_nCurrentMenu)
        return;
    m_nCurrentMenu = wanted;
    QMenuBar *bar = menuBar();
    bar->clear();
    for (QMenu *menu : wanted == IDR_KAVRIXTYPE ? m_menus129 : m_menus128)
        bar->addMenu(menu);
}

void CMainFrame::OnWindowNew()
{
    CDocument *doc = GetActiveDocument();
    if (doc && doc->GetDocTemplate())
        doc->GetDocTemplate()->CreateNewFrame(doc, this);
}

int CMainFrame::IsFilterChecked() const
{
    return 0;
}

QString CMainFrame::GetFilterText() const
{
    return QString();
}

int CMainFrame::GetFilterCount() const
{
    return 0;
}

void CMainFrame::SetFileInfoText(const QString &text)
{
    m_strFileInfo = text;
}

void CMainFrame::SignalNewData(int)
{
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
    if (CWinApp *app = CWinApp::Get())
        for (const QString &file : files)
            app->OpenDocumentFile(file);
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // Nothing is ever modified, so closing never asks.
    if (CWinApp *app = CWinApp::Get())
        app->CloseAllDocuments();
    event->accept();
}
