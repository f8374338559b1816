#pragma once

#include "app/sourcemaker.h"
#include "platform/profile.h"
#include "platform/winapp.h"

#include <QObject>
#include <QStringList>

#include <memory>

class CInstanceLink;
class QAction;
class QTranslator;
class CMainFrame;
struct CSession;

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
    // Makes the sources of windows that follow a command or standard input.
    CSourceMaker &Sources() { return m_sources; }

    // Files handed over by a second start open here, and the main window
    // comes to the front (also when nothing was handed over). May come
    // before InitInstance: what arrives is taken in this thread's event loop.
    void AcceptHandOvers(CInstanceLink &link);
    // descriptors: one for each standard input entry of paths (see
    // InstanceProtocol::kHandedDescriptor), taken over.
    void OpenHandedOver(const QStringList &paths, const QList<int> &descriptors = {});

private:
    // Opens the windows of the session, stops those that were stopped and
    // activates the one that was active.
    void RestoreSession(const CSession &session);
    void OnFileOpen();
    // Asks for a command line and opens a window on its output.
    void OnOpenCommand();
    void OnAppAbout();
    // Qt's own texts (context menus, dialog buttons, reasons an expression
    // does not compile) in Korean, like the rest of the program.
    void LoadQtTranslations();

    CSourceMaker m_sources; // before the main window goes, its descriptors stay open
    std::unique_ptr<QTranslator> m_pQtTranslator;
    QObject m_handOverReceiver; // in this thread, for as long as the application
    std::unique_ptr<QAction> m_pFileOpenAction; // File > Open and its button
    std::unique_ptr<QAction> m_pAboutAction;    // Help > About
    std::unique_ptr<QAction> m_pOpenCommandAction; // File > a command's output
};
