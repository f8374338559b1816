#pragma once

#include <QString>

// The program's string table. A null QString when id has no string.
QString LoadResString(unsigned id);
bool HasResString(unsigned id);

// A command string is "prompt\ntool tip"; either part may be empty.
QString CommandPrompt(unsigned id);
QString CommandToolTip(unsigned id);
