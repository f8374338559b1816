/*
 * Draws a highlight-coloured frame that travels from one screen rectangle to another, in a
 * frameless top-level window that takes no focus or input. Run installs an accessibility factory
 * once, builds the widget, places it at the start and starts a QVariantAnimation running from 0 to
 * 1. Each value goes through CaptionFrameAt to MoveTo. When the animation finishes, the widget
 * emits finished and closes, and WA_DeleteOnClose deletes it. MoveTo masks the window to a border
 * kFrameWidth pixels wide.
 */
#include "tray/captionanimation.h"

#include "tray/traytarget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QRegion>
#include <QVariantAnimation>

namespace {

// The moving frame is a picture with a name and nothing inside.
class CCaptionAnimationAccessible : public QAccessibleWidget
{
public:
    explicit CCaptionAnimationAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Animation) { }

    // Reports a read-only, animated, unfocusable object.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = false;
        s.readOnly = true;
        s.animated = true;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
};

QAccessibleInterface *CaptionAnimationFactory(const QString &className, QObject *object)
{
    // Other classes get nullptr, which leaves them to Qt's other factories.
    if (className == QLatin1String("CCaptionAnimation") && object && object->isWidgetType())
        return new CCaptionAnimationAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

CCaptionAnimation *CCaptionAnimation::Run(const QRect &from, const QRect &to, const QString &name, int durationMs)
{
    // The static initializer runs once, so later calls do not install the factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(CaptionAnimationFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    // It has no parent: the widget frees itself on close, so the returned pointer is valid only
    // until finished.
    auto *animation = new CCaptionAnimation(from, to, durationMs);
    animation->setAccessibleName(name);
    animation->MoveTo(from);
    animation->show();
    animation->m_pAnimation->start();
    return animation;
}

CCaptionAnimation::CCaptionAnimation(const QRect &from, const QRect &to, int durationMs) :
      QWidget(nullptr,
          Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint
              | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      m_rectFrom(from), m_rectTo(to), m_pAnimation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    // A zero or negative duration becomes 1 ms.
    m_pAnimation->setDuration(qMax(1, durationMs));
    m_pAnimation->setStartValue(0.0);
    m_pAnimation->setEndValue(1.0);
    connect(m_pAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { MoveTo(CaptionFrameAt(m_rectFrom, m_rectTo, value.toDouble())); });
    connect(m_pAnimation, &QVariantAnimation::finished, this, [this] {
        emit finished();
        close();
    });
}

void CCaptionAnimation::MoveTo(const QRect &rect)
{
    // An empty rectangle becomes a 1 × 1 window at its top-left corner, so the window always has a
    // size.
    const QRect r = rect.normalized().isEmpty() ? QRect(rect.topLeft(), QSize(1, 1)) : rect.normalized();
    setGeometry(r);
    // Only the frame is drawn: whatever lies under the rectangle stays visible.
    const QRect inside = QRect(QPoint(0, 0), r.size()).adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
    QRegion frame(QRect(QPoint(0, 0), r.size()));
    if (!inside.isEmpty())
        frame -= QRegion(inside);
    setMask(frame);
    update();
}

void CCaptionAnimation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
}
