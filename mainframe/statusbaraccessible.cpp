/*
 * Builds what assistive technology sees of the status bar. A factory hands Qt a
 * CControlStatusBarAccessible for each CControlStatusBar, and that interface works out its
 * children again on every query by walking the panes from left to right. A pane with bound windows
 * gives those windows' interfaces. Any other pane gives a CStatusPaneElement, which is made once
 * per pane id, registered with Qt and kept by its id in m_paneElements until the bar's interface
 * is destroyed. Each element finds its pane by id on every call, so it follows the pane when
 * others come or go.
 */
#include "mainframe/statusbaraccessible.h"

#include "mainframe/controlstatusbar.h"
#include "platform/accessibleleaf.h"

namespace {

// One pane of the bar, known by its id so that it survives insertions.
class CStatusPaneElement : public CAccessibleLeaf
{
public:
    CStatusPaneElement(CControlStatusBar *bar, unsigned paneId) : CAccessibleLeaf(bar), m_nPaneID(paneId) {}

    // Valid only while the bar still exists (the owner pointer becomes null when it goes) and the
    // bar still maps the id to an index.
    bool isValid() const override { return Bar() && Index() >= 0; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return QString();
        const int index = Index();
        // A disabled pane is drawn blank: read it blank too.
        if (Bar()->GetPaneStyle(index) & SBPS_DISABLED)
            return QString();
        return Bar()->GetPaneText(index);
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // The bar gives the item's rectangle in its own coordinates, and assistive tools want it
        // in screen coordinates.
        return OnScreen(Bar(), Bar()->GetItemRect(Index()));
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        if (!isValid() || !Bar()->isVisible())
            state.invisible = true;
        return state;
    }

private:
    CControlStatusBar *Bar() const { return static_cast<CControlStatusBar *>(Owner()); }
    // A missing bar gives -1, and isValid treats any negative index as a pane that is no longer
    // there.
    int Index() const { return Bar() ? Bar()->CommandToIndex(m_nPaneID) : -1; }

    unsigned m_nPaneID;
};

QAccessibleInterface *StatusBarFactory(const QString &className, QObject *object)
{
    // Returning null for every other class lets Qt ask its other factories.
    if (className == QLatin1String("CControlStatusBar") && object && object->isWidgetType())
        return new CControlStatusBarAccessible(static_cast<CControlStatusBar *>(object));
    return nullptr;
}

} // namespace

CControlStatusBarAccessible::CControlStatusBarAccessible(CControlStatusBar *bar)
    : QAccessibleWidget(bar, QAccessible::StatusBar)
{
}

CControlStatusBarAccessible::~CControlStatusBarAccessible()
{
    // Once registered, an element is held in Qt's cache under its id, so it is deleted through
    // that id.
    for (QAccessible::Id id : std::as_const(m_paneElements))
        QAccessible::deleteAccessibleInterface(id);
}

void CControlStatusBarAccessible::InstallFactory()
{
    // The static is initialised once, so later calls install nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(StatusBarFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

CControlStatusBar *CControlStatusBarAccessible::Bar() const
{
    return static_cast<CControlStatusBar *>(widget());
}

QAccessibleInterface *CControlStatusBarAccessible::PaneElement(unsigned paneId) const
{
    CControlStatusBar *bar = Bar();
    if (!bar || bar->CommandToIndex(paneId) < 0)
        return nullptr;
    if (auto it = m_paneElements.constFind(paneId); it != m_paneElements.constEnd())
        return QAccessible::accessibleInterface(*it);
    QAccessibleInterface *element = new CStatusPaneElement(bar, paneId);
    // Qt keeps the registered element; only its id is cached here, and a second call with the same
    // id finds it at the lookup above.
    m_paneElements.insert(paneId, QAccessible::registerAccessibleInterface(element));
    return element;
}

QList<QAccessibleInterface *> CControlStatusBarAccessible::Children() const
{
    QList<QAccessibleInterface *> children;
    CControlStatusBar *bar = Bar();
    if (!bar)
        return children;
    for (int i = 0; i < bar->GetCount(); ++i) {
        const unsigned id = bar->GetItemID(i);
        bool covered = false;
        // Several windows may be bound to one pane, and each one with an interface is added. A
        // pane whose bound windows have no interface still gets its text element.
        for (const PaneControl &control : bar->Controls()) {
            if (control.nPaneID != id || !control.window)
                continue;
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control.window)) {
                children.append(iface);
                covered = true;
            }
        }
        if (!covered)
            if (QAccessibleInterface *element = PaneElement(id))
                children.append(element);
    }
    return children;
}

int CControlStatusBarAccessible::childCount() const
{
    return int(Children().size());
}

QAccessibleInterface *CControlStatusBarAccessible::child(int index) const
{
    // An index out of range gives null through value().
    return Children().value(index);
}

int CControlStatusBarAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Gives -1 for an interface that is not among the current children.
    return int(Children().indexOf(const_cast<QAccessibleInterface *>(child)));
}
