#pragma once

#include <QDialog>

#include <utility>
#include <vector>

class QFont;

// A modal dialog that holds its values in fields: the caller sets them, runs
// DoModal and reads them back after IDOK. The controls sit in Qt layouts and
// the dialog takes the size its contents need; it cannot be resized.
class CModalDialog : public QDialog
{
    Q_OBJECT
public:
    // Dialog results, as DoModal reports them.
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;

    // The control registered under id, or null.
    QWidget *GetDlgItem(int id) const;
    // Runs the dialog; IDOK or IDCANCEL.
    int DoModal();

protected:
    // A dialog with a caption, a close box and the dialog font; parent may be
    // null.
    CModalDialog(QWidget *parent, const QString &caption);
    // Runs once, when the dialog is first shown (after the caller has set
    // its fields): puts the fields into the controls.
    virtual void OnInitDialog() {}
    void showEvent(QShowEvent *event) override;

    // Registers control under id and names it name; returns it.
    template <typename T> T *Register(T *control, int id, const char *name)
    {
        Name(control, id, name);
        return control;
    }
    // Sets the tab order: each control is followed by the next.
    static void ChainTabOrder(std::initializer_list<QWidget *> controls);

private:
    void Name(QWidget *control, int id, const char *name);

    bool m_bInitDone = false;
    std::vector<std::pair<int, QWidget *>> m_controls;
};

// The font every dialog of the program is shown in.
QFont DialogFont();
