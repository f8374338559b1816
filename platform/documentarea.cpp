#include "platform/documentarea.h"

#include "platform/docview.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

CDocumentArea::CDocumentArea(QWidget *parent) : QWidget(parent), m_pMdiArea(new QMdiArea(this))
{
    setObjectName(QStringLiteral("documentArea"));
    m_pMdiArea->setObjectName(QStringLiteral("mdiClient"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *window) {
        emit documentWindowActivated(qobject_cast<CMDIChildWnd *>(window));
    });
}

CDocumentArea::~CDocumentArea()
{
    // The document windows go with the MDI area below; nobody is told then.
    disconnect(m_pMdiArea, nullptr, this, nullptr);
    // Also those that were closed and wait for their deferred deletion: they
    // have left the MDI area's list but not yet the area.
    for (CMDIChildWnd *child : m_pMdiArea->findChildren<CMDIChildWnd *>())
        child->m_pArea = nullptr;
}

void CDocumentArea::SetLayout(QLayout *layout)
{
    if (!layout || layout == this->layout())
        return;
    delete this->layout();
    setLayout(layout);
}

void CDocumentArea::AddDocumentWindow(CMDIChildWnd *child)
{
    if (!child)
        return;
    child->m_pArea = this;
    if (HoldsActivation())
        Hold(child); // before the area takes it: nothing activates it then
    m_pMdiArea->addSubWindow(child);
    emit documentWindowAdded(child);
}

void CDocumentArea::NotifyRemoved(CMDIChildWnd *child)
{
    emit documentWindowRemoved(child);
}

void CDocumentArea::ActivateDocumentWindow(QMdiSubWindow *window)
{
    if (!window)
        return;
    if (HoldsActivation())
        m_pWanted = window;
    else
        m_pMdiArea->setActiveSubWindow(window);
}

void CDocumentArea::Hold(QMdiSubWindow *window)
{
    // A window that is not enabled does not activate itself when it comes
    // into view, and the MDI area does not activate it either. One disabled
    // by others stays as it is.
    if (!window->isEnabled())
        return;
    window->setEnabled(false);
    m_held.append(window);
}

void CDocumentArea::RestoreHeldOutOfView()
{
    if (!HoldsActivation() || m_pMdiArea->isVisible())
        return;
    // Restored out of view, a window shows nothing: Qt puts the buttons of a
    // maximised window that comes into view into the menu bar, and takes
    // them out again when it is restored, and each time the widgets leave
    // the main window Qt walks every widget the main window holds.
    QMdiSubWindow *current = m_pMdiArea->currentSubWindow();
    for (const QPointer<QMdiSubWindow> &window : std::as_const(m_held)) {
        if (window && window != current && window->isMaximized()) {
            RestoreQuietly(window);
            m_restored.append(window);
        }
    }
}

void CDocumentArea::RestoreQuietly(QMdiSubWindow *window)
{
    // Nobody hears of the restore: the MDI area would raise the window over
    // the others, visiting every window for each one restored (the window
    // to be active is raised at the end), and a restored window is given its
    // place here.
    const QSignalBlocker quiet(window);
    window->showNormal();
}

void CDocumentArea::ReleaseHold()
{
    const QList<QPointer<QMdiSubWindow>> held = std::exchange(m_held, {});
    const QList<QPointer<QMdiSubWindow>> restored = std::exchange(m_restored, {});
    QPointer<QMdiSubWindow> wanted = std::exchange(m_pWanted, nullptr);
    if (!wanted)
        wanted = m_pMdiArea->currentSubWindow();

    const bool inView = m_pMdiArea->isVisible();
    if (inView) {
        // Activating the windows one after another would have restored each
        // maximised one as the next came; restored while still disabled,
        // none activates itself. (Out of view they stay maximised, as the
        // MDI area leaves them then.)
        QList<QPointer<QMdiSubWindow>> placed = restored;
        for (const QPointer<QMdiSubWindow> &window : held) {
            if (window && window != wanted && window->isMaximized()) {
                RestoreQuietly(window);
                placed.append(window);
            }
        }
        // Those restored before the area was laid out take their places now.
        for (const QPointer<QMdiSubWindow> &window : std::as_const(placed))
            if (auto *child = qobject_cast<CMDIChildWnd *>(window.data()); child && !child->isMaximized()
                && !child->isMinimized())
                child->GiveSizeOfItsOwn();
    }
    for (const QPointer<QMdiSubWindow> &window : held)
        if (window)
            window->setEnabled(true);

    // (The current window, the first of the MDI area's activation order, is
    // the one last added while none was activated.)
    if (wanted && wanted != m_pMdiArea->activeSubWindow())
        m_pMdiArea->setActiveSubWindow(wanted);
    else if (wanted)
        wanted->raise(); // the restored windows were raised over it
}

CDocumentArea::ActivationHold::ActivationHold(CDocumentArea *area) : m_pArea(area)
{
    if (!area)
        return;
    if (area->m_nHolds++ > 0)
        return;
    QMdiSubWindow *current = area->m_pMdiArea->currentSubWindow();
    for (QMdiSubWindow *window : area->m_pMdiArea->subWindowList())
        if (window != current)
            area->Hold(window);
}

CDocumentArea::ActivationHold::~ActivationHold()
{
    if (m_pArea && --m_pArea->m_nHolds == 0)
        m_pArea->ReleaseHold();
}
