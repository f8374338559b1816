#pragma once

#include "platform/bytepath.h"
#include "platform/fileopener.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CProfile;
class CSettings;
class CDocument;
class CMDIFrameWnd;
class CMultiDocTemplate;

// The recent-file list, kept in the settings' "Recent File List".
class CRecentFileList
{
public:
    // Reads the list from settings (which may be null: an empty list that
    // keeps nothing); at most maxEntries, and never more than the settings
    // keep (CSettings::kMaxRecentFiles).
    CRecentFileList(CSettings *settings, int maxEntries);

    // Takes the list from the settings again.
    void ReadList();
    // Hands the list to the settings and saves them.
    void WriteList() const;
    // Puts path first, dropping an older entry of the same path and the oldest
    // beyond the maximum; stored at once, or when the last WriteHold goes. A
    // path no file can have (see ProblemWithPath) is not taken, nor read back
    // from the settings.
    void Add(const CBytePath &path);
    void Remove(int index);
    const QList<CBytePath> &Entries() const { return m_entries; }
    int MaxEntries() const { return m_nMaxEntries; }

    // While one lives, changes to the list are stored once, when the last
    // goes: opening thousands of files at once would otherwise rewrite (and
    // flush to disk) the whole profile for each entry of each file. list may
    // be null.
    class WriteHold
    {
    public:
        explicit WriteHold(CRecentFileList *list);
        ~WriteHold();
        WriteHold(const WriteHold &) = delete;
        WriteHold &operator=(const WriteHold &) = delete;

    private:
        CRecentFileList *m_pList;
    };

private:
    void Changed();

    CSettings *m_pSettings;
    int m_nMaxEntries;
    QList<CBytePath> m_entries;
    int m_nHolds = 0;
    bool m_bUnwritten = false;
};

// A path made absolute and lexically clean ("a/../b" is "b"); links are kept.
// An ssh:// text stays one (see CSshLocation::ToText), and so does one that
// names no location, for its window to say why.
QString NormalizeDocumentPath(const QString &path);

// The application object: owns the profile, the settings read from it, the
// document templates and the recent-file list, and knows the main window. Nothing finds it by itself:
// whoever needs one of its parts is handed that part.
class CWinApp : public CFileOpener
{
public:
    // profile may be null until SetProfile.
    CWinApp();
    ~CWinApp() override;

    // Takes the profile and reads the settings from it.
    void SetProfile(std::unique_ptr<CProfile> profile);
    CProfile *GetProfile() const { return m_pProfile.get(); }
    // The program's settings, read once from the profile; null without one.
    CSettings *GetSettings() const { return m_pSettings.get(); }

    // Reads the recent-file list with maxMru entries from the settings.
    void LoadStdProfileSettings(int maxMru);
    CRecentFileList *GetRecentFileList() const { return m_pRecentFileList.get(); }
    void AddToRecentFileList(const CBytePath &path);

    // Takes ownership; the template remembers opened paths in the recent-file list.
    void AddDocTemplate(CMultiDocTemplate *docTemplate);
    const std::vector<std::unique_ptr<CMultiDocTemplate>> &GetDocTemplates() const
    {
        return m_templates;
    }

    // Opens path as a document in the main window, or activates the window of
    // the document that already has this path. Null on failure, and for a path
    // that no file can have (see ProblemWithPath); callers that take paths
    // from outside say so to the user first.
    CDocument *OpenDocumentFile(const QString &path) override;
    // Closes every document window without asking.
    void CloseAllDocuments();

    // Documents open in this window.
    QPointer<CMDIFrameWnd> m_pMainWnd;

private:
    std::unique_ptr<CProfile> m_pProfile;
    std::unique_ptr<CSettings> m_pSettings; // reads m_pProfile: goes first
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::vector<std::unique_ptr<CMultiDocTemplate>> m_templates;
};
