#include "app/kavrixapp.h"

#include "app/aboutdlg.h"
#include "app/kavrixdoc.h"
#include "app/opendialog.h"
#include "dialogs/dlgcommand.h"
#include "instance/instancelink.h"
#include "mainframe/commandaction.h"
#include "mainframe/mainframe.h"
#include "platform/documentarea.h"
#include "platform/pathname.h"
#include "platform/profile.h"
#include "platform/settings.h"
#include "platform/session.h"
#include "res/resource.h"
#include "res/strings.h"
#include "res/version.h"
#include "sources/sourcetext.h"
#include "sources/spooler.h"
#include "sources/spoolfile.h"
#include "tailview/kavrixview.h"

#include <QAction>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMessageBox>

CKavrixApp::CKavrixApp(std::unique_ptr<CProfile> profile)
{
    if (profile)
        SetProfile(std::move(profile));
    // The application's commands; the main window shows them.
    m_pFileOpenAction.reset(NewCommandAction(ID_FILE_OPEN, nullptr));
    QObject::connect(m_pFileOpenAction.get(), &QAction::triggered, &m_handOverReceiver, [this] { OnFileOpen(); });
    m_pAboutAction.reset(NewCommandAction(ID_APP_ABOUT, nullptr));
    QObject::connect(m_pAboutAction.get(), &QAction::triggered, &m_handOverReceiver, [this] { OnAppAbout(); });
    m_pOpenCommandAction.reset(NewCommandAction(ID_FILE_OPEN_COMMAND, nullptr));
    QObject::connect(m_pOpenCommandAction.get(), &QAction::triggered, &m_handOverReceiver, [this] { OnOpenCommand(); });
}

CKavrixApp::~CKavrixApp()
{
    // Views and documents go before the templates that made them.
    delete m_pMainWnd.data();
    // The processes of the windows just closed get their time to end.
    CSpooler::WaitForAll(CSpooler::kKillAfterMs + 500);
}

CMainFrame *CKavrixApp::MainFrame() const
{
    return static_cast<CMainFrame *>(m_pMainWnd.data());
}

bool CKavrixApp::InitInstance(const QStringList &paths)
{
    if (!GetProfile())
        SetProfile(std::make_unique<CProfile>(QStringLiteral(LUMVUE_ORGANIZATION), LoadResString(IDS_APP_NAME)));

    LoadQtTranslations();
    // Spools a crashed run left behind.
    RemoveStaleSpools(DefaultSpoolFolder());
    m_sources.SetKeepBytes(qint64(GetSettings()->Setup().nSpoolMegabytes) * 1024 * 1024);
    LoadStdProfileSettings(12);
    // A file on another machine shows as much of its end at first as a file here.
    m_sources.SetRemoteTailBytes(GetSettings()->Setup().nBufferSize);

    // Each view takes its settings from the program's and reports to the main window.
    AddDocTemplate(new CMultiDocTemplate(
        IDR_KAVRIXTYPE, [this] { return new CKavrixDoc(&m_sources); }, [] { return new CChildFrame; },
        [this] { return new CKavrixView(GetSettings(), MainFrame()); }));

    CFrameContext context;
    context.pSettings = GetSettings();
    context.pOpener = this;
    context.pRecentFiles = GetRecentFileList();
    context.pFileOpen = m_pFileOpenAction.get();
    context.pAppAbout = m_pAboutAction.get();
    context.pOpenCommand = m_pOpenCommandAction.get();
    auto *frame = new CMainFrame(context);
    m_pMainWnd = frame;
    if (!frame->Create()) {
        delete frame;
        return false;
    }

    {
        // One write of the recent list, one activation of a window.
        const CRecentFileList::WriteHold hold(GetRecentFileList());
        const CDocumentArea::ActivationHold activation(frame->DocumentArea());
        for (const QString &path : paths)
            OpenDocumentFile(path);
        RestoreSession(GetSettings()->SessionToRestore(paths));
    }

    frame->show();
    return true;
}

void CKavrixApp::LoadQtTranslations()
{
    // Where they are not installed, Qt's texts stay English.
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator.get()))
        m_pQtTranslator = std::move(translator);
}

void CKavrixApp::RestoreSession(const CSession &session)
{
    for (const CSession::Window &window : session.windows) {
        // A file that is gone opens a window that waits for it.
        CDocument *doc = OpenDocumentFile(window.path.ToText());
        if (!doc)
            continue;
        auto *view = doc->GetViews().isEmpty() ? nullptr : qobject_cast<CFollowerView *>(doc->GetViews().constFirst());
        if (view && !window.strEncoding.isEmpty()) {
            CSetupSettings settings = view->CurrentSettings();
            settings.encoding = CSetupSettings::EncodingFromName(window.strEncoding);
            view->ApplySettings(settings);
        }
        // To the window just opened, which need not be the active one yet.
        if (view && window.bStopped)
            view->OnStop();
    }
    if (session.nActive >= 0)
        OpenDocumentFile(session.windows[session.nActive].path.ToText());
}

void CKavrixApp::AcceptHandOvers(CInstanceLink &link)
{
    QObject::connect(&link, &CInstanceLink::openRequested, &m_handOverReceiver,
                     [this](const QStringList &paths, const QList<int> &descriptors) {
                         OpenHandedOver(paths, descriptors);
                     });
}

void CKavrixApp::OpenHandedOver(const QStringList &paths, const QList<int> &descriptors)
{
    CMainFrame *frame = MainFrame();
    // Standard input of the second start: read from here on.
    qsizetype nextDescriptor = 0;
    const auto takeInput = [&]() -> QString {
        return nextDescriptor < descriptors.size() ? m_sources.AddInput(descriptors[nextDescriptor++]) : QString();
    };
    if (!frame) {
        for (const QString &path : paths)
            if (path == QLatin1String(InstanceProtocol::kHandedDescriptor))
                takeInput(); // closed with the source maker
        return;
    }
    QStringList refused;
    {
        // The files of one hand-over enter the recent list in one write.
        const CRecentFileList::WriteHold hold(GetRecentFileList());
        for (const QString &path : paths) {
            if (path == QLatin1String(InstanceProtocol::kHandedDescriptor)) {
                if (const QString input = takeInput(); !input.isEmpty())
                    OpenDocumentFile(input);
                continue;
            }
            switch (ProblemWithPath(path)) {
            case PathProblem::None:
                OpenDocumentFile(path);
                break;
            case PathProblem::Empty:
                break;
            case PathProblem::HasNul:
                refused << LoadResString(IDS_PATH_HAS_NUL).arg(PathForMessage(path));
                break;
            case PathProblem::TooLong:
                refused << LoadResString(IDS_PATH_TOO_LONG)
                               .arg(PathForMessage(path))
                               .arg(path.size() > MaxPathBytes() ? path.size() : PathToBytes(path).size())
                               .arg(MaxPathBytes());
                break;
            }
        }
    }
    frame->BringToFront();
    if (!refused.isEmpty()) {
        // Not modal: the hand-over goes on while the message is up.
        auto *box = new QMessageBox(QMessageBox::Warning, LoadResString(IDS_APP_NAME),
                                    LoadResString(IDS_PATHS_REFUSED).arg(refused.join(QLatin1Char('\n'))),
                                    QMessageBox::Ok, frame);
        box->setObjectName(QStringLiteral("pathsRefusedBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

void CKavrixApp::OnFileOpen()
{
    COpenDialog dialog(m_pMainWnd);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!dialog.RemoteText().isEmpty()) {
        OpenDocumentFile(dialog.RemoteText());
        return;
    }
    if (dialog.selectedFiles().isEmpty())
        return;
    // The dialog knows names only as shown; find the file the shown name
    // stands for, and open nothing rather than a look-alike.
    const QString shown = dialog.selectedFiles().constFirst();
    const QStringList paths = PathsShownAs(shown);
    if (paths.size() > 1) {
        QMessageBox::warning(m_pMainWnd, LoadResString(IDS_APP_NAME), LoadResString(IDS_OPEN_AMBIGUOUS).arg(shown));
        return;
    }
    OpenDocumentFile(paths.isEmpty() ? shown : paths.constFirst());
}

void CKavrixApp::OnOpenCommand()
{
    CDlgCommand dialog(m_pMainWnd);
    dialog.setObjectName(QStringLiteral("commandDialog"));
    if (dialog.DoModal() != CModalDialog::IDOK)
        return;
    CSourceSpec what;
    what.kind = CSourceSpec::Kind::Command;
    what.strCommand = dialog.m_strCommand;
    what.bMergeErrors = dialog.m_bMergeErrors;
    what.bRestart = dialog.m_bRestart;
    OpenDocumentFile(SourceText(what));
}

void CKavrixApp::OnAppAbout()
{
    CAboutDlg dialog(m_pMainWnd);
    dialog.exec();
}
