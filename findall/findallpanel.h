#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;
class QAbstractItemModel;

// The find-in-all-windows panel: the text, its mode, the live box, find and
// stop, the progress and the results grouped by window. It only shows;
// CFindAllController decides.
class CFindAllPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CFindAllPanel(QAbstractItemModel *model, QWidget *parent = nullptr);

    QLineEdit *TextEdit() const { return m_pText; }
    QCheckBox *RegexBox() const { return m_pRegex; }
    QCheckBox *CaseBox() const { return m_pCase; }
    QCheckBox *LiveBox() const { return m_pLive; }
    QPushButton *FindButton() const { return m_pFind; }
    QPushButton *StopButton() const { return m_pStop; }
    QProgressBar *Progress() const { return m_pProgress; }
    QLabel *Status() const { return m_pStatus; }
    QTreeView *Tree() const { return m_pTree; }

signals:
    void findRequested();
    void stopRequested();
    // F3 (forward) or Shift+F3 anywhere in the panel.
    void stepRequested(bool forward);

private:
    QLineEdit *m_pText;
    QCheckBox *m_pRegex;
    QCheckBox *m_pCase;
    QCheckBox *m_pLive;
    QPushButton *m_pFind;
    QPushButton *m_pStop;
    QProgressBar *m_pProgress;
    QLabel *m_pStatus;
    QTreeView *m_pTree;
};
