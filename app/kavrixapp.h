#pragma once

#include "platform/profile.h"
#include "platform/winapp.h"

#include <QStringList>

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

private:
    void OnFileOpen();
    void OnAppAbout();
};
