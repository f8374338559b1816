#pragma once

#include <QFileDialog>

class QLineEdit;

// The Open dialog: picks an existing file, or takes a file on another
// machine typed into its name field as ssh://[user@]host[:port]/path, as it
// is. Qt's own dialog, never the desktop's: the name field must take such a text.
class COpenDialog : public QFileDialog
{
    Q_OBJECT
public:
    explicit COpenDialog(QWidget *parent);
    // The ssh:// text the dialog was accepted with; empty when a file was picked.
    const QString &RemoteText() const { return m_strRemote; }
    void accept() override;

private:
    QLineEdit *NameEdit() const;
    // The dialog keeps its button off for a name that is no existing file.
    void OnNameEdited(const QString &text);

    QString m_strRemote;
};
