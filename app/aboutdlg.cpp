#include "app/aboutdlg.h"

#include "res/icons.h"
#include "res/resource.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("Lumvue 정보"));
    auto *icon = new QLabel(this);
    icon->setPixmap(LoadResIcon(IDR_MAINFRAME).pixmap(32, 32));
    auto *version = new QLabel(QStringLiteral("Lumvue Version 1.7"), this);
    auto *maker = new QLabel(QStringLiteral("Copyright (C) Orvana(주)"), this);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(version, 0, 1);
    layout->addWidget(maker, 1, 1);
    layout->addWidget(buttons, 0, 2, 2, 1, Qt::AlignTop);
    setFixedSize(sizeHint());
}
