#pragma once

#include "platform/favoritesettings.h"
#include "platform/session.h"
#include "platform/setupsettings.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class CProfile;

// Where the main window stood when it was last closed, and whether it stays
// on top: profile section "윈도우". The rectangle is the frame's top-left
// corner (decorations included) with the client area's size, stored as
// "LEFT", "TOP", "RIGHT" (LEFT + width) and "BOTTOM" (TOP + height).
struct CWindowSettings
{
    static QString Section();

    bool bPlaced = false; // "LEFT" is stored and above 0; otherwise placement means nothing
    QRect placement;
    int nAlwaysOnTop = 0; // "Always on Top"

    bool operator==(const CWindowSettings &) const = default;
};

// The line filter's controls: profile section "상태바".
struct CFilterSettings
{
    static QString Section();
    static constexpr int kMaxCount = 20;
    static constexpr int kModeCount = 3; // the modes 0 to 2 (see FilterMode)

    int nCheck = 0;   // "Filter check"
    QString strText;  // "Filter content"
    int nCount = 0;   // "Filter content count": lines kept after each match
    int nMode = 0;    // "Filter mode"

    // A stored count as the count's spin takes it: the low 16 bits as a
    // signed number, brought into 0 to kMaxCount.
    static int CountFromStored(int stored);
    // A stored mode; anything that is no mode is the first.
    static int ModeFromStored(int stored);

    bool operator==(const CFilterSettings &) const = default;
};

// The panel that finds in all windows: profile section "FINDALL".
struct CFindAllSettings
{
    static QString Section();

    bool bRegex = false;   // "Regex"
    bool bCase = false;    // "Case"
    bool bLive = false;    // "Live"
    bool bVisible = false; // "Visible": shown when the program ended
    int nHeight = 0;       // "Height": pixels, 0 for the layout's own

    bool operator==(const CFindAllSettings &) const = default;
};

// Every setting of the program, read from the profile once and kept there in
// one pass. Each section is a plain struct whose defaults and bounds live in
// its own reader; a module takes its section from here and hands back a
// changed copy, and Save() writes the sections that changed since they were
// read or last saved (only the values that differ, except "SETUP", which
// the settings command stores whole). The profile underneath keeps its
// rules: value names match without regard to case, a failed write leaves the
// file as it was and is said once.
class CSettings
{
public:
    // Reads every section of profile; without one, every section is at its
    // defaults and nothing is kept. profile is not owned and must outlive
    // this object.
    explicit CSettings(CProfile *profile);

    CProfile *Profile() const { return m_pProfile; }
    // Reads every section again; changes not yet saved are dropped.
    void Reload();

    // "SETUP": read with CSetupSettings::Load's bounds.
    const CSetupSettings &Setup() const { return m_setup.value; }
    // Takes all eleven values; the next Save() stores them all.
    void SetSetup(const CSetupSettings &setup);

    const CWindowSettings &Window() const { return m_window.value; }
    void SetWindow(const CWindowSettings &window) { m_window.value = window; }
    // "Always on Top" read afresh from the file, and taken: the user's toggle
    // starts from what is stored, also when it was changed by hand while the
    // program ran.
    int ReadAlwaysOnTop();

    const CFilterSettings &Filter() const { return m_filter.value; }
    void SetFilter(const CFilterSettings &filter);

    const CFindAllSettings &FindAll() const { return m_findAll.value; }
    void SetFindAll(const CFindAllSettings &findAll) { m_findAll.value = findAll; }

    // "SESSION", read with CSession::Load's checks; a session set is stored
    // whole, and nothing else stays in its section.
    const CSession &Session() const { return m_session.value; }
    void SetSession(const CSession &session)
    {
        m_session.value = session;
        m_session.bForced = true;
    }
    // What a start opens: the stored session when "RESTORESESSION" is on and
    // the command line names no file; otherwise nothing.
    CSession SessionToRestore(const QStringList &commandLinePaths) const;

    // "HIGHLIGHT": the values "Rule1", "Rule2", ... as stored, up to the
    // first empty or missing one. Set, they are stored in that order and any
    // higher numbers go.
    const QStringList &HighlightRules() const { return m_highlight.value; }
    void SetHighlightRules(const QStringList &rules) { m_highlight.value = rules; }

    // "Recent File List": the values "File1" (the most recent) to "File12"
    // as stored, the empty ones left out; what the recent-file list takes of
    // them is its own rule. Set, entry i goes to "File<i+1>" and the rest of
    // the twelve are emptied.
    static constexpr int kMaxRecentFiles = 12;
    const QList<CBytePath> &RecentFiles() const { return m_recent.value; }
    void SetRecentFiles(const QList<CBytePath> &files) { m_recent.value = files.mid(0, kMaxRecentFiles); }

    // A section was changed and not yet saved.
    bool IsModified() const;

    enum class Report {
        OnStandardError, // a failure is said once on standard error
        ByCaller,        // the caller shows it (the user saved something)
    };

    // "즐겨찾기" (see Favorites). A favourite is stored the moment it is added
    // or deleted: both save every changed section, and when that fails they
    // return false and leave the favourites as stored.
    const FavoriteMap &Favorites() const { return m_favorites.value; }
    // Reads the favourites afresh from the file, which the user or another
    // run may have changed meanwhile. False when the file cannot be read; the
    // favourites are then left as they were.
    bool ReloadFavorites();
    // See Favorites::Put; false also when it could not be stored.
    bool AddFavorite(const QString &name, const CBytePath &path, Report report = Report::OnStandardError);
    // Deletes the favourite name, in any letter case; true only when there
    // was one and it is gone from the file.
    bool DeleteFavorite(const QString &name, Report report = Report::OnStandardError);
    // Writes every changed section in one pass over the file; nothing when
    // nothing changed. False when something could not be stored (then
    // LastSaveNotWritable() says why, and the sections stay changed).
    bool Save(Report report = Report::OnStandardError);
    // The last failed save failed because the file or its folder cannot be
    // written (rather than a write that failed).
    bool LastSaveNotWritable() const;
    QString FileName() const;

private:
    template <typename T>
    struct Section
    {
        T value;
        T stored;
        bool bForced = false; // stored whole at the next save, even if equal
        bool IsChanged() const { return bForced || !(value == stored); }
        void Loaded(T read)
        {
            value = read;
            stored = std::move(read);
            bForced = false;
        }
        void Saved()
        {
            stored = value;
            bForced = false;
        }
        void Revert()
        {
            value = stored;
            bForced = false;
        }
    };

    CProfile *m_pProfile;
    Section<CSetupSettings> m_setup;
    Section<CWindowSettings> m_window;
    Section<CFilterSettings> m_filter;
    Section<CFindAllSettings> m_findAll;
    Section<CSession> m_session;
    Section<QStringList> m_highlight;
    Section<FavoriteMap> m_favorites;
    Section<QList<CBytePath>> m_recent;
};
