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

// Favourite name to the full path of its file.
using FavoriteMap = std::map<QString, CBytePath, FavoriteNameLess>;

namespace Favorites {

// The profile section that holds one string value per favourite, name to path.
const QString &Section();

// The longest name that is stored or listed, in UTF-16 units.
inline constexpr qsizetype kMaxNameLength = 16383;

// Stores path under name, replacing the path of a favourite whose name differs
// only in letter case (that favourite keeps its spelling). False when nothing
// was stored: the name is empty or longer than kMaxNameLength, or the profile
// could not be written.
bool Add(CProfile &profile, const QString &name, const CBytePath &path);

enum class LoadResult {
    Loaded,     // cache now holds every listed favourite of the store
    Unreadable, // the store could not be read; cache left as it was
};

// Rebuilds cache from the store. A store without favourites (none was ever
// added, or the last one was deleted) gives an empty cache. Names longer than
// kMaxNameLength are left out; a favourite whose path cannot be read is listed
// with an empty path.
LoadResult Load(const CProfile &profile, FavoriteMap &cache);

// Deletes the favourite name (in any letter case); true only when it was there
// and is gone from the store.
bool Delete(CProfile &profile, const QString &name);

} // namespace Favorites
