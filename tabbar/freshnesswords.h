#pragma once

#include "platform/freshness.h"

// The words a window's freshness is shown in, from the string table.
const CFreshnessWords &FreshnessWords();
