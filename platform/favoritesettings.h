#pragma once

#include "platform/bytepath.h"

#include <QString>

#include <map>

class CProfile;

// Orders favourite names as the program always listed them: byte by byte on
// their UTF-8 form, unsigned. That is the order of the Unicode code points,
// so it is case-sensitive, upper-case Latin letters come before lower-case
// ones and Latin names before Korean names ("Apple", "Zebra", "apple", "서버").
struct FavoriteNameLess
{
    bool operator()(const QString &a, const QString &b) const;
};

// Favourite name to what it opens: the full path of its file, as its bytes.
using FavoriteMap = std::map<QString, CBytePath, FavoriteNameLess>;

// The favourites as the profile keeps them: section "즐겨찾기", one value per
// favourite, its name to its path. Nothing else is stored. Names match
// without regard to letter case, as the profile's value names do.
namespace Favorites {

const QString &Section();

// The longest name that is stored or listed, in UTF-16 units.
inline constexpr qsizetype kMaxNameLength = 16383;

// Every favourite of profile. Names longer than kMaxNameLength are left out;
// a favourite whose path cannot be read is listed with an empty path.
FavoriteMap Read(const CProfile &profile);
// Stores favorites over stored, the favourites as they were read: deletes
// those that went and writes those that came or changed.
void Write(CProfile &profile, const FavoriteMap &favorites, const FavoriteMap &stored);

// Puts path under name, replacing the path of a favourite whose name differs
// only in letter case (that favourite keeps its spelling). False, with
// favorites unchanged, for an empty name or one longer than kMaxNameLength.
bool Put(FavoriteMap &favorites, const QString &name, const CBytePath &path);
// Removes the favourite name in any letter case; false when there is none.
bool Remove(FavoriteMap &favorites, const QString &name);

} // namespace Favorites
