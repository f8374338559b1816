#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

// A borderless edit box for a status bar pane. Ctrl+Z, Ctrl+X, Ctrl+C and
// Ctrl+V act once per key press: a key that auto-repeats does nothing more,
// and the frame's shortcuts never see these keys while the box has the focus.
class CPaneEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CPaneEdit(QWidget *parent = nullptr);

    // At its full width when the bar has room.
    QSize sizeHint() const override;

    // Refuses text that would not fit in the visible width, so the box never
    // scrolls sideways.
    void SetLimitToWidth(bool on);
    // The width the box has when its window has room for it; narrowed below
    // it, the box takes as much text as at that width and scrolls.
    void SetFullWidth(int width) { m_nFullWidth = width; }
    // Whether text fits in the box as it is sized now, or at its full width
    // when that is more.
    bool FitsWidth(const QString &text) const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_bLimitToWidth = false;
    int m_nFullWidth = 0;
};

// The check box of a status bar pane.
class CPaneCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit CPaneCheckBox(const QString &text, QWidget *parent = nullptr);
};

// The count of context lines: a number that only its arrows change, within
// its range and without wrapping; it takes no typing, and the keyboard's
// arrow keys and the mouse wheel leave it as it is.
class CPaneSpin : public QSpinBox
{
    Q_OBJECT
public:
    explicit CPaneSpin(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
