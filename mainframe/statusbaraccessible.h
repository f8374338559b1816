#pragma once

#include <QAccessibleWidget>
#include <QHash>

class CControlStatusBar;

// What assistive technology sees of the status bar: one child per pane, left
// to right. A pane covered by bound windows is represented by those windows;
// any other pane by a text element that reads what the pane shows (blank for a
// disabled pane, as it is drawn), so a screen reader reads the file size and
// the lock indicators.
class CControlStatusBarAccessible : public QAccessibleWidget
{
public:
    explicit CControlStatusBarAccessible(CControlStatusBar *bar);
    ~CControlStatusBarAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    // The text element of the pane with paneId, whether or not it is covered.
    QAccessibleInterface *PaneElement(unsigned paneId) const;

    // Makes Qt build this interface for every CControlStatusBar; idempotent.
    static void InstallFactory();

private:
    CControlStatusBar *Bar() const;
    QList<QAccessibleInterface *> Children() const;

    mutable QHash<unsigned, QAccessible::Id> m_paneElements;
};
