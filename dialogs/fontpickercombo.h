#pragma once

#include "dialogs/fontpickerrules.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QPixmap>

#include <map>

class QPainter;
class QStyleOptionViewItem;

// A drop-down list of the installed font families that draws its own entries:
// each face name in its own font, a sample text in it, or both (the mode).
// Entries of outline (TrueType-like) fonts carry a small "T" mark. The list is
// kept sorted without regard to case, whatever order the fonts come in.
class CFontPickerCombo : public QComboBox
{
    Q_OBJECT
public:
    // Font type bits kept as each entry's item data.
    static constexpr int RasterFontType = 1;
    static constexpr int DeviceFontType = 2;
    static constexpr int TrueTypeFontType = 4;
    static constexpr int ItemDataRole = Qt::UserRole;

    struct FontFamily
    {
        QString name;
        int typeBits = 0;
    };

    explicit CFontPickerCombo(QWidget *parent = nullptr);
    ~CFontPickerCombo() override;

    // Both store the new value and, when it changed and refill is set, fill
    // the list again without a name to select.
    void SetFontHeight(int height, bool refill);
    void SetMode(int mode, bool refill);
    // Fills the list with the installed families and selects the first entry
    // from the second on (wrapping to the first) that begins with name.
    void FillFonts(const QString &name = QString());

    int FontHeight() const { return m_nFontHeight; }
    int Mode() const { return m_nMode; }
    int MaxNameWidth() const { return m_cxMaxName; }
    int MaxSampleWidth() const { return m_cxMaxSample; }
    // The font an entry is drawn in; null when it has none (mode 1, or a
    // family not in the list).
    const QFont *EntryFont(const QString &name) const;
    const QString &SampleText() const { return m_strSample; }
    // The minimum width the opened list gets.
    int DroppedWidth() const;
    // Height of an entry: the entry font's height plus 4 pixels.
    int ItemHeight() const;

    // Draws entry index into rect; selectionField when it is the closed
    // control's own field. Also used by the list's delegate.
    void DrawItem(QPainter &painter, const QRect &rect, int index, bool selected, bool hasFocus,
                  bool selectionField) const;

    void showPopup() override;

protected:
    // The installed families with their type bits; tests may supply others.
    virtual QList<FontFamily> EnumFonts() const;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont MakeEntryFont(const QString &name) const;
    void MeasureItem(const QString &name);

    QString m_strSample;
    QColor m_clrSample;
    QPixmap m_imageList; // the TrueType mark
    std::map<QString, QFont> m_mapFonts;
    int m_nMode = NameThenSample;
    int m_nFontHeight = 16;
    int m_cxMaxName = 0;
    int m_cxMaxSample = 0;
};
