#pragma once

#include "dialogs/dialogunits.h"

#include <QDialog>
#include <QRect>

#include <vector>

// A modal dialog laid out from a template: controls addressed by their ids and
// placed in dialog units of the dialog font. Controls are added in template
// order, which is also their tab order.
class CTemplateDialog : public QDialog
{
    Q_OBJECT
public:
    // Dialog results, as DoModal reports them.
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;

    // The control with id, or null; -1 (labels) finds nothing.
    QWidget *GetDlgItem(int id) const;
    // Runs the dialog; IDOK or IDCANCEL.
    int DoModal();
    // The dialog's base units, from its font.
    DialogBaseUnits BaseUnits() const { return m_base; }

protected:
    // A dialog of the given size in dialog units with a caption, a close box
    // and no resizing; parent may be null.
    CTemplateDialog(QWidget *parent, const QString &caption, int cxUnits, int cyUnits);
    // Takes control into the dialog at rect (dialog units) under id.
    // Runs once, when the dialog is first shown (after the caller has set
    // its fields): puts the fields into the controls.
    virtual void OnInitDialog() {}
    void showEvent(QShowEvent *event) override;

    template <typename T> T *AddControl(T *control, int id, const QRect &units)
    {
        Place(control, id, units);
        return control;
    }

private:
    void Place(QWidget *control, int id, const QRect &units);

    DialogBaseUnits m_base;
    bool m_bInitDone = false;
    std::vector<std::pair<int, QWidget *>> m_controls;
};
