#include "platform/documentarea.h"

#include "platform/docview.h"

#include <QMdiArea>
#include <QVBoxLayout>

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
    m_pMdiArea->addSubWindow(child);
    emit documentWindowAdded(child);
}

void CDocumentArea::NotifyRemoved(CMDIChildWnd *child)
{
    emit documentWindowRemoved(child);
}
