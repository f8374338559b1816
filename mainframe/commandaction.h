#pragma once

class QAction;
class QObject;

// A new action for a command id, owned by parent, with the command's texts:
// its menu text (where a part after "\t" shows the item's key and may hold
// its mnemonic; the tool tip without one), its tool tip and the prompt the
// status bar shows while it is under the mouse. The id is its data.
QAction *NewCommandAction(unsigned id, QObject *parent);
