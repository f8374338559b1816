#include "app/aboutdlg.h"

#include "res/icons.h"
#include "res/resource.h"
#include "res/strings.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(LoadResString(IDS_ABOUT_TITLE));
    auto *icon = new QLabel(this);
    icon->setPixmap(LoadResIcon(IDR_MAINFRAME).pixmap(32, 32));
    auto *version = new QLabel(LoadResString(IDS_ABOUT_VERSION), this);
    auto *maker = new QLabel(LoadResString(IDS_ABOUT_COPYRIGHT), this);
    auto *buttons = new QDialogButtonBox(this);
    // The OK button gets AcceptRole, so clicking it makes the button box emit accepted, which the
    // next connection turns into accept().
    QPushButton *ok = buttons->addButton(LoadResString(IDS_ABOUT_OK), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(version, 0, 1);
    layout->addWidget(maker, 1, 1);
    layout->addWidget(buttons, 0, 2, 2, 1, Qt::AlignTop);
    // This comes after every widget is in the layout, so the hint covers them all and the dialog
    // cannot be resized.
    setFixedSize(sizeHint());
}
