#include "platform/session.h"

#include "platform/profile.h"

#include <QHash>

#include <algorithm>

namespace {
const QString kSection = QStringLiteral("SESSION");
QString FileKey(int n) { return QStringLiteral("File%1").arg(n); }
QString StoppedKey(int n) { return QStringLiteral("Stopped%1").arg(n); }
QString EncodingKey(int n) { return QStringLiteral("Encoding%1").arg(n); }
} // namespace

bool CSession::IsRestoreEnabled(const CProfile *profile)
{
    return profile && profile->GetProfileInt(QStringLiteral("SETUP"), QStringLiteral("RESTORESESSION"), 0) != 0;
}

void CSession::SetRestoreEnabled(CProfile *profile, bool enabled)
{
    if (profile)
        profile->WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("RESTORESESSION"), enabled ? 1 : 0);
}

CSession CSession::Load(const CProfile &profile)
{
    CSession session;
    const int count = std::clamp(profile.GetProfileInt(kSection, QStringLiteral("Count"), 0), 0, kMaxWindows);
    const int active = profile.GetProfileInt(kSection, QStringLiteral("Active"), 0);
    QHash<QString, int> indexOf;
    for (int n = 1; n <= count; ++n) {
        const QString path = profile.GetProfileString(kSection, FileKey(n));
        if (path.isEmpty())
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
    const int oldCount = profile.GetProfileInt(kSection, QStringLiteral("Count"), 0);
    const int count = int(std::min<qsizetype>(windows.size(), kMaxWindows));
    for (int i = 0; i < count; ++i) {
        profile.WriteProfileString(kSection, FileKey(i + 1), windows[i].strPath);
        profile.WriteProfileInt(kSection, StoppedKey(i + 1), windows[i].bStopped ? 1 : 0);
        profile.WriteProfileString(kSection, EncodingKey(i + 1), windows[i].strEncoding);
    }
    profile.WriteProfileInt(kSection, QStringLiteral("Active"), nActive >= 0 && nActive < count ? nActive + 1 : 0);
    profile.WriteProfileInt(kSection, QStringLiteral("Count"), count);
    if (oldCount > count) {
        CProfile::Key key = profile.OpenSection(kSection);
        for (int n = count + 1; n <= std::min(oldCount, kMaxWindows) && key.IsOpen(); ++n) {
            key.DeleteValue(FileKey(n));
            key.DeleteValue(StoppedKey(n));
            key.DeleteValue(EncodingKey(n));
        }
    }
}

CSession CSession::ToRestore(const CProfile *profile, const QStringList &commandLinePaths)
{
    if (!commandLinePaths.isEmpty() || !IsRestoreEnabled(profile))
        return {};
    return Load(*profile);
}
