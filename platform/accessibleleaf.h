#pragma once

#include <QAccessibleInterface>
#include <QPointer>
#include <QRect>
#include <QWidget>

// An element that a self-drawn widget shows without a widget of its own (a
// row of a list, a pane of a bar), as assistive technology sees it: it has no
// object and no children, lives in the window of the widget that draws it and
// has that widget's interface as its parent. A subclass says whether it is
// still there and what it is: its text, rectangle, role and state.
class CAccessibleLeaf : public QAccessibleInterface
{
public:
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_pOwner ? m_pOwner->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_pOwner); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    // The element's text is the owner's to change.
    void setText(QAccessible::Text, const QString &) override {}

protected:
    explicit CAccessibleLeaf(QWidget *owner) : m_pOwner(owner) {}

    // The widget that draws the element; null once it has gone.
    QWidget *Owner() const { return m_pOwner; }
    // local, a rectangle in widget's coordinates, on the screen.
    static QRect OnScreen(const QWidget *widget, const QRect &local)
    {
        return QRect(widget->mapToGlobal(local.topLeft()), local.size());
    }

private:
    QPointer<QWidget> m_pOwner;
};
