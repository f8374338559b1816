#pragma once

#include <QIcon>
#include <QList>
#include <QSize>

// Images of one size, addressed by index; the icons of a list box.
class CImageList
{
public:
    explicit CImageList(const QSize &imageSize) : m_sizeImage(imageSize) {}

    QSize ImageSize() const { return m_sizeImage; }
    int ImageCount() const { return int(m_arrImages.size()); }
    // Appends icon, drawn at the list's size; its index.
    int Add(const QIcon &icon)
    {
        m_arrImages.append(icon);
        return int(m_arrImages.size()) - 1;
    }
    // The image at index, a null icon for an index out of range.
    QIcon Image(int index) const { return m_arrImages.value(index); }

private:
    QSize m_sizeImage;
    QList<QIcon> m_arrImages;
};
