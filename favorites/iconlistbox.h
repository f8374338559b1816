#pragma once

#include <QListWidget>

#include <optional>

class CImageList;
class QPainter;

// What the list box keeps for each item it draws.
struct IconItemRecord
{
    quint32 nUser = 0;  // not read by the list box
    quint32 nUser2 = 0; // not read by the list box
    int nImage = 0;     // index into the image list
    int nFormat = 0;    // Qt::TextFlag / alignment bits added when the text is drawn
    quint32 nState = 0; // bit 0: the item is disabled
};
Q_DECLARE_METATYPE(IconItemRecord)

// A list that draws every item's text beside an icon from an image list. Rows
// are as tall as their word-wrapped text, at least the icon height plus 4,
// plus 4. Items added with AddIconItem carry a record; an item without one is
// not drawn. A selected row is highlighted from edge to edge and its text drawn
// in the complement of the text colour; the focused row gets a dotted focus
// rectangle. A double-click is reported with dblClk() unless it lands on a
// disabled item.
class CIconListBox : public QListWidget
{
    Q_OBJECT
public:
    static constexpr quint32 kStateDisabled = 0x1;
    enum RecordField : unsigned {
        kFieldUser = 0x1,
        kFieldUser2 = 0x2,
        kFieldImage = 0x4,
        kFieldState = 0x8,
        kFieldAll = 0xFF,
    };

    explicit CIconListBox(QWidget *parent = nullptr);
    ~CIconListBox() override;

    // The images to draw from, or null for none; not owned, and must outlive
    // the list or be replaced first.
    void SetIconList(const CImageList *images);
    const CImageList *IconList() const { return m_pImageList; }
    QSize IconSize() const { return QSize(m_nIconWidth, m_nIconHeight); }

    // Appends text with a record that shows image; the new item's index.
    int AddIconItem(const QString &text, int image);
    // Sets the fields of the item's record that mask selects, creating a
    // zero-filled record if the item has none. -1 for an index out of range.
    int SetItemRecord(int index, quint32 user, quint32 user2, int image, quint32 state, unsigned mask);
    // Removes the item and its record.
    void RemoveIconItem(int index);

    // The item's record, or nothing.
    std::optional<IconItemRecord> ItemRecord(int index) const;
    bool IsItemDisabled(int index) const;
    QString ItemText(int index) const;
    // The item with the focus caret, selected or not; -1 for none.
    int CaretIndex() const;
    // Rows of the selected items, ascending.
    QList<int> SelectedIndexes() const;

signals:
    // A double-click that did not land on a disabled item.
    void dblClk();

protected:
    // Drawing steps a derived list can replace; each returns 0.
    virtual int FillTextBackground(int index, QPainter &painter, const QRect &row, const QRect &fill, bool disabled,
                                   bool selected, const QColor &colour);
    virtual int FillIconBackground(int index, QPainter &painter, const QRect &row, const QRect &iconCell,
                                   bool disabled, bool selected, const QColor &colour);
    virtual int PaintItemIcon(int index, QPainter &painter, const QRect &row, const QRect &iconCell, int image,
                              bool disabled, bool selected);

    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    class Delegate;
    friend class Delegate;
    void DrawItem(QPainter &painter, const QRect &row, int index, bool selected, bool focused, bool enabled);
    int MeasureItem(int index) const;

    const CImageList *m_pImageList = nullptr;
    int m_nIconWidth = 0;
    int m_nIconHeight = 0;
};
