/*
 * Reads and writes each profile section behind CSettings. Readers in the anonymous namespace turn
 * stored values into bounded section structs; writers store the values that differ from what was
 * read, or, for highlight rules, recent files and the session, the whole list. CSettings keeps
 * each section as a value plus the copy last read or saved. Reload fills both, setters change only
 * the value, and Save writes every changed section inside one CProfile::Batch, marking them saved
 * only when Commit succeeds. Favourite edits save at once and fall back to the stored favourites
 * when saving fails.
 */
#include "platform/settings.h"

#include "platform/profile.h"

#include <algorithm>
#include <cstdint>

namespace {

const QString kLeft = QStringLiteral("LEFT");
const QString kTop = QStringLiteral("TOP");
const QString kRight = QStringLiteral("RIGHT");
const QString kBottom = QStringLiteral("BOTTOM");
const QString kAlwaysOnTop = QStringLiteral("Always on Top");

const QString kFilterCheck = QStringLiteral("Filter check");
const QString kFilterText = QStringLiteral("Filter content");
const QString kFilterCount = QStringLiteral("Filter content count");
const QString kFilterMode = QStringLiteral("Filter mode");

const QString kRegex = QStringLiteral("Regex");
const QString kCase = QStringLiteral("Case");
const QString kLive = QStringLiteral("Live");
const QString kVisible = QStringLiteral("Visible");
const QString kHeight = QStringLiteral("Height");

const QString kHighlightSection = QStringLiteral("HIGHLIGHT");
const QString kRecentSection = QStringLiteral("Recent File List");
// Numbers are 1-based: RecentKey(1) is "File1". RuleKey takes a qsizetype because WriteHighlight
// counts rules with one.
QString RecentKey(int n) { return QStringLiteral("File%1").arg(n); }
QString RuleKey(qsizetype n) { return QStringLiteral("Rule%1").arg(n); }

// Each section's reader gives the section's defaults for what is not stored
// and brings what is stored within the section's bounds; its writer stores
// the values that differ from stored, the section as it was read.

CWindowSettings ReadWindow(const CProfile &profile)
{
    const QString section = CWindowSettings::Section();
    CWindowSettings window;
    window.nAlwaysOnTop = profile.GetProfileInt(section, kAlwaysOnTop, 0);
    // The default of -1 marks a missing "LEFT". A stored value of 0 or below also leaves the
    // window unplaced, and the other three values are then not read.
    const int left = profile.GetProfileInt(section, kLeft, -1);
    if (left <= 0)
        return window;
    const int top = profile.GetProfileInt(section, kTop, 10);
    const int right = profile.GetProfileInt(section, kRight, 800);
    const int bottom = profile.GetProfileInt(section, kBottom, 600);
    window.bPlaced = true;
    // "RIGHT" and "BOTTOM" hold LEFT + width and TOP + height. For example, LEFT 100, TOP 50,
    // RIGHT 900 and BOTTOM 650 give QRect(100, 50, 800, 600).
    window.placement = QRect(left, top, right - left, bottom - top);
    return window;
}

void WriteWindow(CProfile &profile, const CWindowSettings &window, const CWindowSettings &stored)
{
    const QString section = CWindowSettings::Section();
    // An unplaced window writes no rectangle, so whatever is stored stays. When the placement
    // changed, all four values are written; the profile skips any that equal the stored ones.
    if (window.bPlaced && (!stored.bPlaced || window.placement != stored.placement)) {
        const QRect &r = window.placement;
        profile.WriteProfileInt(section, kLeft, r.left());
        profile.WriteProfileInt(section, kTop, r.top());
        // RIGHT is written as left + width rather than r.right(), which is one less (left + width
        // - 1), so that ReadWindow's subtraction gives the width back.
        profile.WriteProfileInt(section, kRight, r.left() + r.width());
        profile.WriteProfileInt(section, kBottom, r.top() + r.height());
    }
    if (window.nAlwaysOnTop != stored.nAlwaysOnTop)
        profile.WriteProfileInt(section, kAlwaysOnTop, window.nAlwaysOnTop);
}

CFilterSettings ReadFilter(const CProfile &profile)
{
    const QString section = CFilterSettings::Section();
    CFilterSettings filter;
    // Normalised to 0 or 1, so any non-zero stored value counts as checked and compares equal to a
    // later 1.
    filter.nCheck = profile.GetProfileInt(section, kFilterCheck, 0) != 0 ? 1 : 0;
    filter.strText = profile.GetProfileString(section, kFilterText, QString());
    filter.nCount = CFilterSettings::CountFromStored(profile.GetProfileInt(section, kFilterCount, 0));
    filter.nMode = CFilterSettings::ModeFromStored(profile.GetProfileInt(section, kFilterMode, 0));
    return filter;
}

void WriteFilter(CProfile &profile, const CFilterSettings &filter, const CFilterSettings &stored)
{
    const QString section = CFilterSettings::Section();
    // stored is the struct as read or last saved, so a field that was changed and then set back
    // writes nothing.
    if (filter.nMode != stored.nMode)
        profile.WriteProfileInt(section, kFilterMode, filter.nMode);
    if (filter.nCheck != stored.nCheck)
        profile.WriteProfileInt(section, kFilterCheck, filter.nCheck);
    if (filter.strText != stored.strText)
        profile.WriteProfileString(section, kFilterText, filter.strText);
    if (filter.nCount != stored.nCount)
        profile.WriteProfileInt(section, kFilterCount, filter.nCount);
}

CFindAllSettings ReadFindAll(const CProfile &profile)
{
    const QString section = CFindAllSettings::Section();
    CFindAllSettings findAll;
    findAll.bRegex = profile.GetProfileInt(section, kRegex, 0) != 0;
    findAll.bCase = profile.GetProfileInt(section, kCase, 0) != 0;
    findAll.bLive = profile.GetProfileInt(section, kLive, 0) != 0;
    findAll.bVisible = profile.GetProfileInt(section, kVisible, 0) != 0;
    // A negative stored height becomes 0, the layout's own height.
    findAll.nHeight = std::max(0, profile.GetProfileInt(section, kHeight, 0));
    return findAll;
}

void WriteFindAll(CProfile &profile, const CFindAllSettings &findAll, const CFindAllSettings &stored)
{
    const QString section = CFindAllSettings::Section();
    // The pairs widen the bools to int so that one loop can compare and write every value. The key
    // references point at the namespace constants, which outlive the array.
    const std::pair<const QString &, std::pair<int, int>> values[] = {
        {kRegex, {findAll.bRegex, stored.bRegex}},       {kCase, {findAll.bCase, stored.bCase}},
        {kLive, {findAll.bLive, stored.bLive}},          {kVisible, {findAll.bVisible, stored.bVisible}},
        {kHeight, {findAll.nHeight, stored.nHeight}},
    };
    for (const auto &[key, value] : values)
        if (value.first != value.second)
            profile.WriteProfileInt(section, key, value.first);
}

QStringList ReadHighlight(const CProfile &profile)
{
    QStringList rules;
    // Reading stops at the first empty or missing rule. If Rule1 and Rule3 are stored but Rule2 is
    // not, only Rule1 is read.
    for (qsizetype n = 1;; ++n) {
        QString text = profile.GetProfileString(kHighlightSection, RuleKey(n), QString());
        if (text.isEmpty())
            break;
        rules.append(std::move(text));
    }
    return rules;
}

void WriteHighlight(CProfile &profile, const QStringList &rules)
{
    // After the loop, n is the number of rules written, so the deletions below start at the first
    // number past the new list.
    qsizetype n = 0;
    for (const QString &rule : rules)
        profile.WriteProfileString(kHighlightSection, RuleKey(++n), rule);
    // OpenSection fails while the section holds no value. In that case nothing was written and
    // there is nothing left to delete.
    CProfile::Key key = profile.OpenSection(kHighlightSection);
    if (!key.IsOpen())
        return;
    // Deletes upward until a number is missing. With five rules stored and three set, Rule1 to
    // Rule3 are written, Rule4 and Rule5 are deleted, and the loop stops at Rule6.
    while (key.DeleteValue(RuleKey(++n))) {
    }
}

QList<CBytePath> ReadRecent(const CProfile &profile)
{
    QList<CBytePath> files;
    // All twelve slots are read and the empty ones skipped, so gaps close up: File1 and File3
    // stored give a list of two.
    for (int n = 1; n <= CSettings::kMaxRecentFiles; ++n) {
        CBytePath path = profile.GetProfilePath(kRecentSection, RecentKey(n));
        if (!path.IsEmpty())
            files.append(std::move(path));
    }
    return files;
}

void WriteRecent(CProfile &profile, const QList<CBytePath> &files)
{
    for (int n = 1; n <= CSettings::kMaxRecentFiles; ++n) {
        const QString key = RecentKey(n);
        // Slots past the list get an empty path. With two files, File3 to File12 are emptied, but
        // only where the file holds something there.
        const CBytePath path = n <= files.size() ? files[n - 1] : CBytePath();
        // Absent entries stay absent: a first start leaves no empty values.
        if (path != profile.GetProfilePath(kRecentSection, key))
            profile.WriteProfilePath(kRecentSection, key, path);
    }
}

} // namespace

QString CWindowSettings::Section()
{
    return QStringLiteral("윈도우");
}

QString CFilterSettings::Section()
{
    return QStringLiteral("상태바");
}

int CFilterSettings::CountFromStored(int stored)
{
    // Only the low 16 bits count, read as signed, then clamped. For example, 0x0001FFFF gives -1
    // and then 0, 25 gives 20, and 0x10005 gives 5.
    const auto position = static_cast<int16_t>(static_cast<uint16_t>(stored & 0xFFFF));
    return std::clamp(int(position), 0, kMaxCount);
}

int CFilterSettings::ModeFromStored(int stored)
{
    // Negative values and values from kModeCount upward, for example -1 or 3, become mode 0.
    return stored >= 0 && stored < kModeCount ? stored : 0;
}

QString CFindAllSettings::Section()
{
    return QStringLiteral("FINDALL");
}

CSettings::CSettings(CProfile *profile) : m_pProfile(profile)
{
    // The profile may be null; Reload then gives every section its defaults.
    Reload();
}

void CSettings::Reload()
{
    if (!m_pProfile) {
        // "SETUP" takes CSetupSettings::Load's defaults, while the other sections take their
        // structs' defaults. Loaded sets value and stored alike, so no section counts as changed
        // afterwards.
        m_setup.Loaded(CSetupSettings::Load(nullptr));
        m_window.Loaded({});
        m_filter.Loaded({});
        m_findAll.Loaded({});
        m_session.Loaded({});
        m_highlight.Loaded({});
        m_favorites.Loaded({});
        m_recent.Loaded({});
        return;
    }
    const CProfile &profile = *m_pProfile;
    m_setup.Loaded(CSetupSettings::Load(&profile));
    m_window.Loaded(ReadWindow(profile));
    m_filter.Loaded(ReadFilter(profile));
    m_findAll.Loaded(ReadFindAll(profile));
    m_session.Loaded(CSession::Load(profile));
    m_highlight.Loaded(ReadHighlight(profile));
    m_favorites.Loaded(Favorites::Read(profile));
    m_recent.Loaded(ReadRecent(profile));
}

bool CSettings::ReloadFavorites()
{
    // An unreadable file would read as defaults and empty the favourites, so the list in memory is
    // kept instead.
    if (!m_pProfile || !m_pProfile->IsReadable())
        return false;
    // Loaded replaces both value and stored, so unsaved favourite edits go, while the other
    // sections keep theirs.
    m_favorites.Loaded(Favorites::Read(*m_pProfile));
    return true;
}

bool CSettings::AddFavorite(const QString &name, const CBytePath &path, Report report)
{
    if (!m_pProfile || !Favorites::Put(m_favorites.value, name, path))
        return false;
    // Save writes every changed section, not only the favourites.
    if (Save(report))
        return true;
    // Only the favourites go back to what is stored; other sections that failed to save stay
    // changed.
    m_favorites.Revert();
    return false;
}

bool CSettings::DeleteFavorite(const QString &name, Report report)
{
    if (!m_pProfile || !Favorites::Remove(m_favorites.value, name))
        return false;
    if (Save(report))
        return true;
    m_favorites.Revert();
    return false;
}

int CSettings::ReadAlwaysOnTop()
{
    if (m_pProfile) {
        // The read value goes into both value and stored, so it does not count as a change and is
        // not written back. Without a profile, the value in memory is returned.
        const int stored = m_pProfile->GetProfileInt(CWindowSettings::Section(), kAlwaysOnTop, 0);
        m_window.value.nAlwaysOnTop = stored;
        m_window.stored.nAlwaysOnTop = stored;
    }
    return m_window.value.nAlwaysOnTop;
}

void CSettings::SetSetup(const CSetupSettings &setup)
{
    m_setup.value = setup;
    // bForced makes the next Save store "SETUP" whole, even when it equals what was read.
    m_setup.bForced = true;
}

void CSettings::SetFilter(const CFilterSettings &filter)
{
    m_filter.value = filter;
    // Count and mode are brought into the bounds ReadFilter uses, so an out-of-range value never
    // reaches the file. nCheck is taken as given.
    m_filter.value.nCount = std::clamp(filter.nCount, 0, CFilterSettings::kMaxCount);
    m_filter.value.nMode = CFilterSettings::ModeFromStored(filter.nMode);
}

CSession CSettings::SessionToRestore(const QStringList &commandLinePaths) const
{
    // Files named on the command line take the place of the stored session.
    if (!commandLinePaths.isEmpty() || !Setup().bRestoreSession)
        return {};
    return Session();
}

bool CSettings::IsModified() const
{
    return m_setup.IsChanged() || m_window.IsChanged() || m_filter.IsChanged() || m_findAll.IsChanged()
           || m_session.IsChanged() || m_highlight.IsChanged() || m_favorites.IsChanged() || m_recent.IsChanged();
}

bool CSettings::Save(Report report)
{
    if (!m_pProfile)
        return false;
    // Nothing changed: true without opening a batch or touching the file.
    if (!IsModified())
        return true;
    CProfile &profile = *m_pProfile;
    // Every write below is held until the batch ends. CSession::Save opens its own Batch, which
    // nests inside this one, so its writes go in the same pass.
    CProfile::Batch batch(&profile, report == Report::ByCaller ? CProfile::Batch::Report::ByCaller
                                                              : CProfile::Batch::Report::OnStandardError);
    if (m_setup.IsChanged())
        m_setup.value.Save(&profile);
    if (m_window.IsChanged())
        WriteWindow(profile, m_window.value, m_window.stored);
    if (m_filter.IsChanged())
        WriteFilter(profile, m_filter.value, m_filter.stored);
    if (m_findAll.IsChanged())
        WriteFindAll(profile, m_findAll.value, m_findAll.stored);
    if (m_session.IsChanged())
        m_session.value.Save(profile);
    if (m_highlight.IsChanged())
        WriteHighlight(profile, m_highlight.value);
    if (m_favorites.IsChanged())
        Favorites::Write(profile, m_favorites.value, m_favorites.stored);
    if (m_recent.IsChanged())
        WriteRecent(profile, m_recent.value);
    // On failure no section is marked saved, so all of them stay changed for the next Save, and
    // LastSaveNotWritable tells why.
    if (!batch.Commit())
        return false;
    // Saved copies value into stored and clears bForced, so the next IsModified compares against
    // what was just written.
    m_setup.Saved();
    m_window.Saved();
    m_filter.Saved();
    m_findAll.Saved();
    m_session.Saved();
    m_highlight.Saved();
    m_favorites.Saved();
    m_recent.Saved();
    return true;
}

bool CSettings::LastSaveNotWritable() const
{
    // False without a profile, and false after a save that failed for another reason.
    return m_pProfile && m_pProfile->LastSaveError() == CProfile::SaveError::NotWritable;
}

QString CSettings::FileName() const
{
    return m_pProfile ? m_pProfile->FileName() : QString();
}
