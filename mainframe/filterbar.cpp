/*
 * Builds the filter's four controls into new status-bar panes and moves the filter settings
 * between those controls and the kept settings. Create inserts each pane at a fixed index, sizes
 * it and attaches the control, after storing the control in FilterControls. The readers treat a
 * missing control as off, empty or 0. The mode is held in m_nFilterMode, not in the combo box, and
 * Show, ShowMode, AddModeActions and ShowValidity all read it through Mode, which passes it
 * through FilterModeFromStored.
 */
#include "mainframe/filterbar.h"

#include "mainframe/controlstatusbar.h"
#include "platform/settings.h"
#include "res/resource.h"
#include "res/strings.h"

#include "tailview/filtermode.h"

#include <QActionGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>

#include <algorithm>
#include <climits>

namespace {

// Puts control into a new pane, width pixels wide; false (after telling the
// user) when the pane cannot be added. The control then stays hidden, its
// state still read and kept.
bool PlaceInPane(CControlStatusBar &bar, QWidget *control, unsigned paneId, int index, int width)
{
    // After a failed insert the control is hidden but stays the bar's child, so its FilterControls
    // pointer still reads and writes its state.
    if (!bar.InsertPane(paneId, index)) {
        control->hide();
        QMessageBox::critical(bar.window(), LoadResString(IDS_APP_NAME), LoadResString(IDS_FILTER_PANE_FAILED));
        return false;
    }
    const int at = bar.CommandToIndex(paneId);
    if (at < 0)
        return false;
    // The pane's width leaves out kPanePadding, so the whole pane comes out width pixels wide: for
    // the text box, 300 gives a text width of 300 - kPanePadding.
    bar.SetPaneWidth(at, width - kPanePadding);
    // AttachControl replaces the pane's label with the control. Its result decides whether Create
    // goes on to set a minimum width.
    return bar.AttachControl(control, paneId);
}

} // namespace

namespace FilterBar {

void Create(FilterControls &controls, CControlStatusBar &bar)
{
    // All four controls take the desktop's general font rather than the status bar's.
    const QFont guiFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);

    auto *check = new CPaneCheckBox(LoadResString(IDS_FILTER_CHECK), &bar);
    check->setObjectName(QStringLiteral("filterCheck"));
    check->setFont(guiFont);
    controls.m_pFilterCheck = check;
    // 50 pixels, or what the box and its label need in this desktop's font.
    PlaceInPane(bar, check, ID_PANE_FILTER_CHECK, 0, qMax(50, check->sizeHint().width()));

    auto *edit = new CPaneEdit(&bar);
    edit->setObjectName(QStringLiteral("filterText"));
    edit->setAccessibleName(LoadResString(IDS_FILTER_TEXT_NAME));
    edit->setFont(guiFont);
    edit->clear();
    edit->SetLimitToWidth(true);
    controls.m_pFilterEdit = edit;
    // A narrow window narrows the text box too; it then scrolls, and takes
    // as much text as at its full width.
    edit->SetFullWidth(300);
    // The minimum is six average characters: with an average of 7 pixels, the box can narrow to 42
    // pixels.
    if (PlaceInPane(bar, edit, ID_PANE_FILTER_TEXT, 1, 300))
        bar.SetPaneMinWidth(bar.CommandToIndex(ID_PANE_FILTER_TEXT), 6 * edit->fontMetrics().averageCharWidth());

    auto *count = new CPaneSpin(&bar);
    count->setObjectName(QStringLiteral("filterCount"));
    count->setAccessibleName(LoadResString(IDS_FILTER_COUNT_NAME));
    count->setFont(guiFont);
    // This range bounds the arrows, and Show clamps a stored count to the same maximum.
    count->setRange(0, CFilterSettings::kMaxCount);
    count->setValue(0);
    controls.m_pCountSpin = count;
    // As wide as the highest count and the arrows need in this font.
    PlaceInPane(bar, count, ID_PANE_FILTER_COUNT, 2, count->sizeHint().width());

    auto *mode = new QComboBox(&bar);
    mode->setObjectName(QStringLiteral("filterMode"));
    mode->setAccessibleName(LoadResString(IDS_FILTER_MODE));
    mode->setToolTip(LoadResString(IDS_FILTER_MODE));
    mode->setFont(guiFont);
    mode->setFocusPolicy(Qt::StrongFocus);
    // Each item keeps its mode number as data, so ShowMode finds the item by mode rather than by
    // position.
    for (const FilterMode each : {FilterMode::Contains, FilterMode::Regex, FilterMode::NotContains})
        mode->addItem(ModeName(int(each)), int(each));
    controls.m_pModeCombo = mode;
    // Narrowed, the list still shows its shortest name whole.
    int longest = 0;
    int shortest = INT_MAX;
    for (int i = 0; i < mode->count(); ++i) {
        const int width = mode->fontMetrics().horizontalAdvance(mode->itemText(i));
        longest = qMax(longest, width);
        shortest = qMin(shortest, width);
    }
    // The minimum takes the gap between the longest and shortest names off the hint: names of 60
    // and 40 pixels with a hint of 100 leave 80 - kPanePadding.
    const int modeWidth = mode->sizeHint().width();
    if (PlaceInPane(bar, mode, ID_PANE_FILTER_MODE, 3, modeWidth))
        bar.SetPaneMinWidth(bar.CommandToIndex(ID_PANE_FILTER_MODE), modeWidth - (longest - shortest) - kPanePadding);
}

void Show(FilterControls &controls, const CFilterSettings &settings)
{
    // The stored mode is normalised first, and ShowMode reads it from here, so this assignment
    // must come before that call.
    controls.m_nFilterMode = int(FilterModeFromStored(settings.nMode));
    ShowMode(controls);
    if (controls.m_pFilterCheck)
        controls.m_pFilterCheck->setChecked(settings.nCheck != 0);
    if (controls.m_pFilterEdit)
        controls.m_pFilterEdit->setText(settings.strText);
    // A stored count outside 0 to kMaxCount is clamped here rather than handed to the spin box as
    // it is.
    if (controls.m_pCountSpin)
        controls.m_pCountSpin->setValue(std::clamp(settings.nCount, 0, CFilterSettings::kMaxCount));
}

CFilterSettings State(const FilterControls &controls)
{
    // Each field comes from the readers below, so a missing control is kept as 0 or an empty text.
    CFilterSettings settings;
    settings.nCheck = IsChecked(controls);
    settings.strText = Text(controls);
    settings.nCount = Count(controls);
    settings.nMode = Mode(controls);
    return settings;
}

int IsChecked(const FilterControls &controls)
{
    return controls.m_pFilterCheck && controls.m_pFilterCheck->isChecked() ? 1 : 0;
}

QString Text(const FilterControls &controls)
{
    return controls.m_pFilterEdit ? controls.m_pFilterEdit->text() : QString();
}

int Count(const FilterControls &controls)
{
    return controls.m_pCountSpin ? controls.m_pCountSpin->value() : 0;
}

int Mode(const FilterControls &controls)
{
    return int(FilterModeFromStored(controls.m_nFilterMode));
}

QString ModeName(int mode)
{
    // Contains breaks out to the shared return at the end, which also serves any value the switch
    // does not name.
    switch (FilterModeFromStored(mode)) {
    case FilterMode::Contains:
        break;
    case FilterMode::Regex:
        return LoadResString(IDS_FILTER_MODE_REGEX);
    case FilterMode::NotContains:
        return LoadResString(IDS_FILTER_MODE_NOT_CONTAINS);
    }
    return LoadResString(IDS_FILTER_MODE_CONTAINS);
}

void AddModeActions(const FilterControls &controls, QMenu *menu, const std::function<void(int)> &choose)
{
    // The group is owned by the menu and makes the three actions exclusive, so only one of them is
    // ever checked.
    auto *group = new QActionGroup(menu);
    for (const FilterMode mode : {FilterMode::Contains, FilterMode::Regex, FilterMode::NotContains}) {
        QAction *action = menu->addAction(ModeName(int(mode)));
        action->setObjectName(QStringLiteral("filterMode%1").arg(int(mode)));
        action->setCheckable(true);
        // Only the mode at the time the menu is built is checked; later changes of mode do not
        // reach these actions.
        action->setChecked(Mode(controls) == int(mode));
        group->addAction(action);
        // The connection belongs to the menu and goes with it. The controls are not changed here:
        // choose gets the mode number and does the rest.
        QObject::connect(action, &QAction::triggered, menu, [choose, mode] { choose(int(mode)); });
    }
}

void ShowMode(const FilterControls &controls)
{
    QComboBox *combo = controls.m_pModeCombo;
    if (!combo)
        return;
    const QSignalBlocker quiet(combo);
    // findData gives -1 for a mode with no item, which leaves the list with no selection.
    combo->setCurrentIndex(combo->findData(Mode(controls)));
}

void ShowValidity(const FilterControls &controls)
{
    CPaneEdit *edit = controls.m_pFilterEdit;
    if (!edit)
        return;
    // Only regex mode is checked. The other modes get an empty problem, so the box never turns red
    // in them.
    const CLineFilter::ExpressionProblem problem = Mode(controls) == int(FilterMode::Regex)
                                                       ? CLineFilter::ExpressionError(edit->text())
                                                       : CLineFilter::ExpressionProblem();
    const QString error = problem.strReason.isEmpty()
                              ? QString()
                              : ExpressionErrorText(problem.strReason, problem.nOffset, edit->text());
    // The palette starts from the parent's every time, so text that becomes valid again loses the
    // red base.
    QPalette palette = edit->parentWidget() ? edit->parentWidget()->palette() : QPalette();
    if (!error.isEmpty())
        palette.setColor(QPalette::Base, QColor(0xFF, 0xC0, 0xC0));
    edit->setPalette(palette);
    edit->setToolTip(error.isEmpty() ? LoadResString(IDS_FILTER_TIP).arg(ModeName(Mode(controls)))
                                     : LoadResString(IDS_FILTER_BAD_EXPRESSION).arg(error));
}

} // namespace FilterBar
