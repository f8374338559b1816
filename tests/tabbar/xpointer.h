#pragma once

// Pointer and drag helpers for tests under a real X server: the X server
// itself moves and clicks the pointer (xdotool), and a real drag is run.
#include <QDrag>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace xpointer {

inline bool Xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

inline bool MoveTo(const QPoint &global)
{
    return Xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// Takes every drag and drop offered to the widget it watches, as the main
// window does with files.
class CDropTaker : public QObject
{
public:
    explicit CDropTaker(QWidget *watched)
    {
        watched->setAcceptDrops(true);
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            static_cast<QDropEvent *>(event)->acceptProposedAction();
            return true;
        case QEvent::Drop:
            static_cast<QDropEvent *>(event)->acceptProposedAction();
            ++drops;
            return true;
        default:
            return false;
        }
    }
    int drops = 0;
};


// Drags file from source through the points (global), calls atEnd at the
// last one, and releases there. The result of the drag.
inline Qt::DropAction Drag(QWidget *source, const QList<QPoint> &points, const std::function<void()> &atEnd,
                           const QString &file = QStringLiteral("/tmp/dragged.log"))
{
    const QPoint start = source->mapToGlobal(source->rect().center());
    QTest::qWait(500); // a drag that just ended has let go of the pointer
    if (!MoveTo(start) || !Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return Qt::TargetMoveAction; // no drag: a result no test expects
    QTest::qWait(200);
    auto *drag = new QDrag(source);
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(file)});
    drag->setMimeData(mime);
    // Driven from within the drag's own event loop.
    int at = 300;
    QTimer::singleShot(at, source, [start] { MoveTo(start + QPoint(0, -40)); });
    for (const QPoint &p : points)
        QTimer::singleShot(at += 300, source, [p] { MoveTo(p); });
    QTimer::singleShot(at + 500, source, [atEnd] {
        atEnd();
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    });
    return drag->exec(Qt::CopyAction | Qt::LinkAction);
}

} // namespace xpointer
