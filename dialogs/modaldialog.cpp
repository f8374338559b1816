/*
 * Gives each dialog its caption, title-bar flags and dialog font. Controls are kept in an
 * id-to-control list that is searched in order. DoModal turns exec's result into IDOK or IDCANCEL.
 * OnInitDialog runs on the first show, so fields set after construction reach the controls.
 */
#include "dialogs/modaldialog.h"

#include "res/fonts.h"

#include <QFont>

CModalDialog::CModalDialog(QWidget *parent, const QString &caption)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setFont(DialogFont());
    setWindowTitle(caption);
}

void CModalDialog::Name(QWidget *control, int id, const char *name)
{
    control->setObjectName(QLatin1String(name));
    m_controls.emplace_back(id, control);
}

QWidget *CModalDialog::GetDlgItem(int id) const
{
    // On a duplicate id the first registered control wins; an unknown id gives null.
    for (const auto &[controlId, control] : m_controls)
        if (controlId == id)
            return control;
    return nullptr;
}

void CModalDialog::ChainTabOrder(std::initializer_list<QWidget *> controls)
{
    QWidget *previous = nullptr;
    for (QWidget *control : controls) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

int CModalDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CModalDialog::showEvent(QShowEvent *event)
{
    // The flag limits OnInitDialog to the first show, so a second DoModal on the same object does
    // not reload the fields.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

QFont DialogFont()
{
    // The substitutions are installed before the font is built.
    InstallFontSubstitutions();
    QFont font(QStringLiteral("MS Shell Dlg"));
    font.setPointSize(8);
    return font;
}
