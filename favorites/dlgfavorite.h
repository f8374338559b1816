#pragma once

#include "dialogs/modaldialog.h"
#include "platform/bytepath.h"

#include <QString>

class CSettings;
class QLineEdit;
class QPushButton;

// "즐겨찾기 추가": names the file shown in the read-only path field. A value
// holder: set m_path, run it, read m_strName after it ended with IDOK. "추가"
// refuses an empty name with a message and keeps the dialog open; any other
// name, blanks included, is taken as typed.
class CDlgFavorite : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDC_NAME = 1009;
    static constexpr int IDC_PATH = 1010;

    explicit CDlgFavorite(QWidget *parent = nullptr);

    void accept() override;

    QLineEdit *NameEdit() const { return m_pNameEdit; }
    QLineEdit *PathEdit() const { return m_pPathEdit; }
    QPushButton *AddButton() const { return m_pAddButton; }
    QPushButton *CancelButton() const { return m_pCancelButton; }

    QString m_strName;
    CBytePath m_path;

protected:
    void OnInitDialog() override;

private:
    QLineEdit *m_pNameEdit;
    QLineEdit *m_pPathEdit;
    QPushButton *m_pAddButton;
    QPushButton *m_pCancelButton;
};

// The add-to-favourites command for the file at path (empty: no file open).
// Without a path it says "열려있는 파일이 없습니다." and shows no dialog;
// otherwise it runs CDlgFavorite and stores the name it ends with in settings
// (none: nothing is kept), saying in a message box when that failed. True
// when a favourite was stored.
bool AddFavoriteFromDialog(QWidget *parent, CSettings *settings, const CBytePath &path);

// A modal message box with the program's name as its caption and an OK
// button, as the favourites show their messages.
void ShowFavoriteMessage(QWidget *parent, const QString &text);
