#include "mainframe/panecontrols.h"

#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool IsClipboardKey(const QKeyEvent *event)
{
    if (event->modifiers() != Qt::ControlModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Z:
    case Qt::Key_X:
    case Qt::Key_C:
    case Qt::Key_V:
        return true;
    default:
        return false;
    }
}

// Accepts only text that fits in its edit box's visible width.
class FitsWidthValidator : public QValidator
{
public:
    explicit FitsWidthValidator(CPaneEdit *edit) : QValidator(edit), m_pEdit(edit) {}
    State validate(QString &input, int &) const override
    {
        return m_pEdit->FitsWidth(input) ? Acceptable : Invalid;
    }

private:
    CPaneEdit *m_pEdit;
};

} // namespace

CPaneEdit::CPaneEdit(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
}

void CPaneEdit::SetLimitToWidth(bool on)
{
    m_bLimitToWidth = on;
    setValidator(on ? new FitsWidthValidator(this) : nullptr);
}

bool CPaneEdit::FitsWidth(const QString &text) const
{
    // The room QLineEdit gives its text: contents less the text margins and
    // the two pixels it keeps on each side for the cursor.
    const QMargins margins = textMargins();
    const int room = std::max(contentsRect().width(), m_nFullWidth) - margins.left() - margins.right() - 4;
    return fontMetrics().horizontalAdvance(text) <= room;
}

bool CPaneEdit::event(QEvent *event)
{
    // Claim the clipboard keys before any shortcut of the window sees them.
    if (event->type() == QEvent::ShortcutOverride && IsClipboardKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void CPaneEdit::keyPressEvent(QKeyEvent *event)
{
    if (IsClipboardKey(event)) {
        event->accept();
        if (event->isAutoRepeat())
            return;
        switch (event->key()) {
        case Qt::Key_Z:
            if (!isReadOnly())
                undo();
            break;
        case Qt::Key_X:
            if (!isReadOnly())
                cut();
            break;
        case Qt::Key_C:
            copy();
            break;
        case Qt::Key_V:
            if (!isReadOnly())
                paste();
            break;
        }
        return;
    }
    QLineEdit::keyPressEvent(event);
}

CPaneCheckBox::CPaneCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent) {}

CPaneSpin::CPaneSpin(QWidget *parent)
    : QWidget(parent), m_pUp(new QToolButton(this)), m_pDown(new QToolButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton *button : {m_pUp, m_pDown}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setIconSize(QSize(7, 4));
        layout->addWidget(button);
    }
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown->setArrowType(Qt::DownArrow);
    m_pUp->setAccessibleName(QStringLiteral("+1"));
    m_pDown->setAccessibleName(QStringLiteral("-1"));
    connect(m_pUp, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CPaneSpin::SetRange(int lower, int upper)
{
    m_nLower = qMin(lower, upper);
    m_nUpper = qMax(lower, upper);
    SetPos(m_nPos);
}

void CPaneSpin::SetPos(int pos)
{
    m_nPos = qBound(m_nLower, pos, m_nUpper);
    if (m_pBuddy)
        m_pBuddy->setText(QString::number(m_nPos));
}

void CPaneSpin::SetBuddy(QLineEdit *buddy)
{
    m_pBuddy = buddy;
    SetPos(m_nPos);
}

QSize CPaneSpin::sizeHint() const
{
    return QSize(20, 20);
}

void CPaneSpin::Step(int delta)
{
    const int wanted = qBound(m_nLower, m_nPos + delta, m_nUpper);
    if (wanted == m_nPos)
        return; // stops at the ends
    emit deltaPos(m_nPos, delta);
    SetPos(wanted);
}
