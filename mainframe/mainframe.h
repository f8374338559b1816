#pragma once

#include "dialogs/finddialogprompt.h"
#include "platform/favoritesettings.h"
#include "mainframe/filterbar.h"
#include "platform/docview.h"
#include "platform/session.h"
#include "tabbar/mdiclientwnd.h"
#include "tailview/followerframe.h"
#include "tailview/highlightrules.h"
#include "tailview/pollscheduler.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <array>

class QAction;
class QMenu;
class QToolBar;
class CFollowerView;
class CControlStatusBar;
class CDlgFavoriteList;
class CFindAllController;
class CFavoritePopupHost;
class CFileOpener;
class CLockKeyMonitor;
class CProfile;
class CSettings;
class CRecentFileList;
class CWindowMenuList;
class CSystemTray;

// What the main window is handed: none of it is owned, all may be null (a
// frame without settings keeps nothing, one without an opener opens nothing).
struct CFrameContext
{
    CSettings *pSettings = nullptr;                 // the program's settings and the profile they are kept in
    CFileOpener *pOpener = nullptr;                 // opens documents: drops, recent files, favourites
    const CRecentFileList *pRecentFiles = nullptr;  // the File menu's recent files
    // The application's commands, which the menus and the toolbar offer
    // (greyed items stand in without them).
    QAction *pFileOpen = nullptr;
    QAction *pAppAbout = nullptr;
    QAction *pOpenCommand = nullptr;
};

// The main window: the document area, two toolbars, the menus (those of a
// document window shown while one is active), the status bar, the stored
// placement and always-on-top state, and what the tail views ask of the main
// window.
class CMainFrame : public CMDIFrameWnd, public CFollowerFrame, protected FilterControls
{
    Q_OBJECT
public:
    explicit CMainFrame(const CFrameContext &context = {});
    ~CMainFrame() override;

    // Builds the window; false when it cannot be built.
    bool Create();

    CSettings *GetSettings() const { return m_context.pSettings; }
    CProfile *GetProfile() const;
    CFileOpener *Opener() const { return m_context.pOpener; }
    // The frames of the tray's new-data animation: [0] icon 128, [1] icon 140.
    const std::array<QIcon, 2> &AnimationIcons() const { return m_arrAnimIcons; }
    // While set, closing the window only hides it; the exit command still
    // ends the program.
    void SetHideOnClose(bool hide) { m_bHideOnClose = hide; }
    bool HidesOnClose() const { return m_bHideOnClose; }

    // The action of a command (null for an id that is no command of the
    // frame); menus, toolbars and keys share it.
    QAction *CommandAction(unsigned id) const { return m_actions.value(id); }
    QMenu *FileMenu() const { return m_pFileMenu; }
    QMenu *WindowMenu() const { return m_pWindowMenu; }
    CControlStatusBar *StatusBar() const { return m_wndStatusBar; }
    QToolBar *ToolBar() const { return m_wndToolBar; }
    QToolBar *FavoritesBar() const { return m_wndFavoritesBar; }
    bool IsAlwaysOnTop() const { return m_bAlwaysOnTop != 0; }
    // Shows the window, from the tray, hidden or minimised, raised and
    // active, as when another start of the program hands it files.
    void BringToFront();
    // The notification-area icon; null before Create.
    CSystemTray *TrayIcon() const { return m_wndTrayIcon; }
    // The window is hidden in the tray.
    bool IsInTray() const { return m_bInTray != 0; }
    const FilterControls &FilterBarControls() const { return *this; }
    // The tab bar's tracker; detached when the bar could not be made.
    CMdiClientWnd &MdiClient() { return m_wndMdiClient; }
    // The list of document windows in the Window menu.
    CWindowMenuList *WindowList() const { return m_pWindowList; }
    // Find in all windows: its panel and search; null before Create.
    CFindAllController *FindAll() const { return m_pFindAll; }

    // CFollowerFrame
    int IsFilterChecked() const override;
    QString GetFilterText() const override;
    int GetFilterCount() const override;
    int GetFilterMode() const override;
    // Switches the filter mode (a FilterMode), stores it and reloads the
    // active view as the filter check box does.
    void SetFilterMode(int mode);
    // Shows text in the file-information pane, 80 pixels wide.
    void SetFileInfoText(const QString &text) override;
    // Shown only when view is the active window's: the pane names the file
    // the user looks at, not the one polled last.
    void ShowFileInfo(const QObject *view, const QString &text) override;
    std::shared_ptr<const CHighlightRules> GetHighlightRules() const override { return m_pHighlightRules; }
    // The views' find dialog and search notices.
    CFindPrompt *FindPrompt() override { return &m_findPrompt; }
    // Runs the polls of every document window's view.
    CPollScheduler *PollScheduler() override { return &m_polls; }
    // Stores rules in the profile and colours every open display by them at once.
    void SetHighlightRules(const QList<CHighlightRule> &rules);
    // Blinks the tray icon; with "BLINKONFILTER" set and the filter on, only
    // when lines got through it.
    void SignalNewData(int shown) override;

    QString FileInfoText() const;
    // Brings the file-information pane in line with the active window; with
    // none, the pane's own name.
    void UpdateFileInfoPane();
    // The active window's freshness in words, as the status bar shows it.
    QString FreshnessText() const;
    // Brings the status bar's freshness pane in line with the active window.
    void UpdateFreshnessPane();

    // The document windows as the session to keep: in tab order, each
    // stopped or following, the active one.
    CSession CurrentSession() const;

    // Rebuilds the favourites cache from the profile; a profile that cannot
    // be read leaves it as it was.
    void LoadFavorites();
    const FavoriteMap &FavoriteCache() const { return m_mapFavorites; }
    // The favourites popup while it is shown, else null.
    CDlgFavoriteList *FavoritePopup() const;

signals:
    // The window was closed for good: placement and filter kept, documents
    // closed. The program ends here.
    void frameClosed();

protected:
    // Files dropped on a document's display or on the filter text box open
    // like files dropped on the frame, instead of going in as text.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void RestorePlacement();
    void SavePlacement();
    // Hides the window and closes every document window, when the program ends.
    void CloseDocumentsForGood();
    // What is kept when the window goes: the placement, then the filter text
    // and count. Once.
    void SaveOnDestroy();
    // Keeps the open windows for the next start while restoring is on; once,
    // before the windows close.
    void SaveSession();
    void OnFilterCheck();
    void OnFilterEditMenu(const QPoint &pos);
    // The highlight rules dialog; on OK the rules are stored and applied.
    void OnHighlightRules();
    // The commands' actions, connected to their handlers; action is the
    // application's, or null for a new one of the frame's.
    QAction *AddCommand(unsigned id, QAction *action = nullptr);
    void BuildCommands();
    void BuildMenus();
    void BuildAccelerators();
    QMenu *BuildFileMenu();
    void FillRecentFiles(QMenu *menu, QAction *placeholder);
    // The view of the active document window, if any.
    CFollowerView *ActiveFollowerView() const;
    void OnActiveChildChanged();
    // Enables the commands by the active window and its view's state, and
    // shows the document's menus and items while a document window is active.
    void ShowCommandStates();
    void ShowTrayCommandState();
    void BuildToolBars();
    bool BuildStatusBar();
    void ShowLockState(unsigned state);
    void OnFileClose();
    void OnSetup();
    void OnWindowNew();
    void OnWindowArrange();
    void BuildWindowKeys();
    void OnDocumentActivated(CMDIChildWnd *child);
    void OnAlwaysOnTop();
    void OnClearAll();
    void OnAppExit();
    void OnFavoriteAdd();
    void OnFavoriteList();
    void OnFavoriteOpen(const QString &name);
    void CreateTrayIcon();
    void OnMoveToTray();
    void OnTrayNotify(QSystemTrayIcon::ActivationReason reason);
    void OnTrayAvailability(bool available);
    CSettings *Settings() const { return m_context.pSettings; }
    CProfile *Profile() const { return GetProfile(); }

    CFrameContext m_context;
    std::array<QIcon, 2> m_arrAnimIcons;
    bool m_bHideOnClose = false;
    bool m_bExiting = false;
    QHash<unsigned, QAction *> m_actions; // the frame's commands, by id
    QPointer<CFollowerView> m_pCommandView; // whose state the commands show
    CControlStatusBar *m_wndStatusBar = nullptr;
    QToolBar *m_wndToolBar = nullptr;
    QToolBar *m_wndFavoritesBar = nullptr;
    CLockKeyMonitor *m_pLockKeys = nullptr;
    CSystemTray *m_wndTrayIcon = nullptr;
    int m_bInTray = 0;
    int m_bAlwaysOnTop = 0;
    bool m_bPlacementSaved = false;
    bool m_bFilterSaved = false;
    bool m_bSessionSaved = false;
    QTimer *m_pFreshnessTimer = nullptr;
    QMenu *m_pFileMenu = nullptr;
    QMenu *m_pViewMenu = nullptr;     // a document window's
    QMenu *m_pBookmarkMenu = nullptr; // a document window's
    QMenu *m_pWindowMenu = nullptr;   // a document window's
    CWindowMenuList *m_pWindowList = nullptr;
    FavoriteMap m_mapFavorites;
    std::shared_ptr<const CHighlightRules> m_pHighlightRules;
    CFindDialogPrompt m_findPrompt;
    CPollScheduler m_polls;
    CFavoritePopupHost *m_pFavoritePopups = nullptr;
    CFindAllController *m_pFindAll = nullptr;
    // Goes before the document area: it stops watching while the windows still exist.
    CMdiClientWnd m_wndMdiClient;
};
