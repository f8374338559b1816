#pragma once

#include "mainframe/panecontrols.h"

#include <QPointer>

class CControlStatusBar;
class CProfile;

// The line filter's controls at the left end of the status bar: the check box
// "Filter :", the filter text, the read-only count and its spin (0 to 20).
// The main frame carries these members as its own. The controls belong to the
// status bar, so a pointer reads null once its control is gone.
struct FilterControls
{
    QPointer<CPaneEdit> m_pFilterEdit;
    QPointer<CPaneCheckBox> m_pFilterCheck;
    QPointer<CPaneEdit> m_pCountEdit;
    QPointer<CPaneSpin> m_pCountSpin;
};

namespace FilterBar {
inline constexpr int kMaxCount = 20;

// Creates the four controls in panes 132, 131, 134 and 133 at indexes 0 to 3.
// A pane that cannot be inserted is reported in a message box; that control
// stays without a pane and the others go on.
void Create(FilterControls &controls, CControlStatusBar &bar);

// The stored state: "Filter check", "Filter content", "Filter content count".
void Load(const FilterControls &controls, const CProfile &profile);
void SaveCheck(const FilterControls &controls, CProfile &profile);
void SaveTextAndCount(const FilterControls &controls, CProfile &profile);

// A stored count as the spin takes it: the low 16 bits as a signed number,
// brought into 0 to 20.
int CountFromStored(int stored);

// What the views ask; a missing control reads as off, empty or 0.
int IsChecked(const FilterControls &controls);
QString Text(const FilterControls &controls);
int Count(const FilterControls &controls);
} // namespace FilterBar
