/*
 * Keeps the favourites as a map from name to byte path in code point order, and moves them between
 * that map and the profile section. Read and Write copy the section in and out, and Write touches
 * only the entries that differ from the map as it was read. Put and Remove edit the map, finding a
 * name first exactly and then in any letter case.
 */
#include "platform/favoritesettings.h"

#include "platform/profile.h"

#include <algorithm>

namespace {

// A UTF-16 unit's rank in code point order: surrogates (which stand for code
// points above U+FFFF) rank after U+E000..U+FFFF.
inline char16_t CodePointRank(char16_t unit)
{
    // Units E000..FFFF move down to D800..F7FF and surrogates move up to F800..FFFF; so U+E000
    // (ranked D800) sorts before a surrogate such as D83D (ranked F83D), as its code point is
    // lower.
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    if (unit >= 0xD800)
        return char16_t(unit + 0x2000);
    return unit;
}

FavoriteMap::iterator FindName(FavoriteMap &favorites, const QString &name)
{
    // An exact match is a map lookup; only a miss pays for the linear scan in any letter case.
    const auto exact = favorites.find(name);
    if (exact != favorites.end())
        return exact;
    return std::find_if(favorites.begin(), favorites.end(),
                        [&name](const auto &entry) { return CProfile::SameValueName(entry.first, name); });
}

} // namespace

bool FavoriteNameLess::operator()(const QString &a, const QString &b) const
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        // The first differing unit decides; equal prefixes fall through to length, so "ab" comes
        // before "abc".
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

FavoriteMap Read(const CProfile &profile)
{
    // The INI file cannot keep a section without values, so once the last
    // favourite is deleted the section is gone: that is an empty list.
    FavoriteMap favorites;
    for (const QString &name : profile.ValueNames(Section())) {
        if (name.size() > kMaxNameLength)
            continue;
        favorites[name] = profile.GetProfilePath(Section(), name);
    }
    return favorites;
}

void Write(CProfile &profile, const FavoriteMap &favorites, const FavoriteMap &stored)
{
    CProfile::Key key = profile.OpenSection(Section());
    // Deleting needs the section open; when it is not, the stale values stay and only the writes
    // below run.
    for (const auto &[name, path] : stored)
        if (!favorites.contains(name) && key.IsOpen())
            key.DeleteValue(name);
    for (const auto &[name, path] : favorites) {
        const auto before = stored.find(name);
        // Unchanged favourites are not written again, so a write touches only what differs from
        // what was read.
        if (before == stored.end() || before->second != path)
            profile.WriteProfilePath(Section(), name, path);
    }
}

bool Put(FavoriteMap &favorites, const QString &name, const CBytePath &path)
{
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return false;
    const auto it = FindName(favorites, name);
    // The found entry keeps its stored spelling; only its path is replaced.
    if (it != favorites.end())
        it->second = path;
    else
        favorites.emplace(name, path);
    return true;
}

bool Remove(FavoriteMap &favorites, const QString &name)
{
    const auto it = FindName(favorites, name);
    if (it == favorites.end())
        return false;
    favorites.erase(it);
    return true;
}

} // namespace Favorites
