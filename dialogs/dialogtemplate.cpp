/*
 * Builds dialogs whose controls are placed in dialog units and found again by numeric id. Place
 * converts units to pixels with the base units measured from the dialog font. showEvent runs
 * OnInitDialog on the first show only.
 */
#include "dialogs/dialogtemplate.h"

CTemplateDialog::CTemplateDialog(QWidget *parent, const QString &caption, int cxUnits, int cyUnits)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setFont(DialogFont());
    setWindowTitle(caption);
    m_base = BaseUnitsOf(font());
    setFixedSize(DialogUnitsToPixels(QRect(0, 0, cxUnits, cyUnits), m_base).size());
}

void CTemplateDialog::Place(QWidget *control, int id, const QRect &units)
{
    control->setParent(this);
    control->setGeometry(DialogUnitsToPixels(units, m_base));
    // Id -1 places the control but does not record it, so GetDlgItem can never return it.
    if (id != -1) {
        control->setObjectName(QString::number(id));
        m_controls.emplace_back(id, control);
    }
}

QWidget *CTemplateDialog::GetDlgItem(int id) const
{
    if (id == -1)
        return nullptr;
    // A linear search in placement order; with a duplicate id, the first control placed wins.
    for (const auto &[controlId, control] : m_controls)
        if (controlId == id)
            return control;
    return nullptr;
}

int CTemplateDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CTemplateDialog::showEvent(QShowEvent *event)
{
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}
