#include "res/icons.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

QIcon LoadResIcon(unsigned id)
{
    const QString path = QStringLiteral(":/lumvue/icons/icon%1.svg").arg(id);
    if (!QFile::exists(path))
        return QIcon();
    return QIcon(path);
}

QImage LoadResBitmap(unsigned id, qreal devicePixelRatio)
{
    QImageReader reader(QStringLiteral(":/lumvue/icons/bitmap%1.svg").arg(id));
    const QSize size = reader.size();
    if (!size.isValid())
        return QImage();
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    reader.setScaledSize((QSizeF(size) * ratio).toSize());
    const QImage drawn = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (drawn.isNull())
        return QImage();
    // A bitmap has no partial transparency: a pixel is the drawing or the
    // transparent colour, so that a mask on that colour leaves no fringe.
    QImage bitmap(drawn.size(), QImage::Format_RGB32);
    for (int y = 0; y < drawn.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            out[x] = qAlpha(in[x]) < 128 ? kBitmapTransparent : (in[x] | 0xFF000000);
    }
    bitmap.setDevicePixelRatio(ratio);
    return bitmap;
}
