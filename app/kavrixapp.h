#pragma once

#include "platform/profile.h"
#include "platform/winapp.h"

#include <QIcon>
#include <QStringList>

#include <array>
#include <memory>

class CMainFrame;

// The application: builds the main window and opens the files it was given.
class CKavrixApp : public CWinApp
{
public:
    // profile: where settings live; null for the user's own profile.
    explicit CKavrixApp(std::unique_ptr<CProfile> profile = nullptr);
    ~CKavrixApp() override;

    // Start-up; false when the program cannot start.
    bool InitInstance(const QStringList &paths);

    CMainFrame *MainFrame() const;

    // [0] icon 128, [1] icon 140: the frames of the tray's new-data animation.
    std::array<QIcon, 2> m_hAnimIcons;

private:
    void OnFileOpen();
    void OnAppAbout();
};
