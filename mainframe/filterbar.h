#pragma once

#include "mainframe/panecontrols.h"

#include <QPointer>

#include <functional>

class QComboBox;
class QMenu;

class CControlStatusBar;
struct CFilterSettings;

// The line filter's controls at the left end of the status bar: the check box
// "Filter :", the filter text, the count of context lines (0 to 20, changed by
// its arrows only), and the list of how the text selects lines.
// The main frame carries these members as its own. The controls belong to the
// status bar, so a pointer reads null once its control is gone.
struct FilterControls
{
    QPointer<CPaneEdit> m_pFilterEdit;
    QPointer<CPaneCheckBox> m_pFilterCheck;
    QPointer<CPaneSpin> m_pCountSpin;
    QPointer<QComboBox> m_pModeCombo;
    // How the text selects lines (a FilterMode): chosen in the mode list or
    // from the text box's context menu.
    int m_nFilterMode = 0;
};

namespace FilterBar {

// Creates the check box, the text box and the count in panes 132, 131 and
// 134 at indexes 0 to 2, and the mode list in pane 135 behind them. A pane
// that cannot be inserted is reported in a message box; that control is not
// made and the others go on.
void Create(FilterControls &controls, CControlStatusBar &bar);

// Shows the kept state in the controls.
void Show(FilterControls &controls, const CFilterSettings &settings);
// The controls' state as it is kept.
CFilterSettings State(const FilterControls &controls);

// What the views ask; a missing control reads as off, empty or 0.
int IsChecked(const FilterControls &controls);
QString Text(const FilterControls &controls);
int Count(const FilterControls &controls);
int Mode(const FilterControls &controls);

// The mode's name in the context menu.
QString ModeName(int mode);
// Adds the three modes, checkable, to menu; choosing one calls choose with it.
void AddModeActions(const FilterControls &controls, QMenu *menu, const std::function<void(int)> &choose);
// Shows the mode in the mode list (without reporting it as chosen).
void ShowMode(const FilterControls &controls);
// A text that cannot filter as the mode wants (an expression that does not
// compile) turns the text box red, the reason in its tool tip; otherwise the
// tool tip names the mode.
void ShowValidity(const FilterControls &controls);
} // namespace FilterBar
