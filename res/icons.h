#pragma once

#include <QIcon>

// Icons of the program by resource id (128 the program icon, 140 its new-data
// twin); a null icon for an unknown id.
QIcon LoadResIcon(unsigned id);
