#pragma once

#include "favorites/favoritegeometry.h"

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>

// A push button that shows a bitmap, with one colour of it transparent, and
// its text to the right of the picture. It draws a raised face; a black frame
// around the whole button while it has the focus and around the inner area
// while it is pressed, when picture and text also move one pixel right and
// down; an embossed grey picture and text while disabled. The colour of enabled
// text is the window text colour at construction and does not follow later
// palette changes; the face does.
class CIconButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CIconButton(QWidget *parent = nullptr);
    ~CIconButton() override;

    // Shows bitmap id with the pixels of colour transparent left out. False,
    // with no picture, when the bitmap cannot be loaded; any earlier picture
    // is gone either way.
    bool SetButtonBitmap(unsigned id, QRgb transparent);
    // Places picture, text and focus rectangle for the current size.
    void LayoutButton();

    bool HasPicture() const { return m_bLoaded; }
    // The bitmap's size and the size of the square image made from it (its
    // width both ways), in logical pixels.
    QSize PictureSize() const { return m_bLoaded ? m_sizeBitmap : QSize(); }
    QSize ImageSize() const { return m_bLoaded ? QSize(m_sizeBitmap.width(), m_sizeBitmap.width()) : QSize(); }
    const IconButtonLayout &Layout() const { return m_layout; }
    QColor TextColour() const { return m_clrText; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The normal and disabled pictures for the device pixel ratio painted at.
    void PreparePictures(qreal ratio);
    void FreePicture();

    QRgb m_clrTransparent = 0;
    unsigned m_nBitmapID = 0;
    QSize m_sizeBitmap;
    bool m_bLoaded = false;
    qreal m_fPictureRatio = 0;
    QPixmap m_pixImage;    // the square image, transparent colour masked out
    QPixmap m_pixDisabled; // the embossed picture
    IconButtonLayout m_layout;
    QColor m_clrText;
};
