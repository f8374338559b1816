#include "mainframe/controlstatusbar.h"

#include "mainframe/statusbaraccessible.h"
#include "platform/cmdtarget.h"
#include "res/strings.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QToolTip>
#include <qdrawutil.h>

using namespace StatusBarMetrics;

namespace {

const char *const kControlIdProperty = "lumvueControlId";

int ScreenWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

} // namespace

CControlStatusBar::CControlStatusBar(QWidget *parent, CCmdTarget *owner)
    : QStatusBar(parent),
      m_model([this](const QString &text) { return fontMetrics().horizontalAdvance(text); },
              [](unsigned id) { return LoadResString(id); }, ScreenWidth()),
      m_pOwner(owner)
{
    CControlStatusBarAccessible::InstallFactory();
    setObjectName(QStringLiteral("statusBar"));
    connect(this, &QStatusBar::messageChanged, this, &CControlStatusBar::OnMessageChanged);
    SyncGeometry();
}

CControlStatusBar::~CControlStatusBar()
{
    for (const PaneControl &control : std::as_const(m_controls)) {
        // A window the list names twice, or one that went with another, is
        // already null here.
        if (!control.window)
            continue;
        control.window->hide();
        if (control.bDestroyWithBar)
            delete control.window.data();
    }
}

void CControlStatusBar::SetControlId(QWidget *control, unsigned id)
{
    if (control)
        control->setProperty(kControlIdProperty, id);
}

unsigned CControlStatusBar::ControlId(const QWidget *control)
{
    return control ? control->property(kControlIdProperty).toUInt() : 0;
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
    const bool complete = m_model.SetIndicators(ids);
    OnMessageChanged(currentMessage());
    update();
    updateGeometry();
    return complete;
}

QRect CControlStatusBar::GetItemRect(int index) const
{
    return m_model.GetItemRect(index);
}

void CControlStatusBar::GetPaneInfo(int index, unsigned &id, unsigned &style, int &width) const
{
    m_model.GetPaneInfo(index, id, style, width);
}

void CControlStatusBar::SetPaneInfo(int index, unsigned id, unsigned style, int width)
{
    if (!m_model.IsValidIndex(index))
        return;
    const PaneRecord before = Record(index);
    m_model.SetPaneInfo(index, id, style, width);
    update();
    RelayoutIfMoved(before, index);
    NotifyPaneChanged(index);
}

void CControlStatusBar::SetPaneStyle(int index, unsigned style)
{
    if (!m_model.IsValidIndex(index) || m_model.GetPaneStyle(index) == style)
        return;
    const PaneRecord before = Record(index);
    m_model.SetPaneStyle(index, style);
    RepaintPane(index);
    RelayoutIfMoved(before, index);
    NotifyPaneChanged(index);
}

PaneRecord CControlStatusBar::Record(int index) const
{
    PaneRecord record;
    m_model.ReadPane(index, record);
    return record;
}

void CControlStatusBar::RelayoutIfMoved(const PaneRecord &before, int index)
{
    // A pane of another width, id or kind moves bound windows, its own or
    // those right of it; the classic bar leaves them behind until the next
    // resize.
    constexpr unsigned kShape = SBPS_NOBORDERS | SBPS_STRETCH;
    const PaneRecord after = Record(index);
    if (after.nID != before.nID || after.cxText != before.cxText ||
        (after.nStyle & kShape) != (before.nStyle & kShape))
        LayoutControls();
}

bool CControlStatusBar::SetPaneText(int index, const QString &text)
{
    if (!m_model.SetPaneText(index, text))
        return m_model.IsValidIndex(index);
    RepaintPane(index);
    NotifyPaneChanged(index);
    return true;
}

bool CControlStatusBar::InsertPane(unsigned id, int index)
{
    if (!m_model.InsertPane(id, index))
        return false;
    for (int i = 0; i < GetCount(); ++i)
        if (i != index)
            EnablePaneControl(i, !(GetPaneStyle(i) & SBPS_DISABLED));
    update();
    LayoutControls();
    for (int i = index; i < GetCount(); ++i)
        NotifyPaneChanged(i);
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
    const PaneRecord before = Record(index);
    m_model.SetPaneInfo(index, record.nID, record.nStyle, record.cxText);
    EnablePaneControl(index, !(record.nStyle & SBPS_DISABLED));
    const bool textChanged = m_model.SetPaneText(index, record.strText);
    // At once. A pane of another width, style or id repaints the whole bar
    // (a width change moves every pane right of this one); a new text only
    // its own pane: a view writes its file's size after every read, and
    // repainting the bar's controls each time cost more than the read.
    const PaneRecord after = Record(index);
    if (after.nID != before.nID || after.nStyle != before.nStyle || after.cxText != before.cxText)
        repaint();
    else if (textChanged)
        RepaintPane(index);
    RelayoutIfMoved(before, index);
    NotifyPaneChanged(index);
    return true;
}

void CControlStatusBar::SetPaneMinWidth(int index, int width)
{
    if (!m_model.IsValidIndex(index) || m_model.GetPaneMinWidth(index) == width)
        return;
    m_model.SetPaneMinWidth(index, width);
    update();
    LayoutControls();
}

void CControlStatusBar::SetPaneWidth(int index, int width)
{
    PaneRecord record;
    if (!ReadPane(index, record))
        return;
    record.cxText = width;
    WritePane(index, record);
}

bool CControlStatusBar::AttachControl(QWidget *window, unsigned paneId, bool destroyWithBar)
{
    if (CommandToIndex(paneId) < 0)
        return false;
    m_controls.append(PaneControl{window, paneId, destroyWithBar});
    RouteClicks(window);
    LayoutControls();
    return true;
}

void CControlStatusBar::EnablePaneControl(int index, bool enable)
{
    if (!m_model.IsValidIndex(index))
        return;
    const unsigned id = GetItemID(index);
    for (const PaneControl &control : std::as_const(m_controls))
        if (control.nPaneID == id && control.window)
            control.window->setEnabled(enable);
}

void CControlStatusBar::LayoutControls()
{
    SyncGeometry();
    QList<std::pair<QWidget *, QRect>> moves;
    moves.reserve(m_controls.size());
    for (const PaneControl &control : std::as_const(m_controls)) {
        const QRect rect = m_model.ControlRect(control.nPaneID);
        if (control.window && !rect.isNull())
            moves.append({control.window.data(), rect});
    }
    if (moves.isEmpty())
        return;
    // One batch: nothing is painted until every window has its place.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    for (const auto &[window, rect] : moves) {
        window->setGeometry(rect);
        window->show();
        window->update();
    }
    setUpdatesEnabled(updates);
}

void CControlStatusBar::SyncGeometry()
{
    m_model.SetClientSize(size());
    m_model.SetSizeGrip(isSizeGripEnabled());
}

void CControlStatusBar::RepaintPane(int index)
{
    SyncGeometry();
    const QRect rect = m_model.GetItemRect(index);
    if (!rect.isNull() && isVisible())
        repaint(rect);
}

void CControlStatusBar::NotifyPaneChanged(int index)
{
    emit paneChanged(index);
    if (!QAccessible::isActive())
        return;
    auto *iface = dynamic_cast<CControlStatusBarAccessible *>(QAccessible::queryAccessibleInterface(this));
    if (!iface)
        return;
    if (QAccessibleInterface *element = iface->PaneElement(GetItemID(index))) {
        QAccessibleEvent event(element, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void CControlStatusBar::RouteClicks(QWidget *window)
{
    auto *button = qobject_cast<QAbstractButton *>(window);
    if (!button || m_routed.contains(window))
        return;
    m_routed.append(window);
    // The id is read at click time: it may be given after the binding.
    connect(button, &QAbstractButton::clicked, this, [this, button] {
        const unsigned id = ControlId(button);
        if (id != 0 && m_pOwner)
            m_pOwner->OnCmdMsg(id);
    });
}

QSize CControlStatusBar::sizeHint() const
{
    const int height = qMax(fontMetrics().height(), kCxSmallIcon) + kBorderTop + 4 * kCxEdge;
    return QSize(QStatusBar::sizeHint().width(), height);
}

QSize CControlStatusBar::minimumSizeHint() const
{
    return QSize(QStatusBar::minimumSizeHint().width(), sizeHint().height());
}

void CControlStatusBar::paintEvent(QPaintEvent *)
{
    SyncGeometry();
    QPainter painter(this);
    for (int i = 0; i < GetCount(); ++i) {
        const QRect rect = m_model.GetItemRect(i);
        const unsigned style = m_model.GetPaneStyle(i);
        if (!(style & SBPS_NOBORDERS))
            qDrawShadePanel(&painter, rect, palette(), !(style & SBPS_POPOUT), 1);
        if (style & SBPS_DISABLED)
            continue;
        const QRect textRect = rect.adjusted(kPanePadding / 2, 1, -kPanePadding / 2, -1);
        painter.setClipRect(textRect);
        // A pane the bar had to narrow ends its text in an ellipsis; its tool
        // tip and assistive technology have the whole text.
        const QString text = fontMetrics().elidedText(m_model.GetPaneText(i), Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter.setClipping(false);
    }
}

QString CControlStatusBar::PaneToolTip(int index) const
{
    const QRect rect = m_model.GetItemRect(index);
    const QString text = m_model.GetPaneText(index);
    if (rect.isNull() || (m_model.GetPaneStyle(index) & SBPS_DISABLED))
        return QString();
    return fontMetrics().horizontalAdvance(text) > rect.width() - kPanePadding ? text : QString();
}

bool CControlStatusBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        SyncGeometry();
        const auto *help = static_cast<QHelpEvent *>(event);
        for (int i = 0; i < GetCount(); ++i) {
            const QRect rect = m_model.GetItemRect(i);
            if (!rect.contains(help->pos()))
                continue;
            const QString tip = PaneToolTip(i);
            if (tip.isEmpty())
                break;
            QToolTip::showText(help->globalPos(), tip, this, rect);
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QStatusBar::event(event);
}

void CControlStatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    LayoutControls();
}

void CControlStatusBar::changeEvent(QEvent *event)
{
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}
