#include "tabbar/mdiclientwnd.h"

#include "tabbar/doctabctrl.h"
#include "tabbar/tablayout.h"

#include <QChildEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace {

// The document area's layout while the tab bar is attached: the tracker
// decides where the bar and the MDI area go.
class CDocAreaLayout : public QLayout
{
public:
    CDocAreaLayout(CMdiClientWnd *tracker, QWidget *area) : m_pTracker(tracker), m_area(area) {}
    ~CDocAreaLayout() override = default;

    void addItem(QLayoutItem *) override {}
    QLayoutItem *itemAt(int index) const override { return index == 0 ? const_cast<QWidgetItem *>(&m_area) : nullptr; }
    QLayoutItem *takeAt(int) override { return nullptr; }
    int count() const override { return 1; }
    QSize sizeHint() const override { return m_area.sizeHint(); }
    QSize minimumSize() const override { return QSize(0, 0); }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        if (m_pTracker)
            m_pTracker->CalcWindowRect(rect);
    }

private:
    QPointer<CMdiClientWnd> m_pTracker;
    QWidgetItem m_area;
};

// Replaces the layout of container; the old one goes.
void ReplaceLayout(QWidget *container, QLayout *layout)
{
    delete container->layout();
    container->setLayout(layout);
}

} // namespace

CMdiClientWnd::CMdiClientWnd(QObject *parent) : QObject(parent) {}

CMdiClientWnd::~CMdiClientWnd()
{
    if (m_pTabs)
        m_pTabs->SetArea(nullptr);
    if (m_pArea) {
        m_pArea->removeEventFilter(this);
        m_pArea->viewport()->removeEventFilter(this);
    }
}

QMdiArea *CMdiClientWnd::MdiArea() const
{
    return m_pArea;
}

CDocTabCtrl *CMdiClientWnd::TabCtrl() const
{
    return m_pTabs;
}

CDocTabCtrl *CMdiClientWnd::CreateTabCtrl(QWidget *documentArea)
{
    return new CDocTabCtrl(documentArea);
}

bool CMdiClientWnd::AttachToFrame(QMdiArea *area)
{
    if (m_pArea || !area || !area->parentWidget())
        return false;
    CDocTabCtrl *tabs = CreateTabCtrl(area->parentWidget());
    if (!tabs)
        return false;
    m_pArea = area;
    m_pDocumentArea = area->parentWidget();
    m_pTabs = tabs;
    tabs->stackUnder(area); // the MDI area lies on the bar
    tabs->SetArea(area);
    connect(tabs, &CDocTabCtrl::layoutRequested, this, &CMdiClientWnd::RecalcLayout);
    tabs->show();

    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    connect(area, &QMdiArea::subWindowActivated, this, &CMdiClientWnd::OnWindowActivated);
    auto *layout = new CDocAreaLayout(this, area);
    m_pLayout = layout;
    ReplaceLayout(m_pDocumentArea, layout);

    RecalcLayout();
    tabs->RefreshTabs();
    return true;
}

bool CMdiClientWnd::DetachFromFrame()
{
    if (!m_pArea)
        return false;
    if (m_pTabs) {
        m_pTabs->SetArea(nullptr);
        delete m_pTabs;
    }
    m_pArea->removeEventFilter(this);
    m_pArea->viewport()->removeEventFilter(this);
    disconnect(m_pArea, nullptr, this, nullptr);
    if (m_pDocumentArea) {
        auto *layout = new QVBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_pArea);
        ReplaceLayout(m_pDocumentArea, layout);
    }
    m_pArea = nullptr;
    m_pDocumentArea = nullptr;
    return true;
}

void CMdiClientWnd::RecalcLayout()
{
    if (m_pDocumentArea)
        CalcWindowRect(m_pDocumentArea->contentsRect());
}

void CMdiClientWnd::CalcWindowRect(const QRect &rect)
{
    if (!m_pArea)
        return;
    // The bar counts as shown unless it was hidden with the MDI area.
    const bool barShown = m_pTabs && !m_pTabs->isHidden();
    const DocAreaLayout layout = barShown ? CalcDocAreaLayout(rect, true, m_pTabs->Border(), m_pTabs->TabRowHeight(),
                                                              m_pTabs->DisplayFrameWidth())
                                          : CalcDocAreaLayout(rect, false, 0, 0, 0);
    if (barShown && m_pTabs->geometry() != layout.bar)
        m_pTabs->setGeometry(layout.bar);
    if (m_pArea->geometry() != layout.mdi)
        m_pArea->setGeometry(layout.mdi);
}

void CMdiClientWnd::OnWindowActivated(QMdiSubWindow *window)
{
    if (!m_pTabs)
        return;
    const int tab = m_pTabs->FindTab(window);
    if (tab >= 0)
        m_pTabs->SelectTab(tab);
    m_pTabs->RequestRefresh();
}

bool CMdiClientWnd::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_pArea || !m_pTabs)
        return false;
    if (watched == m_pArea->viewport()) {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // A new document window: its tab comes with the pass after the
            // area has taken it in, and is selected by the one after that.
            if (auto *window = qobject_cast<QMdiSubWindow *>(static_cast<QChildEvent *>(event)->child())) {
                // What its tab is made of: the tab follows each change at once.
                window->installEventFilter(this);
                m_pTabs->RequestRefresh();
            }
            break;
        case QEvent::ChildRemoved: {
            // Sent by a closing window before it goes, and by one leaving the
            // area. One deleted outright is half destroyed by now: only its
            // address is used, and the layout waits for the area to let go of it.
            QObject *child = static_cast<QChildEvent *>(event)->child();
            const bool whole = qobject_cast<QMdiSubWindow *>(child) != nullptr;
            if (m_pTabs->RemoveTab(child, whole) && !whole)
                m_pTabs->SetLayoutPending();
            m_pTabs->RequestRefresh();
            break;
        }
        default:
            break;
        }
    } else if (qobject_cast<QMdiSubWindow *>(watched)) {
        switch (event->type()) {
        case QEvent::WindowTitleChange:
        case QEvent::ToolTipChange:
        case QEvent::WindowIconChange:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            m_pTabs->RequestRefresh();
            break;
        default:
            break;
        }
    } else if (watched == m_pArea) {
        switch (event->type()) {
        case QEvent::Resize:
            m_pTabs->SetLayoutPending();
            m_pTabs->RequestRefresh();
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            // Only when the area itself is shown or hidden, not its window.
            // With the bar hidden, the next layout gives the MDI area the
            // whole document area.
            m_pTabs->setVisible(event->type() == QEvent::ShowToParent);
            break;
        default:
            break;
        }
    }
    return false;
}
