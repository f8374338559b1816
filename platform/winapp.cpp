/*
 * Keeps the recent-file list in memory and hands it to the settings on each change, or once when
 * the last WriteHold goes. CWinApp owns the profile, the settings built on it, that list and the
 * templates. SetProfile rebuilds the settings and any list already read, and
 * LoadStdProfileSettings hands the new list to every template. OpenDocumentFile checks and
 * normalizes a path, activates a document that some template already has, and otherwise opens it
 * with the first template.
 */
#include "platform/winapp.h"

#include "platform/docview.h"
#include "platform/followedsource.h"
#include "platform/pathname.h"
#include "platform/profile.h"
#include "platform/settings.h"
#include "platform/sshlocation.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

#include <algorithm>

CRecentFileList::CRecentFileList(CSettings *settings, int maxEntries)
    : m_pSettings(settings), m_nMaxEntries(std::clamp(maxEntries, 0, CSettings::kMaxRecentFiles))
{
    ReadList();
}

void CRecentFileList::ReadList()
{
    m_entries.clear();
    if (!m_pSettings)
        return;
    for (const CBytePath &path : m_pSettings->RecentFiles()) {
        // Only what Add would have taken.
        if (path.Problem() == PathProblem::None && IsStoredText(path.ToText()) && !m_entries.contains(path))
            m_entries.append(path);
        if (m_entries.size() == m_nMaxEntries)
            break;
    }
}

void CRecentFileList::WriteList() const
{
    if (!m_pSettings)
        return;
    m_pSettings->SetRecentFiles(m_entries);
    m_pSettings->Save();
}

void CRecentFileList::Add(const CBytePath &path)
{
    if (path.Problem() != PathProblem::None)
        return;
    // The path moves rather than being added again: with [a, b, c] and a maximum of 3, Add(b)
    // gives [b, a, c], and Add(d) gives [d, b, a] after the trim.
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
    // Only the last hold to go writes, and only when a change came meanwhile: with two holds and
    // one Add, the first destructor leaves the count at 1 and writes nothing.
    if (!m_pList || --m_pList->m_nHolds > 0 || !m_pList->m_bUnwritten)
        return;
    m_pList->m_bUnwritten = false;
    m_pList->WriteList();
}

QString NormalizeDocumentPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    // A file on another machine: its path is the remote shell's to read.
    if (CSshLocation::IsSshText(path)) {
        const CSshLocation location = CSshLocation::Parse(path);
        return location.IsValid() ? location.ToText() : path;
    }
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
    // The old settings go before the profile they read from.
    m_pSettings.reset();
    m_pProfile = std::move(profile);
    if (m_pProfile)
        m_pSettings = std::make_unique<CSettings>(m_pProfile.get());
    // A list read already goes on with the new settings.
    if (m_pRecentFileList)
        LoadStdProfileSettings(m_pRecentFileList->MaxEntries());
}

void CWinApp::LoadStdProfileSettings(int maxMru)
{
    m_pRecentFileList = std::make_unique<CRecentFileList>(m_pSettings.get(), maxMru);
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
    // Before LoadStdProfileSettings this hands the template a null list.
    docTemplate->SetRecentFileList(m_pRecentFileList.get());
    m_templates.emplace_back(docTemplate);
}

CDocument *CWinApp::OpenDocumentFile(const QString &path)
{
    if (!m_pMainWnd || m_templates.empty() || ProblemWithPath(path) != PathProblem::None)
        return nullptr;
    // A source's text is no path to make absolute.
    const QString clean = IsSourceText(path) ? path : NormalizeDocumentPath(path);
    // Normalizing can change the path, so it is checked again.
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
    // A path that no template has open is always opened by the first template.
    return m_templates.front()->OpenDocumentFile(clean, m_pMainWnd);
}

void CWinApp::CloseAllDocuments()
{
    if (m_pMainWnd)
        m_pMainWnd->CloseAllDocuments();
}
