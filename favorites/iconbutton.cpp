/*
 * A push button painted by hand: it loads a resource bitmap, builds a masked pixmap and an
 * embossed disabled pixmap for the device pixel ratio it is painted at, and draws the face, the
 * black frames, the focus rectangle, the picture and the text itself. SetButtonBitmap loads the
 * bitmap at ratio 1 only to learn its logical size, then PreparePictures reloads it at the
 * painting ratio. paintEvent calls PreparePictures each time, so a different ratio, or a palette
 * or style change (which zeroes m_fPictureRatio), rebuilds the pixmaps lazily. The layout comes
 * from LayoutIconButton and is refreshed on resize and on a new bitmap.
 */
#include "favorites/iconbutton.h"

#include "favorites/favoritesaccessible.h"
#include "favorites/focusrect.h"
#include "res/icons.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <qdrawutil.h>

namespace {

// The embossed look of a disabled picture: every pixel that is neither white
// nor the transparent colour is drawn in the light colour one pixel right and
// down, then in the shadow colour in place; the rest stays background.
QPixmap Embossed(const QImage &bitmap, QRgb transparent, const QColor &light, const QColor &shadow)
{
    const qreal ratio = bitmap.devicePixelRatio();
    QImage shape(bitmap.size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    for (int y = 0; y < bitmap.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(shape.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            // Alpha forced opaque on both sides, so only the RGB value decides whether a pixel is
            // part of the shape.
            const QRgb colour = in[x] | 0xFF000000;
            if (colour != (transparent | 0xFF000000) && colour != 0xFFFFFFFF)
                out[x] = 0xFFFFFFFF;
        }
    }
    // SourceIn keeps the mask's alpha and replaces its colour, giving a copy of the shape filled
    // with one colour.
    auto tinted = [&shape](const QColor &colour) {
        QImage image = shape;
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), colour);
        return image;
    };
    // The offset in device pixels follows the bitmap's ratio: at ratio 2 the light copy sits 2
    // device pixels, one logical pixel, right and down.
    const int step = qRound(ratio);
    // Room for the shifted copy; the crop below cuts the result back to the bitmap's size,
    // dropping the shifted copy's last column and row.
    QImage result(bitmap.width() + step, bitmap.height() + step, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    {
        QPainter p(&result);
        p.drawImage(step, step, tinted(light));
        // Shadow drawn last, so it covers the light copy where they overlap and light shows only
        // along the lower-right edges.
        p.drawImage(0, 0, tinted(shadow));
    }
    // Kept to the bitmap's size, as the picture is drawn.
    QPixmap pixmap = QPixmap::fromImage(result.copy(0, 0, bitmap.width(), bitmap.height()));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

CIconButton::CIconButton(QWidget *parent) : QAbstractButton(parent)
{
    InstallFavoritesAccessibility();
    m_clrText = palette().color(QPalette::Active, QPalette::WindowText);
}

CIconButton::~CIconButton() = default;

QSize CIconButton::sizeHint() const
{
    return QSize(29, 26);
}

// The ratio goes back to 0 so that the next PreparePictures rebuilds, even at the ratio used
// before.
void CIconButton::FreePicture()
{
    m_pixImage = QPixmap();
    m_pixDisabled = QPixmap();
    m_sizeBitmap = QSize();
    m_nBitmapID = 0;
    m_fPictureRatio = 0;
    m_bLoaded = false;
}

bool CIconButton::SetButtonBitmap(unsigned id, QRgb transparent)
{
    FreePicture();
    // Loaded at ratio 1 only for its logical size and as a check that id loads; the pixmaps come
    // from the reload in PreparePictures.
    const QImage bitmap = LoadResBitmap(id, 1.0);
    if (bitmap.isNull())
        return false;
    m_sizeBitmap = bitmap.size();
    m_nBitmapID = id;
    m_clrTransparent = transparent;
    m_bLoaded = true;
    PreparePictures(devicePixelRatioF());
    LayoutButton();
    update();
    return true;
}

void CIconButton::PreparePictures(qreal ratio)
{
    // A real ratio is positive, so the 0 set by FreePicture and by palette changes always forces a
    // rebuild.
    if (!m_bLoaded || ratio == m_fPictureRatio)
        return;
    const QImage bitmap = LoadResBitmap(m_nBitmapID, ratio);
    // A failed reload keeps whatever pixmaps and ratio there were, and the next paint tries again.
    if (bitmap.isNull())
        return;
    m_fPictureRatio = ratio;
    // The square image: the bitmap in its top-left corner, the transparent
    // colour masked out.
    const int edge = qRound(m_sizeBitmap.width() * ratio);
    // Width × ratio device pixels each way: a 16×15 bitmap at ratio 1.5 gives 24×24, and rows past
    // the bitmap's height stay transparent.
    QImage image(edge, edge, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRgb key = m_clrTransparent | 0xFF000000;
    for (int y = 0; y < std::min(edge, bitmap.height()); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < std::min(edge, bitmap.width()); ++x) {
            const QRgb colour = in[x] | 0xFF000000;
            // Masked pixels become 0, fully transparent; all others are opaque.
            out[x] = colour == key ? 0 : colour;
        }
    }
    m_pixImage = QPixmap::fromImage(image);
    m_pixImage.setDevicePixelRatio(ratio);
    m_pixDisabled = Embossed(bitmap, m_clrTransparent, palette().color(QPalette::Light),
                             palette().color(QPalette::Dark));
}

void CIconButton::LayoutButton()
{
    // With no picture the layout is computed for a zero-size bitmap.
    m_layout = LayoutIconButton(size(), m_bLoaded ? m_sizeBitmap : QSize(0, 0));
}

void CIconButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    LayoutButton();
    update();
}

void CIconButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // The disabled picture takes its colours from the palette.
        m_fPictureRatio = 0;
        // The rebuild happens at the next paint, where PreparePictures finds ratio 0.
        update();
    }
}

void CIconButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    // Repainted because the frames and the dotted rectangle depend on hasFocus().
    update();
}

void CIconButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

void CIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    const QRect outer = rect();
    QRect inner = outer;
    painter.fillRect(outer, pal.color(QPalette::Active, QPalette::Button));

    const bool focused = hasFocus();
    const bool pressed = isDown();
    const bool disabled = !isEnabled();
    // With focus the raised face shrinks one pixel to leave room for the black outer frame.
    if (focused)
        inner.adjust(1, 1, -1, -1);
    if (!pressed)
        qDrawWinButton(&painter, inner, pal, false, nullptr);
    // A disabled button draws no black frame, even when focused or pressed.
    if (!disabled) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        if (focused)
            painter.drawRect(outer.adjusted(0, 0, -1, -1));
        if (pressed)
            painter.drawRect(inner.adjusted(0, 0, -1, -1));
    }
    if (focused)
        DrawFocusRect(painter, m_layout.rcFocus);

    if (m_bLoaded) {
        PreparePictures(devicePixelRatioF());
        const QPoint at = m_layout.rcPicture.topLeft() + (pressed ? QPoint(1, 1) : QPoint());
        // Source in device pixels, the top bitmap-sized part of the square image: a 16×15 bitmap
        // at ratio 2 takes 32×30, leaving out the transparent bottom rows.
        const QRect source(QPoint(0, 0), m_sizeBitmap * m_fPictureRatio);
        if (disabled)
            painter.drawPixmap(QRect(at, m_sizeBitmap), m_pixDisabled, source);
        else
            painter.drawPixmap(QRect(at, m_sizeBitmap), m_pixImage, source);
    }

    painter.setFont(font());
    QRect textBox = m_layout.rcText;
    if (pressed)
        textBox.translate(1, 1);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    // With no room for text nothing more is drawn.
    if (textBox.width() <= 0 || textBox.height() <= 0)
        return;
    // Engraved text: a Base-coloured copy one pixel right and down, then the disabled text colour
    // over it.
    if (disabled) {
        painter.setPen(pal.color(QPalette::Active, QPalette::Base));
        painter.drawText(textBox.translated(1, 1), flags, text());
        painter.setPen(pal.color(QPalette::Disabled, QPalette::WindowText));
    } else {
        painter.setPen(m_clrText);
    }
    painter.drawText(textBox, flags, text());
}
