/*
 * Gives assistive technology a view of the favourites icon list and icon buttons. A factory,
 * installed once, hands out a list interface for each CIconListBox and a button interface for each
 * CIconButton. The list interface makes one row element per item on demand, registers it with Qt,
 * and keeps its id keyed by the item pointer. It releases the elements of items that have left the
 * list. The button interface adds a press action and the pressed state to the base widget
 * interface.
 */
#include "favorites/favoritesaccessible.h"

#include "favorites/iconbutton.h"
#include "favorites/iconlistbox.h"
#include "platform/accessibleleaf.h"

namespace {

// One row of the list, known by its item so that it survives insertions and
// removals above it.
class CIconListRowElement : public CAccessibleLeaf
{
public:
    CIconListRowElement(CIconListBox *list, QListWidgetItem *item) : CAccessibleLeaf(list), m_pItem(item) {}

    // row() gives -1 once the item has been taken out of the list, so an element outlives its row
    // only as an invalid element.
    bool isValid() const override { return Row() >= 0; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return QString();
        return List()->ItemText(Row());
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // visualItemRect() is relative to the viewport, so the viewport is passed along with the
        // rectangle.
        return OnScreen(List()->viewport(), List()->visualItemRect(m_pItem));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const int row = Row();
        if (row < 0) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.multiSelectable = true;
        state.extSelectable = true;
        CIconListBox *list = List();
        state.selected = m_pItem->isSelected();
        state.focused = list->hasFocus() && list->currentRow() == row;
        state.disabled = !list->isEnabled() || list->IsItemDisabled(row);
        const QRect local = list->visualItemRect(m_pItem);
        // A row scrolled out of the viewport, or any row of a hidden list, is reported as both
        // invisible and offscreen.
        if (!list->isVisible() || !list->viewport()->rect().intersects(local))
            state.invisible = state.offscreen = true;
        return state;
    }

private:
    CIconListBox *List() const { return static_cast<CIconListBox *>(Owner()); }
    // Without an owner the row is -1, which makes the element invalid rather than dereferencing a
    // null list.
    int Row() const { return List() ? List()->row(m_pItem) : -1; }

    QListWidgetItem *m_pItem; // compared only, never used once gone from the list
};

QAccessibleInterface *FavoritesFactory(const QString &, QObject *object)
{
    if (auto *list = qobject_cast<CIconListBox *>(object))
        return new CIconListBoxAccessible(list);
    if (auto *button = qobject_cast<CIconButton *>(object))
        return new CIconButtonAccessible(button);
    return nullptr;
}

} // namespace

void InstallFavoritesAccessibility()
{
    // The function-local static runs the lambda once per process, so the factory is installed once
    // however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(FavoritesFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

CIconListBoxAccessible::CIconListBoxAccessible(CIconListBox *list) : QAccessibleWidget(list, QAccessible::List) {}

CIconListBoxAccessible::~CIconListBoxAccessible()
{
    // Row elements were registered with Qt, so they are released through their ids rather than
    // deleted directly.
    for (QAccessible::Id id : std::as_const(m_rowElements))
        QAccessible::deleteAccessibleInterface(id);
}

CIconListBox *CIconListBoxAccessible::List() const
{
    return static_cast<CIconListBox *>(widget());
}

QAccessibleInterface *CIconListBoxAccessible::Element(QListWidgetItem *item) const
{
    // Elements of rows that have gone are dropped first, so that an item
    // made later at the same address gets an element of its own.
    CIconListBox *list = List();
    for (auto it = m_rowElements.begin(); it != m_rowElements.end();) {
        if (list->row(it.key()) < 0) {
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_rowElements.erase(it);
        } else {
            ++it;
        }
    }
    if (auto it = m_rowElements.constFind(item); it != m_rowElements.constEnd())
        return QAccessible::accessibleInterface(*it);
    // Registering gives the element an id under Qt's ownership; both the purge above and the
    // destructor release it through that id.
    QAccessibleInterface *element = new CIconListRowElement(list, item);
    m_rowElements.insert(item, QAccessible::registerAccessibleInterface(element));
    return element;
}

int CIconListBoxAccessible::childCount() const
{
    CIconListBox *list = List();
    return list ? list->count() : 0;
}

QAccessibleInterface *CIconListBoxAccessible::child(int index) const
{
    CIconListBox *list = List();
    if (!list || index < 0 || index >= list->count())
        return nullptr;
    return Element(list->item(index));
}

int CIconListBoxAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    CIconListBox *list = List();
    if (!list || !child)
        return -1;
    for (auto it = m_rowElements.constBegin(); it != m_rowElements.constEnd(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == child)
            return list->row(it.key());
    return -1;
}

QAccessibleInterface *CIconListBoxAccessible::childAt(int x, int y) const
{
    CIconListBox *list = List();
    if (!list)
        return nullptr;
    // childAt() gets screen coordinates, while itemAt() wants viewport coordinates.
    const QPoint local = list->viewport()->mapFromGlobal(QPoint(x, y));
    QListWidgetItem *item = list->itemAt(local);
    return item ? Element(item) : nullptr;
}

CIconButtonAccessible::CIconButtonAccessible(CIconButton *button)
    : QAccessibleWidget(button, QAccessible::PushButton)
{
}

CIconButton *CIconButtonAccessible::Button() const
{
    return static_cast<CIconButton *>(widget());
}

QString CIconButtonAccessible::text(QAccessible::Text t) const
{
    CIconButton *button = Button();
    if (t == QAccessible::Name) {
        if (!button->accessibleName().isEmpty())
            return button->accessibleName();
        // The ampersand of a mnemonic is dropped, so a text of "&Open" gives the name "Open".
        QString label = button->text();
        label.remove(QLatin1Char('&'));
        if (!label.isEmpty())
            return label;
        return button->toolTip();
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State CIconButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = Button()->isDown();
    return state;
}

QStringList CIconButtonAccessible::actionNames() const
{
    QStringList names;
    // The press action is offered only while the button is enabled, and it comes before the base
    // class's actions.
    if (widget()->isEnabled())
        names << pressAction();
    return names + QAccessibleWidget::actionNames();
}

void CIconButtonAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction()) {
        if (Button()->isEnabled())
            Button()->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList CIconButtonAccessible::keyBindingsForAction(const QString &actionName) const
{
    // Pressing has no key binding of its own; the other actions keep the base class's bindings.
    if (actionName == pressAction())
        return QStringList();
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
