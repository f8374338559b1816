/*
 * FillFonts is the core path. It lists the families, inserts each at its case-insensitive sorted
 * place, and measures the widest name and sample. It also caches a font per family unless the mode
 * is NamePlain. DrawItem paints both the list's rows, through the delegate, and the closed
 * control's field, through paintEvent. showPopup widens the list from the measured widths. SetMode
 * and SetFontHeight only change state, so the cached fonts and widths match them only after
 * FillFonts runs.
 */
#include "dialogs/fontpickercombo.h"

#include "res/fonts.h"
#include "res/resource.h"
#include "res/strings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

// The mark of outline fonts: a grey and a black letter T, 15 x 12 pixels.
QPixmap TrueTypeMark()
{
    // The grey T covers x 0 to 6 and y 0 to 8; the black one, offset by (6, 3), covers x 6 to 12
    // and y 3 to 11, so both fit in 15 x 12 on a transparent ground.
    QPixmap mark(15, 12);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    const auto letterT = [&p](int x, int y, const QColor &colour) {
        p.fillRect(x, y, 7, 2, colour);     // the bar
        p.fillRect(x + 2, y, 3, 9, colour); // the stem
        p.fillRect(x + 1, y + 8, 5, 1, colour); // the foot
    };
    letterT(0, 0, QColor(128, 128, 128));
    letterT(6, 3, Qt::black);
    return mark;
}

// Draws the list's entries through the combo box.
class CFontPickerDelegate : public QStyledItemDelegate
{
public:
    explicit CFontPickerDelegate(CFontPickerCombo *combo) : QStyledItemDelegate(combo), m_pCombo(combo) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // selectionField is false here, so every row lines its second column up on the widest
        // measured name or sample.
        m_pCombo->DrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected,
                           option.state & QStyle::State_HasFocus, false);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int height = m_pCombo->ItemHeight();
        // ItemHeight is 0 when no positive font height is set; the style's own size is used then.
        if (height <= 0)
            return QStyledItemDelegate::sizeHint(option, index);
        return QSize(m_pCombo->width(), height);
    }

private:
    CFontPickerCombo *m_pCombo;
};

} // namespace

// The sample colour comes from the application palette once, here; substitutions are installed
// before any entry font is made.
CFontPickerCombo::CFontPickerCombo(QWidget *parent)
    : QComboBox(parent), m_strSample(LoadResString(IDS_FONT_SAMPLE)),
      m_clrSample(QApplication::palette().color(QPalette::WindowText))
{
    InstallFontSubstitutions();
    setItemDelegate(new CFontPickerDelegate(this));
}

CFontPickerCombo::~CFontPickerCombo() = default;

void CFontPickerCombo::SetFontHeight(int height, bool refill)
{
    // An unchanged value returns at once, so even refill set to true fills nothing.
    if (height == m_nFontHeight)
        return;
    m_nFontHeight = height;
    if (refill)
        FillFonts();
}

void CFontPickerCombo::SetMode(int mode, bool refill)
{
    if (mode == m_nMode)
        return;
    m_nMode = mode;
    if (refill)
        FillFonts();
}

QList<CFontPickerCombo::FontFamily> CFontPickerCombo::EnumFonts() const
{
    QList<FontFamily> fonts;
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        // Smoothly scalable families get the TrueType bit and all others the raster bit; the
        // device bit is never set here.
        fonts.append({family, QFontDatabase::isSmoothlyScalable(family) ? TrueTypeFontType : RasterFontType});
    }
    return fonts;
}

QFont CFontPickerCombo::MakeEntryFont(const QString &name) const
{
    QFont font(name);
    if (m_nFontHeight > 0)
        font.setPixelSize(m_nFontHeight);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

int CFontPickerCombo::ItemHeight() const
{
    // A font height of 16 gives rows of 20 pixels.
    return m_nFontHeight > 0 ? m_nFontHeight + 4 : 0;
}

void CFontPickerCombo::MeasureItem(const QString &name)
{
    // In the other modes both widths are set back to 0 on every call.
    if (m_nMode != NameThenSample && m_nMode != SampleThenName) {
        m_cxMaxName = 0;
        m_cxMaxSample = 0;
        return;
    }
    // The name is measured in the control's font and the sample in the entry's font; each maximum
    // only rises, keeping the widest seen so far.
    m_cxMaxName = std::max(m_cxMaxName, QFontMetrics(font()).horizontalAdvance(name));
    m_cxMaxSample = std::max(m_cxMaxSample, QFontMetrics(MakeEntryFont(name)).horizontalAdvance(m_strSample));
}

void CFontPickerCombo::FillFonts(const QString &name)
{
    // The mark is drawn once, on the first fill, and reused.
    if (m_imageList.isNull())
        m_imageList = TrueTypeMark();
    clear();
    m_mapFonts.clear();
    QStringList names;
    for (const FontFamily &family : EnumFonts()) {
        // The same index goes into names and the combo, so both stay parallel; with ["arial",
        // "Courier"], "Batang" goes to 1.
        const int index = SortedInsertIndex(names, family.name);
        names.insert(index, family.name);
        insertItem(index, family.name, family.typeBits);
        MeasureItem(family.name);
        // NamePlain leaves the map empty, so EntryFont returns null and rows fall back to the
        // control's font.
        if (m_nMode != NamePlain)
            m_mapFonts.insert_or_assign(family.name, MakeEntryFont(family.name));
    }
    // A start of 0 searches from entry 1 and wraps to 0; an empty name gives -1, which leaves
    // nothing selected.
    setCurrentIndex(SelectStringIndex(names, 0, name));
}

const QFont *CFontPickerCombo::EntryFont(const QString &name) const
{
    const auto it = m_mapFonts.find(name);
    // The pointer points into the map and lasts until the next fill clears it.
    return it == m_mapFonts.end() ? nullptr : &it->second;
}

int CFontPickerCombo::DroppedWidth() const
{
    return ::DroppedWidth(m_nMode, m_cxMaxName, m_cxMaxSample, style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void CFontPickerCombo::showPopup()
{
    // A minimum, so the opened list may grow wider than the closed control.
    view()->setMinimumWidth(DroppedWidth());
    QComboBox::showPopup();
}

void CFontPickerCombo::DrawItem(QPainter &painter, const QRect &itemRect, int index, bool selected,
                                bool hasFocus, bool selectionField) const
{
    QRect r = itemRect;
    if (hasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    // An index outside the list, such as -1 with nothing selected, gets nothing drawn after this.
    if (index < 0 || index >= count())
        return;
    painter.save();
    const QPalette &pal = palette();
    QColor text = pal.color(QPalette::Text);
    QColor sample = m_clrSample;
    QColor background = pal.color(QPalette::Base);
    // When selected, the sample takes the highlighted text colour too, not m_clrSample.
    if (selected) {
        background = pal.color(QPalette::Highlight);
        text = pal.color(QPalette::HighlightedText);
        sample = text;
    }
    painter.fillRect(r, background);

    const QString name = itemText(index);
    if (itemData(index, ItemDataRole).toInt() & TrueTypeFontType)
        painter.drawPixmap(r.left() + 5, r.top() + 4, m_imageList);
    // Every row reserves the mark's 15 pixels, so names line up whether or not the mark is drawn.
    r.setLeft(r.left() + 15);

    const QFont *entryFont = EntryFont(name);
    const QFont controlFont = font();
    const int bottom = r.top() + r.height();
    const auto draw = [&](const QFont &f, int x, const QString &s, const QColor &colour) {
        const QFontMetrics metrics(f);
        painter.setFont(f);
        painter.setPen(colour);
        // The baseline is the centred top plus the ascent; for a row from 0 to 20 and a text
        // height of 14, the top is (20 - 14) / 2 = 3.
        painter.drawText(QPoint(x, CentredTextTop(r.top(), bottom, metrics.height()) + metrics.ascent()), s);
        return metrics.horizontalAdvance(s);
    };
    // Falls back to the control's font when the entry has no cached font.
    const QFont &sampleFont = entryFont ? *entryFont : controlFont;
    switch (m_nMode) {
    case NameInFont:
        draw(sampleFont, r.left() + 10, name, text);
        break;
    case NamePlain:
        draw(controlFont, r.left() + 10, name, text);
        break;
    case NameThenSample: {
        const int width = draw(controlFont, r.left() + 10, name, text);
        // In the closed field the sample follows its own name; in the list it follows the widest
        // name. A name 40 wide with a widest of 90 puts the sample at left + 60 in the field and
        // left + 110 in the list.
        const int column = selectionField ? width : m_cxMaxName;
        draw(sampleFont, r.left() + column + 20, m_strSample, sample);
        break;
    }
    case SampleThenName: {
        const int width = draw(sampleFont, r.left() + 10, m_strSample, sample);
        const int column = selectionField ? width : m_cxMaxSample;
        draw(controlFont, r.left() + column + 20, name, text);
        break;
    }
    case SampleOnly:
        // The sample is drawn in the text colour here, not m_clrSample.
        draw(sampleFont, r.left() + 10, m_strSample, text);
        break;
    default:
        break;
    }
    painter.restore();
}

void CFontPickerCombo::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are cleared so the style draws only the frame and arrow; DrawItem paints the
    // field.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The field shows as selected and focused only while the control has focus and its list is
    // closed.
    const bool focused = hasFocus() && !view()->isVisible();
    DrawItem(painter, field, currentIndex(), focused, focused, true);
}
