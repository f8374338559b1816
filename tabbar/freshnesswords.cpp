/*
 * Hands out the freshness and age words from the string table, loaded into one function-local
 * static on the first call and shared by every later caller.
 */
#include "tabbar/freshnesswords.h"

#include "res/resource.h"
#include "res/strings.h"

const CFreshnessWords &FreshnessWords()
{
    // Read once: the tabs ask twice a second.
    static const CFreshnessWords words{
        LoadResString(IDS_FRESH_FOLLOWING), LoadResString(IDS_FRESH_GREW),  LoadResString(IDS_FRESH_WAITING),
        LoadResString(IDS_FRESH_STOPPED),   LoadResString(IDS_AGE_SECONDS), LoadResString(IDS_AGE_MINUTES),
        LoadResString(IDS_AGE_HOURS),       LoadResString(IDS_AGE_DAYS)};
    return words;
}
