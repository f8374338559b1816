#pragma once

#include <QAccessibleWidget>
#include <QHash>

class CIconButton;
class CIconListBox;
class QListWidgetItem;

// Makes Qt build the interfaces below for every CIconListBox and CIconButton;
// idempotent.
void InstallFavoritesAccessibility();

// What assistive technology sees of an icon list: a list with one child per
// row, named by the row's text, with its selected, focused and disabled states.
class CIconListBoxAccessible : public QAccessibleWidget
{
public:
    explicit CIconListBoxAccessible(CIconListBox *list);
    ~CIconListBoxAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    CIconListBox *List() const;
    QAccessibleInterface *Element(QListWidgetItem *item) const;

    mutable QHash<QListWidgetItem *, QAccessible::Id> m_rowElements;
};

// An icon button as a push button that can be pressed. Its name is the
// accessible name, else its text, else its tool tip.
class CIconButtonAccessible : public QAccessibleWidget
{
public:
    explicit CIconButtonAccessible(CIconButton *button);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    CIconButton *Button() const;
};
