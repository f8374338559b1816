#include "mainframe/controlstatusbar.h"

#include "mainframe/statuspanelabel.h"
#include "res/strings.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QStyleOption>

namespace {

// Space between two panes: their own borders and padding set them apart.
constexpr int kPaneGap = 2;

// The row of QStatusBar's layout that holds widget; null when none does.
QBoxLayout *RowOf(QLayout *layout, QWidget *widget)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(widget) >= 0)
        return qobject_cast<QBoxLayout *>(layout);
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout *row = RowOf(layout->itemAt(i)->layout(), widget))
            return row;
    return nullptr;
}

// The height the bar's layout keeps for a widget, as QStatusBar counts it.
int LeastHeight(const QWidget *widget)
{
    const QSizePolicy::Policy policy = widget->sizePolicy().verticalPolicy();
    int height = 0;
    if (policy != QSizePolicy::Ignored)
        height = (policy & QSizePolicy::ShrinkFlag)
                     ? widget->minimumSizeHint().height()
                     : qMax(widget->sizeHint().height(), widget->minimumSizeHint().height());
    if (widget->minimumHeight() > 0)
        height = widget->minimumHeight();
    return qMin(height, widget->maximumHeight());
}

int ScreenWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

} // namespace

CControlStatusBar::CControlStatusBar(QWidget *parent)
    : QStatusBar(parent),
      m_model([this](const QString &text) { return fontMetrics().horizontalAdvance(text); },
              [](unsigned id) { return LoadResString(id); }, ScreenWidth())
{
    setObjectName(QStringLiteral("statusBar"));
    connect(this, &QStatusBar::messageChanged, this, &CControlStatusBar::OnMessageChanged);
}

void CControlStatusBar::SetIdleText(const QString &text)
{
    m_strIdle = text;
    if (currentMessage().isEmpty())
        OnMessageChanged(QString());
}

void CControlStatusBar::OnMessageChanged(const QString &message)
{
    const int index = CommandToIndex(0);
    if (index >= 0)
        SetPaneText(index, message.isEmpty() ? m_strIdle : message);
}

bool CControlStatusBar::SetIndicators(const QList<unsigned> &ids)
{
    for (const PaneSlot &pane : std::as_const(m_widgets)) {
        if (pane.widget) {
            Unplace(pane.widget);
            delete pane.widget.data();
        }
    }
    m_widgets.clear();
    const bool complete = m_model.SetIndicators(ids);
    for (int i = 0; i < GetCount(); ++i) {
        m_widgets.append(PaneSlot());
        ShowPane(i);
    }
    KeepReadingOrder();
    OnMessageChanged(currentMessage());
    return complete;
}

QWidget *CControlStatusBar::PaneWidget(int index) const
{
    return m_model.IsValidIndex(index) ? m_widgets.at(index).widget.data() : nullptr;
}

QRect CControlStatusBar::GetItemRect(int index) const
{
    const QWidget *widget = PaneWidget(index);
    return widget ? widget->geometry() : QRect();
}

void CControlStatusBar::GetPaneInfo(int index, unsigned &id, unsigned &style, int &width) const
{
    m_model.GetPaneInfo(index, id, style, width);
}

void CControlStatusBar::SetPaneInfo(int index, unsigned id, unsigned style, int width)
{
    if (!m_model.IsValidIndex(index))
        return;
    m_model.SetPaneInfo(index, id, style, width);
    ShowPane(index);
}

void CControlStatusBar::SetPaneStyle(int index, unsigned style)
{
    if (!m_model.IsValidIndex(index) || m_model.GetPaneStyle(index) == style)
        return;
    m_model.SetPaneStyle(index, style);
    ShowPane(index);
}

bool CControlStatusBar::SetPaneText(int index, const QString &text)
{
    if (!m_model.SetPaneText(index, text))
        return m_model.IsValidIndex(index);
    ShowPane(index);
    return true;
}

bool CControlStatusBar::InsertPane(unsigned id, int index)
{
    if (!m_model.InsertPane(id, index))
        return false;
    m_widgets.insert(index, PaneSlot());
    ShowPane(index);
    KeepReadingOrder();
    return true;
}

bool CControlStatusBar::ReadPane(int index, PaneRecord &record) const
{
    return m_model.ReadPane(index, record);
}

bool CControlStatusBar::WritePane(int index, const PaneRecord &record)
{
    if (!m_model.IsValidIndex(index))
        return false;
    PaneRecord before;
    m_model.ReadPane(index, before);
    m_model.SetPaneInfo(index, record.nID, record.nStyle, record.cxText);
    m_model.SetPaneText(index, record.strText);
    if (before.nID == record.nID && before.nStyle == record.nStyle && before.cxText == qMax(0, record.cxText) &&
        before.strText == record.strText)
        return true;
    ShowPane(index);
    return true;
}

void CControlStatusBar::SetPaneWidth(int index, int width)
{
    PaneRecord record;
    if (!ReadPane(index, record))
        return;
    record.cxText = width;
    WritePane(index, record);
}

void CControlStatusBar::SetPaneMinWidth(int index, int width)
{
    if (!m_model.IsValidIndex(index) || m_model.GetPaneMinWidth(index) == width)
        return;
    m_model.SetPaneMinWidth(index, width);
    ShowPane(index);
}

bool CControlStatusBar::AttachControl(QWidget *control, unsigned paneId)
{
    const int index = CommandToIndex(paneId);
    if (!control || index < 0 || m_widgets.at(index).bControl)
        return false;
    PaneSlot &pane = m_widgets[index];
    if (pane.widget) {
        Unplace(pane.widget);
        delete pane.widget.data();
    }
    pane.bControl = true;
    Place(index, control, pane.bStretch);
    pane.widget = control;
    ShowPane(index);
    KeepReadingOrder();
    return true;
}

QString CControlStatusBar::PaneToolTip(int index) const
{
    if (!m_model.IsValidIndex(index) || m_widgets.at(index).bControl || !m_widgets.at(index).widget)
        return QString();
    return m_widgets.at(index).widget->toolTip();
}

void CControlStatusBar::ShowPane(int index)
{
    PaneSlot &pane = m_widgets[index];
    const unsigned style = m_model.GetPaneStyle(index);
    const bool stretch = style & SBPS_STRETCH;
    const int preferred = m_model.PreferredWidth(index);
    const int minimum = m_model.MinimumWidth(index);
    if (!pane.widget && !pane.bControl) {
        auto *label = new CStatusPaneLabel(this);
        Place(index, label, stretch);
        pane.widget = label;
        pane.bStretch = stretch;
    } else if (pane.widget && stretch != pane.bStretch) {
        // QStatusBar takes an item's stretch only as the item is added.
        Unplace(pane.widget);
        Place(index, pane.widget, stretch);
        pane.bStretch = stretch;
    }
    if (!pane.widget)
        return;
    if (auto *label = qobject_cast<CStatusPaneLabel *>(pane.widget)) {
        label->SetPane(m_model.GetPaneText(index), style, preferred, minimum);
        return;
    }
    // A control: at the pane's widths, and disabled with the pane.
    QWidget *control = pane.widget;
    control->setMinimumWidth(minimum);
    control->setMaximumWidth(stretch ? QWIDGETSIZE_MAX : qMax(minimum, preferred));
    control->setEnabled(!(style & SBPS_DISABLED));
}

void CControlStatusBar::Place(int index, QWidget *widget, bool stretch)
{
    // Every pane is a permanent item: QStatusBar hides its other items while
    // a message is up, and the message has a pane of its own.
    insertPermanentWidget(index, widget, stretch ? 1 : 0);
    widget->show();
    KeepPanesClose();
}

void CControlStatusBar::KeepPanesClose()
{
    // QStatusBar builds its row anew at every change, its items 6 pixels
    // apart.
    for (const PaneSlot &pane : std::as_const(m_widgets)) {
        if (QBoxLayout *row = pane.widget ? RowOf(layout(), pane.widget) : nullptr) {
            row->setSpacing(kPaneGap);
            return;
        }
    }
}

void CControlStatusBar::Unplace(QWidget *widget)
{
    removeWidget(widget);
    // With Qt 6.4, taking one widget out of QStatusBar has left the pane
    // after it hidden as well: every other pane is shown again.
    for (const PaneSlot &pane : std::as_const(m_widgets))
        if (pane.widget && pane.widget != widget && pane.widget->isHidden())
            pane.widget->show();
    KeepPanesClose();
}

void CControlStatusBar::KeepReadingOrder()
{
    // Assistive tools meet a widget's children in the order they were made;
    // raising each pane in turn puts them in the order they are shown, the
    // size grip last.
    for (const PaneSlot &pane : std::as_const(m_widgets))
        if (pane.widget)
            pane.widget->raise();
    if (auto *grip = findChild<QSizeGrip *>(QString(), Qt::FindDirectChildrenOnly))
        grip->raise();
}

QSize CControlStatusBar::minimumSizeHint() const
{
    return QSize(0, QStatusBar::minimumSizeHint().height());
}

bool CControlStatusBar::event(QEvent *event)
{
    // A label asks for a layout at every new text (a view reports its file's
    // size after every read), and QStatusBar answers each by repainting
    // itself and so every pane. The layout has run by now; the bar only needs
    // to be built anew when its panes want another height.
    if (event->type() == QEvent::LayoutRequest) {
        int strut = fontMetrics().height();
        for (const PaneSlot &pane : std::as_const(m_widgets))
            if (pane.widget)
                strut = qMax(strut, LeastHeight(pane.widget));
        if (strut != m_nStrut) {
            m_nStrut = strut;
            const bool handled = QStatusBar::event(event);
            KeepPanesClose();
            return handled;
        }
        return true;
    }
    return QStatusBar::event(event);
}

void CControlStatusBar::paintEvent(QPaintEvent *)
{
    // The panes draw themselves, the message's pane too: only the bar's
    // background here.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
}
