#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

// A borderless edit box for a status bar pane. Ctrl+Z, Ctrl+X, Ctrl+C and
// Ctrl+V act once per key press: a key that auto-repeats does nothing more,
// and the frame's shortcuts never see these keys while the box has the focus.
class CPaneEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CPaneEdit(QWidget *parent = nullptr);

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

// An up-down control: two arrow buttons that step a position within a range,
// without wrapping, and write it into a buddy edit box.
class CPaneSpin : public QWidget
{
    Q_OBJECT
public:
    explicit CPaneSpin(QWidget *parent = nullptr);

    void SetRange(int lower, int upper);
    // Brought into the range; the buddy shows the result.
    void SetPos(int pos);
    int GetPos() const { return m_nPos; }
    void SetBuddy(QLineEdit *buddy);

    QSize sizeHint() const override;

signals:
    // The position is about to change by delta (the arrows were used).
    void deltaPos(int pos, int delta);

private:
    void Step(int delta);

    QToolButton *m_pUp;
    QToolButton *m_pDown;
    QPointer<QLineEdit> m_pBuddy;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
};
