#include "favorites/dlgfavorite.h"

#include "platform/pathname.h"
#include "platform/settings.h"
#include "res/resource.h"
#include "res/strings.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Room for about this many characters of a path before the fields scroll.
constexpr int kFieldChars = 56;

} // namespace

void ShowFavoriteMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, LoadResString(IDS_APP_NAME), text, QMessageBox::Ok, parent);
    box.exec();
}

CDlgFavorite::CDlgFavorite(QWidget *parent) : CModalDialog(parent, LoadResString(IDS_FAVORITE_ADD_TITLE))
{
    setObjectName(QStringLiteral("favoriteAddDialog"));

    // Made in the order of the focus chain: the fields, then the buttons' box
    // (which hands the focus on to its first button).
    auto *intro = new QLabel(LoadResString(IDS_FAVORITE_ADD_INTRO), this);
    intro->setAlignment(Qt::AlignHCenter);
    auto *nameLabel = new QLabel(LoadResString(IDS_FAVORITE_NAME), this);
    m_pNameEdit = Register(new QLineEdit(this), IDC_NAME, "nameEdit");
    // The longest name the settings keep.
    m_pNameEdit->setMaxLength(int(Favorites::kMaxNameLength));
    m_pNameEdit->setMinimumWidth(m_pNameEdit->fontMetrics().averageCharWidth() * kFieldChars);
    auto *pathLabel = new QLabel(LoadResString(IDS_FAVORITE_PATH), this);
    m_pPathEdit = Register(new QLineEdit(this), IDC_PATH, "pathEdit");
    m_pPathEdit->setReadOnly(true);
    m_pPathEdit->setMinimumWidth(m_pPathEdit->fontMetrics().averageCharWidth() * kFieldChars);
    nameLabel->setBuddy(m_pNameEdit);
    pathLabel->setBuddy(m_pPathEdit);

    auto *buttons = new QDialogButtonBox(this); // the dialog's child before a button becomes its default
    buttons->setCenterButtons(true);
    m_pAddButton = Register(buttons->addButton(LoadResString(IDS_FAVORITE_ADD), QDialogButtonBox::AcceptRole), IDOK,
                            "addButton");
    m_pAddButton->setDefault(true);
    m_pCancelButton = Register(buttons->addButton(LoadResString(IDS_FAVORITE_CANCEL), QDialogButtonBox::RejectRole),
                               IDCANCEL, "cancelButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgFavorite::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgFavorite::reject);

    auto *fields = new QGridLayout;
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(m_pNameEdit, 0, 1);
    fields->addWidget(pathLabel, 1, 0);
    fields->addWidget(m_pPathEdit, 1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(intro);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    // The name, "추가", "취소", then the path: it is there to be read, not
    // typed into.
    ChainTabOrder({m_pCancelButton, m_pPathEdit});
}

void CDlgFavorite::OnInitDialog()
{
    // Shown only: the favourite keeps m_path with all its bytes.
    m_pPathEdit->setText(m_path.ToDisplay());
    m_pPathEdit->setCursorPosition(0);
    m_pNameEdit->clear();
    m_pNameEdit->setFocus(Qt::OtherFocusReason);
}

void CDlgFavorite::accept()
{
    const QString name = m_pNameEdit->text();
    if (name.isEmpty()) {
        ShowFavoriteMessage(this, LoadResString(IDS_FAVORITE_EMPTY_NAME));
        m_pNameEdit->setFocus();
        return;
    }
    m_strName = name;
    CModalDialog::accept();
}

bool AddFavoriteFromDialog(QWidget *parent, CSettings *settings, const CBytePath &path)
{
    if (path.IsEmpty()) {
        ShowFavoriteMessage(parent, LoadResString(IDS_FAVORITE_NO_FILE));
        return false;
    }
    CDlgFavorite dialog(parent);
    dialog.m_path = path;
    if (dialog.DoModal() != CModalDialog::IDOK || !settings)
        return false;
    if (settings->AddFavorite(dialog.m_strName, path, CSettings::Report::ByCaller))
        return true;
    ShowFavoriteMessage(parent, SaveFailedText(PathForDisplay(settings->FileName()), settings->LastSaveNotWritable()));
    return false;
}
