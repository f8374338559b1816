#include "favorites/favoritestore.h"

#include "platform/profile.h"

namespace {

// A UTF-16 unit's rank in code point order: surrogates (which stand for code
// points above U+FFFF) rank after U+E000..U+FFFF.
inline char16_t CodePointRank(char16_t unit)
{
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    if (unit >= 0xD800)
        return char16_t(unit + 0x2000);
    return unit;
}

} // namespace

bool FavoriteNameLess::operator()(const QString &a, const QString &b) const
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return CodePointRank(pa[i]) < CodePointRank(pb[i]);
    }
    return a.size() < b.size();
}

namespace Favorites {

const QString &Section()
{
    static const QString section = QStringLiteral("즐겨찾기");
    return section;
}

bool Add(CProfile &profile, const QString &name, const CBytePath &path)
{
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return false;
    return profile.WriteProfilePath(Section(), name, path);
}

LoadResult Load(const CProfile &profile, FavoriteMap &cache)
{
    if (!profile.IsReadable())
        return LoadResult::Unreadable;
    // The INI file cannot keep a section without values, so once the last
    // favourite is deleted the section is gone: that is an empty list, not a
    // store that failed to open.
    FavoriteMap loaded;
    for (const QString &name : profile.ValueNames(Section())) {
        if (name.size() > kMaxNameLength)
            continue;
        loaded[name] = profile.GetProfilePath(Section(), name);
    }
    cache = std::move(loaded);
    return LoadResult::Loaded;
}

bool Delete(CProfile &profile, const QString &name)
{
    CProfile::Key key = profile.OpenSection(Section());
    if (!key.IsOpen())
        return false;
    const bool deleted = key.DeleteValue(name);
    key.Close();
    return deleted;
}

} // namespace Favorites
