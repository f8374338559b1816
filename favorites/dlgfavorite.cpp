#include "favorites/dlgfavorite.h"

#include "favorites/favoritegeometry.h"
#include "platform/pathname.h"
#include "platform/settings.h"
#include "res/resource.h"
#include "res/strings.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

QSize DialogBaseUnits(const QFont &font)
{
    const QFontMetrics metrics(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    return QSize(std::max(1, width), std::max(1, metrics.height()));
}

void ShowFavoriteMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, LoadResString(IDS_APP_NAME), text, QMessageBox::Ok, parent);
    box.exec();
}

CDlgFavorite::CDlgFavorite(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("favoriteAddDialog"));
    setWindowTitle(LoadResString(IDS_FAVORITE_ADD_TITLE));
    const QSize base = DialogBaseUnits(font());
    auto place = [base](QWidget *widget, int left, int top, int width, int height) {
        widget->setGeometry(DialogUnitsToPixels(QRect(left, top, width, height), base.width(), base.height()));
    };

    auto *intro = new QLabel(LoadResString(IDS_FAVORITE_ADD_INTRO), this);
    place(intro, 50, 7, 167, 8);
    auto *nameLabel = new QLabel(LoadResString(IDS_FAVORITE_NAME), this);
    place(nameLabel, 7, 26, 22, 8);
    m_pNameEdit = new QLineEdit(this);
    m_pNameEdit->setObjectName(QStringLiteral("nameEdit"));
    // The longest name the store keeps.
    m_pNameEdit->setMaxLength(int(Favorites::kMaxNameLength));
    place(m_pNameEdit, 33, 24, 228, 12);
    auto *pathLabel = new QLabel(LoadResString(IDS_FAVORITE_PATH), this);
    place(pathLabel, 7, 44, 22, 8);
    m_pPathEdit = new QLineEdit(this);
    m_pPathEdit->setObjectName(QStringLiteral("pathEdit"));
    m_pPathEdit->setReadOnly(true);
    place(m_pPathEdit, 33, 41, 228, 12);
    m_pAddButton = new QPushButton(LoadResString(IDS_FAVORITE_ADD), this);
    m_pAddButton->setObjectName(QStringLiteral("addButton"));
    m_pAddButton->setDefault(true);
    place(m_pAddButton, 80, 63, 50, 14);
    m_pCancelButton = new QPushButton(LoadResString(IDS_FAVORITE_CANCEL), this);
    m_pCancelButton->setObjectName(QStringLiteral("cancelButton"));
    place(m_pCancelButton, 137, 63, 50, 14);
    nameLabel->setBuddy(m_pNameEdit);
    pathLabel->setBuddy(m_pPathEdit);

    setTabOrder(m_pNameEdit, m_pAddButton);
    setTabOrder(m_pAddButton, m_pCancelButton);
    setTabOrder(m_pCancelButton, m_pPathEdit);

    connect(m_pAddButton, &QPushButton::clicked, this, &CDlgFavorite::accept);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CDlgFavorite::reject);
    setFixedSize(DialogUnitsToPixels(QRect(0, 0, 268, 84), base.width(), base.height()).size());
}

int CDlgFavorite::exec()
{
    // Shown only: the favourite keeps m_path with all its bytes.
    m_pPathEdit->setText(m_path.ToDisplay());
    m_pPathEdit->setCursorPosition(0);
    m_pNameEdit->clear();
    m_pNameEdit->setFocus();
    return QDialog::exec();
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
    QDialog::accept();
}

bool AddFavoriteFromDialog(QWidget *parent, CSettings *settings, const CBytePath &path)
{
    if (path.IsEmpty()) {
        ShowFavoriteMessage(parent, LoadResString(IDS_FAVORITE_NO_FILE));
        return false;
    }
    CDlgFavorite dialog(parent);
    dialog.m_path = path;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!settings)
        return false;
    if (settings->AddFavorite(dialog.m_strName, path, CSettings::Report::ByCaller))
        return true;
    ShowFavoriteMessage(parent, SaveFailedText(PathForDisplay(settings->FileName()), settings->LastSaveNotWritable()));
    return false;
}
