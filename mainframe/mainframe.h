#pragma once

#include "platform/docview.h"
#include "tailview/followerframe.h"

#include <QList>

class QMenu;
class CCommandActions;

// The main window: the document area, menus 128 (no document) and 129 (a
// document window active), and what the tail views ask of the main window.
class CMainFrame : public CMDIFrameWnd, public CFollowerFrame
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

    // CFollowerFrame
    int IsFilterChecked() const override;
    QString GetFilterText() const override;
    int GetFilterCount() const override;
    void SetFileInfoText(const QString &text) override;
    void SignalNewData(int reserved) override;

    QString FileInfoText() const { return m_strFileInfo; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildMenus();
    QMenu *BuildFileMenu(bool documentMenu);
    void FillRecentFiles(QMenu *menu, QAction *placeholder);
    void SwitchMenu();
    void OnWindowNew();

    CCommandActions *m_pCommands = nullptr;
    QList<QMenu *> m_menus128;
    QList<QMenu *> m_menus129;
    unsigned m_nCurrentMenu = 0;
    QString m_strFileInfo;
};
