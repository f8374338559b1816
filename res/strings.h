#pragma once

#include <QString>

// The program's string table. A null QString when id has no string.
QString LoadResString(unsigned id);
// The text of a command's menu item (menus 128 and 129); null when it has none.
QString LoadMenuText(unsigned commandId);

// A command string is "prompt\ntool tip"; either part may be empty.
QString CommandPrompt(unsigned id);
QString CommandToolTip(unsigned id);
