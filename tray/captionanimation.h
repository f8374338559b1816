#pragma once

#include <QRect>
#include <QWidget>

class QVariantAnimation;

// A frame rectangle that travels and shrinks (or grows) from one screen
// rectangle to another, drawn in a top-level window that the window manager
// leaves alone and that takes no input. It deletes itself when done.
class CCaptionAnimation : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDurationMs = 200;
    static constexpr int kFrameWidth = 3;

    // Starts the animation; `name` says what moves (for assistive technology).
    static CCaptionAnimation *Run(
        const QRect &from, const QRect &to, const QString &name, int durationMs = kDurationMs);

    QRect From() const { return m_rectFrom; }
    QRect To() const { return m_rectTo; }

signals:
    // The frame reached its end; the window goes right after.
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CCaptionAnimation(const QRect &from, const QRect &to, int durationMs);
    void MoveTo(const QRect &rect);

    QRect m_rectFrom;
    QRect m_rectTo;
    QVariantAnimation *m_pAnimation;
};
