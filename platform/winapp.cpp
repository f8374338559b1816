#include "platform/winapp.h"

#include "platform/docview.h"
#include "platform/pathname.h"
#include "platform/profile.h"
#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

namespace {
const QString kRecentSection = QStringLiteral("Recent File List");
} // namespace

CRecentFileList::CRecentFileList(CProfile *profile, int maxEntries)
    : m_pProfile(profile), m_nMaxEntries(maxEntries)
{
}

void CRecentFileList::ReadList()
{
    m_entries.clear();
    if (!m_pProfile)
        return;
    for (int i = 1; i <= m_nMaxEntries; ++i) {
        const CBytePath path = m_pProfile->GetProfilePath(kRecentSection, QStringLiteral("File%1").arg(i));
        // Only what Add would have taken.
        if (path.Problem() == PathProblem::None && path.IsAbsolute() && !m_entries.contains(path))
            m_entries.append(path);
    }
}

void CRecentFileList::WriteList() const
{
    if (!m_pProfile)
        return;
    CProfile::Batch batch(m_pProfile);
    for (int i = 1; i <= m_nMaxEntries; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        const CBytePath value = i <= m_entries.size() ? m_entries[i - 1] : CBytePath();
        // Leave absent entries absent: fewer writes, and a first start stays clean.
        if (value != m_pProfile->GetProfilePath(kRecentSection, key))
            m_pProfile->WriteProfilePath(kRecentSection, key, value);
    }
}

void CRecentFileList::Add(const CBytePath &path)
{
    if (path.Problem() != PathProblem::None)
        return;
    m_entries.removeAll(path);
    m_entries.prepend(path);
    while (m_entries.size() > m_nMaxEntries)
        m_entries.removeLast();
    Changed();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries.removeAt(index);
    Changed();
}

void CRecentFileList::Changed()
{
    if (m_nHolds > 0)
        m_bUnwritten = true;
    else
        WriteList();
}

CRecentFileList::WriteHold::WriteHold(CRecentFileList *list) : m_pList(list)
{
    if (m_pList)
        ++m_pList->m_nHolds;
}

CRecentFileList::WriteHold::~WriteHold()
{
    if (!m_pList || --m_pList->m_nHolds > 0 || !m_pList->m_bUnwritten)
        return;
    m_pList->m_bUnwritten = false;
    m_pList->WriteList();
}

QString NormalizeDocumentPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    // Made absolute by hand: the working folder's name may hold bytes that
    // QDir::currentPath() would not keep.
    const QString absolute =
        path.startsWith(QLatin1Char('/')) ? path : CurrentDirPath() + QLatin1Char('/') + path;
    return QDir::cleanPath(absolute);
}

CWinApp::CWinApp() = default;

CWinApp::~CWinApp() = default;

void CWinApp::SetProfile(std::unique_ptr<CProfile> profile)
{
    m_pSettings.reset();
    m_pProfile = std::move(profile);
    if (m_pProfile)
        m_pSettings = std::make_unique<CSettings>(m_pProfile.get());
}

void CWinApp::LoadStdProfileSettings(int maxMru)
{
    m_pRecentFileList = std::make_unique<CRecentFileList>(m_pProfile.get(), maxMru);
    m_pRecentFileList->ReadList();
    for (const auto &docTemplate : m_templates)
        docTemplate->SetRecentFileList(m_pRecentFileList.get());
}

void CWinApp::AddToRecentFileList(const CBytePath &path)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

void CWinApp::AddDocTemplate(CMultiDocTemplate *docTemplate)
{
    docTemplate->SetRecentFileList(m_pRecentFileList.get());
    m_templates.emplace_back(docTemplate);
}

CDocument *CWinApp::OpenDocumentFile(const QString &path)
{
    if (!m_pMainWnd || m_templates.empty() || ProblemWithPath(path) != PathProblem::None)
        return nullptr;
    const QString clean = NormalizeDocumentPath(path);
    if (ProblemWithPath(clean) != PathProblem::None)
        return nullptr;
    for (const auto &docTemplate : m_templates) {
        if (CDocument *doc = docTemplate->FindDocument(clean)) {
            // Already open: bring its first window forward instead.
            for (CMDIChildWnd *child : m_pMainWnd->ChildFrames()) {
                if (child->GetActiveDocument() == doc) {
                    m_pMainWnd->MdiArea()->setActiveSubWindow(child);
                    child->ActivateFrame(-1);
                    break;
                }
            }
            return doc;
        }
    }
    return m_templates.front()->OpenDocumentFile(clean, m_pMainWnd);
}

void CWinApp::CloseAllDocuments()
{
    if (m_pMainWnd)
        m_pMainWnd->CloseAllDocuments();
}
