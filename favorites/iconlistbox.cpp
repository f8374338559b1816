/*
 * A QListWidget whose items each carry an IconItemRecord under a private data role; a private
 * delegate sends every paint and size request back to DrawItem and MeasureItem. Row height comes
 * from the word-wrapped text, measured in the width right of the icon cell, and from the icon
 * height, so a new image list or a new viewport width lays the rows out again. DrawItem paints
 * each row in a fixed order: icon background, text background, icon, text, focus rectangle, with
 * the first three steps virtual.
 */
#include "favorites/iconlistbox.h"

#include "favorites/favoritesaccessible.h"
#include "favorites/focusrect.h"
#include "favorites/favoritegeometry.h"
#include "favorites/imagelist.h"

#include <QAbstractItemDelegate>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The role holding each item's IconItemRecord as a QVariant.
constexpr int kRecordRole = Qt::UserRole + 0x100;
// Shared by measuring and drawing so that the measured wrap matches the drawn one; drawing adds
// the record's nFormat bits on top.
constexpr int kTextFlags = Qt::TextExpandTabs | Qt::TextWordWrap;

} // namespace

class CIconListBox::Delegate : public QAbstractItemDelegate
{
public:
    explicit Delegate(CIconListBox *list) : QAbstractItemDelegate(list), m_pList(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view's state bits give selection, focus and enabled; the row picks the record.
        m_pList->DrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected,
                          option.state & QStyle::State_HasFocus, option.state & QStyle::State_Enabled);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Every row is as wide as the viewport, so the width passed to MeasureItem and the drawn
        // width agree.
        return QSize(m_pList->viewport()->width(), m_pList->MeasureItem(index.row()));
    }

private:
    CIconListBox *m_pList;
};

CIconListBox::CIconListBox(QWidget *parent) : QListWidget(parent)
{
    InstallFavoritesAccessibility();
    setItemDelegate(new Delegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(false);
    // Rows are measured at the list's width: measure again when it changes.
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Rows always take the viewport width and wrap their text, so there is nothing to scroll
    // sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CIconListBox::~CIconListBox() = default;

void CIconListBox::SetIconList(const CImageList *images)
{
    m_pImageList = images;
    // A null list gives a zero icon size and no icon cell.
    m_nIconWidth = images ? images->ImageSize().width() : 0;
    m_nIconHeight = images ? images->ImageSize().height() : 0;
    // Row heights depend on the icon height.
    doItemsLayout();
    viewport()->update();
}

int CIconListBox::AddIconItem(const QString &text, int image)
{
    auto *item = new QListWidgetItem(text);
    addItem(item);
    // row(item) gives where the item actually landed, rather than assuming the last row.
    const int index = row(item);
    // kFieldAll sets all four fields: both user values 0, the image, and state 0, enabled.
    SetItemRecord(index, 0, 0, image, 0, kFieldAll);
    return index;
}

int CIconListBox::SetItemRecord(int index, quint32 user, quint32 user2, int image, quint32 state, unsigned mask)
{
    QListWidgetItem *it = item(index);
    if (!it)
        return -1;
    // Fields outside mask keep their stored values, or zeros for a new record; nFormat is never
    // set here.
    IconItemRecord record = ItemRecord(index).value_or(IconItemRecord());
    if (mask & kFieldUser)
        record.nUser = user;
    if (mask & kFieldUser2)
        record.nUser2 = user2;
    if (mask & kFieldImage)
        record.nImage = image;
    if (mask & kFieldState)
        record.nState = state;
    // Stored through setData, which makes the view repaint the item.
    it->setData(kRecordRole, QVariant::fromValue(record));
    return 0;
}

void CIconListBox::RemoveIconItem(int index)
{
    // The record goes with the item.
    delete takeItem(index);
}

std::optional<IconItemRecord> CIconListBox::ItemRecord(int index) const
{
    const QListWidgetItem *it = item(index);
    if (!it)
        return std::nullopt;
    const QVariant stored = it->data(kRecordRole);
    // An item added without a record, through addItem for instance, has nothing in the role and
    // yields nothing.
    if (!stored.canConvert<IconItemRecord>())
        return std::nullopt;
    return stored.value<IconItemRecord>();
}

bool CIconListBox::IsItemDisabled(int index) const
{
    const std::optional<IconItemRecord> record = ItemRecord(index);
    return record && (record->nState & kStateDisabled);
}

QString CIconListBox::ItemText(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->text() : QString();
}

int CIconListBox::CaretIndex() const
{
    return currentRow();
}

QList<int> CIconListBox::SelectedIndexes() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        rows.append(index.row());
    // Sorted so that callers get ascending rows whatever order the selection model reports.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CIconListBox::MeasureItem(int index) const
{
    const QString text = ItemText(index);
    // Measured in the width the text is drawn in, right of the icon cell, so
    // that a wrapped text always fits its row.
    const int iconCell = m_pImageList ? m_nIconWidth + 6 : 0;
    // At least 1 so a very narrow list still measures. A 16-wide icon in a 200-wide viewport
    // leaves 200 - 22 = 178 pixels for the text.
    const int width = std::max(1, viewport()->width() - iconCell);
    const QFontMetrics metrics(font());
    const int textHeight =
        text.isEmpty() ? metrics.height() : metrics.boundingRect(QRect(0, 0, width, 0), kTextFlags, text).height();
    return IconListRowHeight(textHeight, m_pImageList ? m_nIconHeight : 0);
}

void CIconListBox::DrawItem(QPainter &painter, const QRect &row, int index, bool selected, bool focused,
                            bool enabled)
{
    const QPalette &pal = palette();
    const QColor window = pal.color(QPalette::Active, QPalette::Base);
    const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor windowText = pal.color(QPalette::Active, QPalette::Text);

    const std::optional<IconItemRecord> record = ItemRecord(index);
    // Without a record nothing is drawn, not even the background.
    if (!record)
        return;
    // Disabled by the view's state or by the record's state bit.
    const bool disabled = !enabled || (record->nState & kStateDisabled);

    QRect iconCell;
    if (m_pImageList)
        iconCell = QRect(row.left(), row.top(), m_nIconWidth + 6, m_nIconHeight + 4);
    QRect textArea = row;
    if (m_pImageList)
        textArea.setLeft(iconCell.left() + iconCell.width());

    const QString text = ItemText(index);
    const int flags = kTextFlags | record->nFormat;
    painter.setFont(font());
    // The wrapped height in the text area's width, measured from a zero-height rectangle.
    QRect textBox = painter.boundingRect(QRect(textArea.left(), textArea.top(), textArea.width(), 0), flags, text);
    // Widened back to the whole area so that alignment bits from nFormat act across it, then
    // centred: text 30 high in a 40-high row starts 5 below the top.
    textBox.setWidth(textArea.width());
    textBox.moveTop(textArea.top() + (textArea.height() - textBox.height()) / 2);

    if (m_pImageList)
        FillIconBackground(index, painter, row, iconCell, disabled, selected,
                           selected && !disabled ? highlight : window);

    QColor textColour = windowText;
    QColor textBackground = window;
    if (disabled) {
        // A disabled row is never highlighted, even when selected.
        textColour = pal.color(QPalette::Disabled, QPalette::Text);
    } else if (selected) {
        // The bitwise complement of the text colour, kept opaque: black text becomes white.
        textColour = QColor::fromRgb(~windowText.rgb() & 0xFFFFFF);
        textBackground = highlight;
    }
    FillTextBackground(index, painter, row, textArea, disabled, selected, textBackground);

    // The icon is painted after both backgrounds so that they do not cover it.
    if (m_pImageList)
        PaintItemIcon(index, painter, row, iconCell, record->nImage, disabled, selected);

    painter.setPen(textColour);
    painter.drawText(textBox, flags, text);

    // The focus rectangle spans the whole row and is left out for disabled rows.
    if (focused && !disabled)
        DrawFocusRect(painter, row);
}

int CIconListBox::FillTextBackground(int, QPainter &painter, const QRect &, const QRect &fill, bool, bool,
                                     const QColor &colour)
{
    painter.fillRect(fill, colour);
    return 0;
}

int CIconListBox::FillIconBackground(int, QPainter &painter, const QRect &row, const QRect &iconCell, bool, bool,
                                     const QColor &colour)
{
    // Filled down to the row's full height, so a tall wrapped row leaves no unfilled strip below
    // the cell.
    painter.fillRect(QRect(iconCell.left(), iconCell.top(), iconCell.width(), row.height()), colour);
    return 0;
}

int CIconListBox::PaintItemIcon(int, QPainter &painter, const QRect &, const QRect &iconCell, int image,
                                bool disabled, bool)
{
    if (!m_pImageList)
        return 0;
    const QIcon icon = m_pImageList->Image(image);
    if (icon.isNull())
        return 0;
    // Inset 3 and 2 pixels, the margins that MeasureItem and DrawItem add to the cell.
    const QRect target(iconCell.left() + 3, iconCell.top() + 2, m_nIconWidth, m_nIconHeight);
    // QIcon draws the greyed picture itself in Disabled mode.
    icon.paint(&painter, target, Qt::AlignCenter, disabled ? QIcon::Disabled : QIcon::Normal);
    return 0;
}

void CIconListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class handles the click first; a double-click on empty space has an invalid index
    // and still emits dblClk.
    QListWidget::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && IsItemDisabled(index.row()))
        return;
    emit dblClk();
}
