#pragma once

#include "mainframe/filterbar.h"
#include "platform/docview.h"
#include "tailview/followerframe.h"

#include <QList>

class QMenu;
class QToolBar;
class CCommandActions;
class CControlStatusBar;
class CLockKeyMonitor;
class CProfile;

// The main window: the document area, two toolbars, menus 128 (no document)
// and 129 (a document window active), the status bar, the stored placement
// and always-on-top state, and what the tail views ask of the main window.
class CMainFrame : public CMDIFrameWnd, public CFollowerFrame, protected FilterControls
{
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds the window; false when it cannot be built.
    bool Create();

    CCommandActions *Commands() const { return m_pCommands; }
    // The menu bar now shown: 128 or 129.
    unsigned CurrentMenuId() const { return m_nCurrentMenu; }
    const QList<QMenu *> &Menus(unsigned menuId) const { return menuId == 129 ? m_menus129 : m_menus128; }
    CControlStatusBar *StatusBar() const { return m_wndStatusBar; }
    QToolBar *ToolBar() const { return m_wndToolBar; }
    QToolBar *FavoritesBar() const { return m_wndFavoritesBar; }
    bool IsAlwaysOnTop() const { return m_bAlwaysOnTop != 0; }
    const FilterControls &FilterBarControls() const { return *this; }

    // CFollowerFrame
    int IsFilterChecked() const override;
    QString GetFilterText() const override;
    int GetFilterCount() const override;
    // Shows text in the file-information pane, 80 pixels wide.
    void SetFileInfoText(const QString &text) override;
    void SignalNewData(int reserved) override;

    QString FileInfoText() const;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void RestorePlacement();
    void SavePlacement();
    // What is kept when the window goes: the placement, then the filter text
    // and count. Once.
    void SaveOnDestroy();
    void OnFilterCheck();
    void BuildMenus();
    void BuildAccelerators();
    QMenu *BuildFileMenu(bool documentMenu);
    void FillRecentFiles(QMenu *menu, QAction *placeholder);
    void BuildToolBars();
    bool BuildStatusBar();
    void ShowLockState(unsigned state);
    void SwitchMenu();
    void OnWindowNew();
    void OnAlwaysOnTop();
    void OnClearAll();
    static CProfile *Profile();

    CCommandActions *m_pCommands = nullptr;
    CControlStatusBar *m_wndStatusBar = nullptr;
    QToolBar *m_wndToolBar = nullptr;
    QToolBar *m_wndFavoritesBar = nullptr;
    CLockKeyMonitor *m_pLockKeys = nullptr;
    int m_bAlwaysOnTop = 0;
    bool m_bPlacementSaved = false;
    bool m_bFilterSaved = false;
    QList<QMenu *> m_menus128;
    QList<QMenu *> m_menus129;
    unsigned m_nCurrentMenu = 0;
};
