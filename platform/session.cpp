#include "platform/session.h"

#include "platform/followedsource.h"
#include "platform/profile.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {
const QString kSection = QStringLiteral("SESSION");
QString FileKey(int n) { return QStringLiteral("File%1").arg(n); }
QString StoppedKey(int n) { return QStringLiteral("Stopped%1").arg(n); }
QString EncodingKey(int n) { return QStringLiteral("Encoding%1").arg(n); }
} // namespace

CSession CSession::Load(const CProfile &profile)
{
    CSession session;
    const int count = std::clamp(profile.GetProfileInt(kSection, QStringLiteral("Count"), 0), 0, kMaxWindows);
    const int active = profile.GetProfileInt(kSection, QStringLiteral("Active"), 0);
    QHash<CBytePath, int> indexOf;
    for (int n = 1; n <= count; ++n) {
        const CBytePath path = profile.GetProfilePath(kSection, FileKey(n));
        // Only what the program writes: an absolute path it could open.
        if (path.Problem() != PathProblem::None || !IsStoredText(path.ToText()))
            continue;
        // A second window of one file reopens as the one window of that file.
        auto it = indexOf.find(path);
        if (it == indexOf.end()) {
            it = indexOf.insert(path, int(session.windows.size()));
            session.windows.append({path, profile.GetProfileInt(kSection, StoppedKey(n), 0) != 0,
                                    profile.GetProfileString(kSection, EncodingKey(n))});
        }
        if (n == active)
            session.nActive = *it;
    }
    return session;
}

void CSession::Save(CProfile &profile) const
{
    // One pass over the file, and the section holds this list and nothing
    // else: entries of a longer earlier list and values put in by hand go.
    CProfile::Batch batch(&profile);
    const int count = int(std::min<qsizetype>(windows.size(), kMaxWindows));
    QSet<QString> kept;
    auto keep = [&kept](const QString &name) {
        kept.insert(name.toCaseFolded());
        return name;
    };
    for (int i = 0; i < count; ++i) {
        profile.WriteProfilePath(kSection, keep(FileKey(i + 1)), windows[i].path);
        profile.WriteProfileInt(kSection, keep(StoppedKey(i + 1)), windows[i].bStopped ? 1 : 0);
        profile.WriteProfileString(kSection, keep(EncodingKey(i + 1)), windows[i].strEncoding);
    }
    profile.WriteProfileInt(kSection, keep(QStringLiteral("Active")),
                            nActive >= 0 && nActive < count ? nActive + 1 : 0);
    profile.WriteProfileInt(kSection, keep(QStringLiteral("Count")), count);
    CProfile::Key key = profile.OpenSection(kSection);
    for (const QString &name : profile.ValueNames(kSection))
        if (!kept.contains(name.toCaseFolded()))
            key.DeleteValue(name);
}
