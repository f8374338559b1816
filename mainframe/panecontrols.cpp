#include "mainframe/panecontrols.h"

#include <QKeyEvent>
#include <QValidator>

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

QSize CPaneEdit::sizeHint() const
{
    const QSize natural = QLineEdit::sizeHint();
    return m_nFullWidth > 0 ? QSize(m_nFullWidth, natural.height()) : natural;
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

CPaneSpin::CPaneSpin(QWidget *parent) : QSpinBox(parent)
{
    setWrapping(false);
    // Its text box only shows the number; the arrows still step it.
    lineEdit()->setReadOnly(true);
}

void CPaneSpin::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->accept();
        return;
    default:
        QSpinBox::keyPressEvent(event);
    }
}

void CPaneSpin::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}
