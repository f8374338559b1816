#pragma once

#include <QList>
#include <QString>

#include <functional>

// Pane styles of the status bar; 0 is a normal pane with a sunken border.
inline constexpr unsigned SBPS_NORMAL = 0x00000000;
inline constexpr unsigned SBPS_NOBORDERS = 0x00000100;
inline constexpr unsigned SBPS_POPOUT = 0x00000200;
inline constexpr unsigned SBPS_DISABLED = 0x04000000; // drawn without its text
inline constexpr unsigned SBPS_STRETCH = 0x08000000;

// A pane is its text's width plus this, 3 pixels on each side.
inline constexpr int kPanePadding = 6;

// A copy of one pane. nFlags is the bar's own bookkeeping: it is read with the
// pane but never written back.
struct PaneRecord
{
    unsigned nID = 0;
    int cxText = 0;
    unsigned nStyle = SBPS_NORMAL;
    unsigned nFlags = 0;
    QString strText;
};

// The ordered pane list of a status bar: each pane's id, text, width, style
// and how far it may narrow, and the rules for adding panes. No widgets: the
// bar shows each pane as this says, and Qt's layout places them.
class CStatusPaneModel
{
public:
    // Width of a text in the bar's font.
    using TextMeasure = std::function<int(const QString &)>;
    // Text of a string resource; a null string when there is none.
    using StringSource = std::function<QString(unsigned)>;

    CStatusPaneModel(TextMeasure measure, StringSource strings, int cxScreen);

    // Rebuilds every pane from its id. A nonzero id takes its string as text and
    // the text's width; id 0 takes a quarter of the screen width and, at index
    // 0, stretches without borders. Stops at the first nonzero id without a
    // string: the list then ends before it and the result is false.
    bool SetIndicators(const QList<unsigned> &ids);

    int GetCount() const { return int(m_panes.size()); }
    // Index of the pane with id, -1 when absent.
    int CommandToIndex(unsigned id) const;
    bool IsValidIndex(int index) const { return index >= 0 && index < GetCount(); }

    // Out-of-range indexes read as an empty pane and are ignored when written.
    unsigned GetItemID(int index) const;
    void GetPaneInfo(int index, unsigned &id, unsigned &style, int &width) const;
    void SetPaneInfo(int index, unsigned id, unsigned style, int width);
    unsigned GetPaneStyle(int index) const;
    void SetPaneStyle(int index, unsigned style);
    QString GetPaneText(int index) const;
    // False when the index is out of range or the text is unchanged.
    bool SetPaneText(int index, const QString &text);
    // All five fields; false when the index is out of range.
    bool ReadPane(int index, PaneRecord &record) const;
    // The narrowest the pane's text may become when the bar has too little
    // room for every pane's width; -1 (the default) keeps its width always.
    // Stretching panes give way first, then the others. A pane's width and
    // text stay as written.
    void SetPaneMinWidth(int index, int width);
    int GetPaneMinWidth(int index) const;
    // The width the pane asks for (text and padding), and the least it
    // takes when the bar is short of room.
    int PreferredWidth(int index) const;
    int MinimumWidth(int index) const;

    // Adds a pane with id at index (0 to the count). The other panes keep
    // their id, style, width and text; the new one gets its id's string, that
    // string's width and style 0. False, and nothing changes, for a bad index,
    // an id already present, or a nonzero id without a string.
    bool InsertPane(unsigned id, int index);

private:
    struct Pane
    {
        unsigned nID = 0;
        unsigned nStyle = SBPS_NORMAL;
        unsigned nFlags = 0;
        int cxText = 0;
        int cxMin = -1;
        QString strText;
    };

    TextMeasure m_measure;
    StringSource m_strings;
    int m_cxScreen;
    QList<Pane> m_panes;
};
