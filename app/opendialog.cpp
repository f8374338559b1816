#include "app/opendialog.h"

#include "platform/sshlocation.h"
#include "res/resource.h"
#include "res/strings.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

COpenDialog::COpenDialog(QWidget *parent) : QFileDialog(parent, LoadResString(IDS_OPEN_TITLE))
{
    // The name field is found by its object name, and that widget exists only in Qt's own dialog,
    // not in the desktop's.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilter(LoadResString(IDS_ALL_FILES_FILTER));
    setObjectName(QStringLiteral("openFileDialog"));
    // After the dialog's own handler, which runs first.
    if (QLineEdit *edit = NameEdit())
        connect(edit, &QLineEdit::textChanged, this, &COpenDialog::OnNameEdited);
}

QLineEdit *COpenDialog::NameEdit() const
{
    // This returns null if no such child exists, so every caller checks before using it.
    return findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

void COpenDialog::OnNameEdited(const QString &text)
{
    // Surrounding spaces are ignored, matching what accept() tests.
    if (!CSshLocation::IsSshText(text.trimmed()))
        return;
    // If the button box or its Open button cannot be found by name, nothing happens and the button
    // keeps the state the dialog gave it.
    if (auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
        if (QPushButton *open = buttons->button(QDialogButtonBox::Open))
            open->setEnabled(true);
}

void COpenDialog::accept()
{
    const QLineEdit *edit = NameEdit();
    const QString typed = edit ? edit->text().trimmed() : QString();
    if (CSshLocation::IsSshText(typed)) {
        m_strRemote = typed;
        // This skips QFileDialog::accept, which would look for the typed text as a file.
        QDialog::accept();
        return;
    }
    m_strRemote.clear();
    QFileDialog::accept();
}
