#include "tabbar/doctabctrl.h"
#include "tabbar/freshnesswords.h"

#include "platform/docview.h"
#include "platform/freshness.h"
#include "platform/tabtitle.h"
#include "res/resource.h"
#include "res/strings.h"
#include "tabbar/tablayout.h"

#include <QAccessibleWidget>
#include <QDateTime>
#include <QHash>
#include <QDragMoveEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include <algorithm>

namespace {

// The bar paints its border and the display area's frame itself; the tabs
// inside are the QTabBar's, with their own interface.
QAccessibleInterface *DocTabCtrlFactory(const QString &, QObject *object)
{
    if (auto *bar = qobject_cast<CDocTabCtrl *>(object))
        return new QAccessibleWidget(bar, QAccessible::PageTabList);
    return nullptr;
}

// A '&' in a file name is a character, not a mnemonic.
QString TabText(const QString &title)
{
    QString text = title;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The title obj gives its tab, if it names its own.
QString AskTabTitle(const QObject *obj)
{
    const auto *source = dynamic_cast<const CTabTitleSource *>(obj);
    return source ? source->TabTitle() : QString();
}

// The class name of a window, made into a string once per class.
QString ClassNameOf(const QObject *obj)
{
    static QHash<const QMetaObject *, QString> nameOfClass;
    const QMetaObject *meta = obj->metaObject();
    auto it = nameOfClass.constFind(meta);
    if (it == nameOfClass.cend())
        it = nameOfClass.insert(meta, QString::fromLatin1(meta->className()));
    return *it;
}

// What a document window's view says of its file, or null for a window
// that is not a followed file's.
const CFreshnessSource *FreshnessOf(const QMdiSubWindow *window)
{
    const auto *child = qobject_cast<const CMDIChildWnd *>(window);
    return child ? dynamic_cast<const CFreshnessSource *>(child->GetActiveView()) : nullptr;
}

// The mark of a tab: a filled circle while following, a hollow triangle while
// waiting, a filled square when stopped; a dot in the upper right corner for
// unseen data. Outlined in the text colour so that each shape stands out on
// light and dark tabs alike, and told apart by shape, not colour alone.
QIcon DrawFreshnessMark(CFreshness::State state, bool unseen, const QPalette &palette, qreal dpr)
{
    constexpr int kSize = 16;
    QPixmap pixmap(QSize(kSize, kSize) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.color(QPalette::WindowText), 1.2));
    const QRectF box(2.5, 3.5, 10, 10);
    switch (state) {
    case CFreshness::State::Following:
        painter.setBrush(QColor(0x2e, 0xa0, 0x43));
        painter.drawEllipse(box);
        break;
    case CFreshness::State::Waiting: {
        painter.setPen(QPen(QColor(0xd0, 0x8a, 0x00), 2.0));
        painter.setBrush(Qt::NoBrush);
        const QPointF triangle[] = {{box.center().x(), box.top()}, box.bottomRight(), box.bottomLeft()};
        painter.drawPolygon(triangle, 3);
        painter.setPen(QPen(palette.color(QPalette::WindowText), 0.8));
        painter.drawPolygon(triangle, 3);
        break;
    }
    case CFreshness::State::Stopped:
        painter.setBrush(QColor(0x8a, 0x8a, 0x8a));
        painter.drawRect(box.adjusted(1, 1, -1, -1));
        break;
    }
    if (unseen) {
        painter.setPen(QPen(palette.color(QPalette::Base), 1.0));
        painter.setBrush(QColor(0x2f, 0x6f, 0xdf));
        painter.drawEllipse(QRectF(10, 0.5, 5.5, 5.5));
    }
    painter.end();
    return QIcon(pixmap);
}

} // namespace

CDocTabCtrl::CDocTabCtrl(QWidget *parent) : QWidget(parent), m_pTabBar(new QTabBar(this))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(DocTabCtrlFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setObjectName(QStringLiteral("docTabs"));
    setAccessibleName(LoadResString(IDS_DOC_TABS));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);

    m_pTabBar->setObjectName(QStringLiteral("docTabRow"));
    m_pTabBar->setFocusPolicy(Qt::NoFocus); // the tabs never take the keyboard focus
    m_pTabBar->setElideMode(Qt::ElideNone); // a tab shows its whole title
    m_pTabBar->setUsesScrollButtons(true);  // one row; the rest is scrolled to
    m_pTabBar->setExpanding(false);
    m_pTabBar->setDrawBase(false); // the display area's frame is drawn below the row
    m_pTabBar->installEventFilter(this);
    connect(m_pTabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_bUpdating)
            OnSelChange(index);
    });
}

CDocTabCtrl::~CDocTabCtrl() = default;

void CDocTabCtrl::SetArea(QMdiArea *area)
{
    m_pArea = area;
    if (area)
        m_refreshTimer.start(kRefreshPeriodMs, Qt::CoarseTimer, this);
    else
        m_refreshTimer.stop();
}

QString CDocTabCtrl::GetTabTitle(const QMdiSubWindow *window)
{
    if (!window)
        return QString();
    QString answered = AskTabTitle(window);
    if (answered.isEmpty())
        answered = AskTabTitle(window->widget());
    QString documentTitle;
    if (const auto *child = qobject_cast<const CMDIChildWnd *>(window))
        if (const CDocument *doc = child->GetActiveDocument()) {
            documentTitle = doc->GetTitle();
            // A second window on one document is told apart as its caption is.
            if (child->GetWindowNumber() > 0 && !documentTitle.isEmpty())
                documentTitle += QLatin1Char(':') + QString::number(child->GetWindowNumber());
        }
    return RawTabTitle(answered, documentTitle, window->windowTitle());
}

void CDocTabCtrl::RefreshTabs()
{
    QMdiArea *area = m_pArea;
    if (!area)
        return;
    QMdiSubWindow *active = area->currentSubWindow();
    QList<DocWindowState> windows;
    if (active) {
        // In the order they appeared, so that windows opened together (files
        // given on the command line) get their tabs in that order too.
        const QList<QMdiSubWindow *> all = area->subWindowList(QMdiArea::CreationOrder);
        windows.reserve(all.size());
        for (const QMdiSubWindow *w : all) {
            // A view whose file cannot be shown puts the reason in its
            // window's tool tip; the tab repeats it.
            windows.append({w, ClassNameOf(w), GetTabTitle(w),
                            !w->isHidden(), true, !w->windowIcon().isNull(), w->toolTip()});
        }
    }
    bool changed = false;
    {
        const RowChanges changes(this);
        changed = m_tabs.RefreshTabs(windows, active, m_bLayoutPending, *this);
        ShowFreshness();
    }

    if (changed) {
        PlaceTabRow();
        RecalcLayout();
        // After the layout: the area's resize that it caused is taken in.
        m_bLayoutPending = false;
    }
}

void CDocTabCtrl::ShowFreshness()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!m_bFreshnessStale && m_nFreshnessChanges == CFreshness::Changes()
        && (m_nextWordsChange.isNull() || now < m_nextWordsChange))
        return;
    m_bFreshnessStale = false;
    m_nFreshnessChanges = CFreshness::Changes();
    m_nextWordsChange = QDateTime();
    const auto noteWordsChange = [this](const QDateTime &when) {
        if (!when.isNull() && (m_nextWordsChange.isNull() || when < m_nextWordsChange))
            m_nextWordsChange = when;
    };
    // The live windows, looked up by address: a tab whose window has gone is
    // never touched.
    QList<const void *> live;
    if (m_pArea)
        for (const QMdiSubWindow *w : m_pArea->subWindowList())
            live.append(w);
    std::sort(live.begin(), live.end());
    const RowChanges changes(this);
    const int count = int(std::min({m_pTabBar->count(), int(m_tabs.Items().size()), int(m_shownFreshness.size())}));
    for (int i = 0; i < count; ++i) {
        const DocWindow window = m_tabs.WindowAt(i);
        if (!std::binary_search(live.cbegin(), live.cend(), window))
            continue;
        const CFreshnessSource *source = FreshnessOf(static_cast<const QMdiSubWindow *>(window));
        if (!source)
            continue;
        const CFreshness &freshness = source->Freshness();
        ShownFreshness &shown = m_shownFreshness[i];
        // Twice a second for every tab: nothing is made again while what the
        // mark and the words are made from stays, and the age they show holds.
        if (shown.valid && shown.state == freshness.GetState() && shown.unseen == freshness.IsUnseen()
            && shown.lastGrowth == freshness.LastGrowth() && shown.waitingSince == freshness.WaitingSince()
            && (shown.wordsChange.isNull() || now < shown.wordsChange)) {
            noteWordsChange(shown.wordsChange);
            continue;
        }
        if (!shown.valid || shown.state != freshness.GetState() || shown.unseen != freshness.IsUnseen()) {
            RowChanging();
            QScopedValueRollback<bool> guard(m_bUpdating, true);
            m_pTabBar->setTabIcon(i, FreshnessMark(freshness.GetState(), freshness.IsUnseen()));
        }
        shown = {true, freshness.GetState(), freshness.IsUnseen(), freshness.LastGrowth(), freshness.WaitingSince(),
                 freshness.WordsChange(now)};
        noteWordsChange(shown.wordsChange);
        // The words go in the tool tip, which is also the tab's accessible
        // description; its accessible name stays the file name.
        QString words = freshness.Describe(now, FreshnessWords());
        if (freshness.IsUnseen())
            words += LoadResString(IDS_TAB_NEW_DATA);
        const QString base = m_tabs.Items()[i].strToolTip;
        const QString tip = base.isEmpty() ? words : base + QLatin1Char('\n') + words;
        if (m_pTabBar->tabToolTip(i) != tip)
            m_pTabBar->setTabToolTip(i, tip);
    }
}

QIcon CDocTabCtrl::FreshnessMark(CFreshness::State state, bool unseen)
{
    const int key = int(state) * 2 + (unseen ? 1 : 0);
    auto it = m_markIcons.find(key);
    if (it == m_markIcons.end())
        it = m_markIcons.insert(key, DrawFreshnessMark(state, unseen, m_pTabBar->palette(), devicePixelRatioF()));
    return *it;
}

void CDocTabCtrl::RedrawFreshnessMarks()
{
    m_markIcons.clear();
    for (ShownFreshness &shown : m_shownFreshness)
        shown.valid = false;
    m_bFreshnessStale = true;
    ShowFreshness();
}

void CDocTabCtrl::RequestRefresh()
{
    // At most two passes for all the requests made before they run (a new
    // tab is selected by the pass after the one that made it): thousands of
    // windows opened at once ask for one each, and each pass walks them all.
    // The timed passes walk the windows for a while: a window the area had
    // not taken in yet when the queued passes ran gets its tab from them.
    m_nWalksDue = 2;
    if (m_nRefreshRequests++ > 0)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const int passes = std::min(m_nRefreshRequests, 2);
            m_nRefreshRequests = 0;
            for (int i = 0; i < passes; ++i)
                RefreshTabs();
        },
        Qt::QueuedConnection);
}

CDocTabCtrl::RowChanges::RowChanges(CDocTabCtrl *ctrl) : m_pCtrl(ctrl)
{
    if (m_pCtrl->m_nRowScopes++ == 0)
        m_pCtrl->m_nRowChanges = 0;
}

CDocTabCtrl::RowChanges::~RowChanges()
{
    if (--m_pCtrl->m_nRowScopes > 0 || !m_pCtrl->m_bRowHidden)
        return;
    m_pCtrl->m_bRowHidden = false;
    m_pCtrl->m_pTabBar->show();
}

void CDocTabCtrl::RowChanging()
{
    // The first change lays the row out once either way.
    if (m_nRowScopes > 0 && ++m_nRowChanges == 2 && m_pTabBar->isVisible()) {
        m_bRowHidden = true;
        m_pTabBar->hide();
    }
}

bool CDocTabCtrl::RemoveTab(const QObject *window, bool recalc)
{
    if (!m_tabs.RemoveTab(window, *this))
        return false;
    if (recalc) {
        PlaceTabRow();
        RecalcLayout();
    }
    return true;
}

int CDocTabCtrl::FindTab(const QMdiSubWindow *window) const
{
    if (!window)
        return -1;
    return m_tabs.FindTab(window, ClassNameOf(window));
}

void CDocTabCtrl::SelectTab(int index)
{
    SetCurSel(index);
}

void CDocTabCtrl::RecalcLayout()
{
    emit layoutRequested();
}

QMdiSubWindow *CDocTabCtrl::TabWindow(int index) const
{
    const DocWindow window = m_tabs.WindowAt(index);
    if (!window || !m_pArea)
        return nullptr;
    // Found among the live windows, so a window that has gone is never touched.
    for (QMdiSubWindow *w : m_pArea->subWindowList())
        if (w == window)
            return w;
    return nullptr;
}

// ---- CTabControl

int CDocTabCtrl::GetCurSel() const
{
    return m_pTabBar->currentIndex();
}

void CDocTabCtrl::SetCurSel(int index)
{
    QScopedValueRollback<bool> guard(m_bUpdating, true);
    m_pTabBar->setCurrentIndex(index);
}

void CDocTabCtrl::InsertItem(int index, const QString &text, const QString &toolTip, int image)
{
    RowChanging();
    QScopedValueRollback<bool> guard(m_bUpdating, true);
    const QIcon icon = image >= 0 && image < m_imageList.size() ? m_imageList[image] : QIcon();
    const int at = m_pTabBar->insertTab(index, icon, TabText(text));
    m_pTabBar->setTabToolTip(at, toolTip);
    m_pTabBar->setAccessibleTabName(at, text);
    m_shownFreshness.insert(at, ShownFreshness());
    m_bFreshnessStale = true;
}

void CDocTabCtrl::SetItemText(int index, const QString &text, const QString &toolTip)
{
    RowChanging();
    QScopedValueRollback<bool> guard(m_bUpdating, true);
    m_pTabBar->setTabText(index, TabText(text));
    m_pTabBar->setTabToolTip(index, toolTip);
    m_pTabBar->setAccessibleTabName(index, text);
    if (index >= 0 && index < m_shownFreshness.size())
        m_shownFreshness[index].valid = false; // its words follow the new tool tip
    m_bFreshnessStale = true;
}

void CDocTabCtrl::DeleteItem(int index)
{
    RowChanging();
    QScopedValueRollback<bool> guard(m_bUpdating, true);
    m_pTabBar->removeTab(index);
    if (index >= 0 && index < m_shownFreshness.size())
        m_shownFreshness.removeAt(index);
    m_bFreshnessStale = true;
}

int CDocTabCtrl::AddImage(DocWindow window)
{
    // Only called within a pass, for a window of the snapshot it was given.
    const auto *w = static_cast<const QMdiSubWindow *>(window);
    const QIcon icon = w->windowIcon();
    if (icon.isNull())
        return -1;
    m_imageList.append(icon);
    return static_cast<int>(m_imageList.size() - 1);
}

// ---- user actions

void CDocTabCtrl::OnSelChange(int index)
{
    if (QMdiSubWindow *w = TabWindow(index); w && m_pArea)
        m_pArea->setActiveSubWindow(w);
    RecalcLayout();
}

void CDocTabCtrl::OnDoubleClick()
{
    QMdiSubWindow *w = TabWindow(GetCurSel());
    if (!w || !m_pArea)
        return;
    if (w == m_pArea->currentSubWindow() && w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
}

void CDocTabCtrl::DragOver(const QPoint &pos)
{
    const int index = m_pTabBar->tabAt(m_pTabBar->mapFrom(this, pos));
    if (QMdiSubWindow *w = TabWindow(index); w && m_pArea)
        m_pArea->setActiveSubWindow(w);
}

void CDocTabCtrl::dragEnterEvent(QDragEnterEvent *event)
{
    DragOver(event->position().toPoint());
    // Taken, so that the drag is not offered to the windows behind the bar
    // (the main window would open dropped files); but no drop is allowed.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void CDocTabCtrl::dragMoveEvent(QDragMoveEvent *event)
{
    DragOver(event->position().toPoint());
    // Nothing is dropped here; the user moves on into the document area.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void CDocTabCtrl::dropEvent(QDropEvent *event)
{
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void CDocTabCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnDoubleClick();
    event->accept();
}

bool CDocTabCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pTabBar && event->type() == QEvent::MouseButtonDblClick) {
        // The first click of the double-click has selected and activated the
        // tab; the row's own handling would take the second as a press.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            OnDoubleClick();
        return true;
    }
    // The marks are drawn in the row's colours: a switch between light and
    // dark (or another style) draws them anew, once the row has its new palette.
    if (watched == m_pTabBar && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
        RedrawFreshnessMarks();
    return QWidget::eventFilter(watched, event);
}

void CDocTabCtrl::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_refreshTimer.timerId()) {
        // Each change the tracker sees asks for a pass; the windows are
        // walked now and then all the same, for what it cannot see.
        if (m_nWalksDue > 0 || ++m_nTimerPasses >= kFullPassEvery) {
            m_nWalksDue = std::max(0, m_nWalksDue - 1);
            m_nTimerPasses = 0;
            RefreshTabs();
        } else {
            ShowFreshness();
        }
    } else
        QWidget::timerEvent(event);
}

// ---- geometry and painting

int CDocTabCtrl::TabRowHeight() const
{
    return m_pTabBar->count() > 0 ? m_pTabBar->sizeHint().height() : 0;
}

int CDocTabCtrl::DisplayFrameWidth() const
{
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
}

QRect CDocTabCtrl::ClientRect() const
{
    return BorderClientRect(rect(), m_nBorder);
}

QRect CDocTabCtrl::DisplayRect() const
{
    return TabDisplayRect(ClientRect(), TabRowHeight(), DisplayFrameWidth());
}

void CDocTabCtrl::PlaceTabRow()
{
    const QRect client = ClientRect();
    const QRect row(client.x(), client.y(), client.width(), qMin(TabRowHeight(), client.height()));
    if (m_pTabBar->geometry() != row)
        m_pTabBar->setGeometry(row);
}

void CDocTabCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceTabRow();
}

void CDocTabCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The display area's frame, around where the MDI area lies.
    const QRect display = DisplayRect();
    const int frame = DisplayFrameWidth();
    if (display.width() > 0 || display.height() > 0) {
        QStyleOptionTabWidgetFrame option;
        option.initFrom(this);
        option.rect = display.adjusted(-frame, -frame, frame, frame);
        option.lineWidth = frame;
        option.shape = QTabBar::RoundedNorth;
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
    }
    // A one-pixel sunken edge along the outside: shadow at the top and left,
    // highlight at the bottom and right.
    const QRect r = rect();
    if (r.isEmpty())
        return;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}
