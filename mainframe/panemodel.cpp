#include "mainframe/panemodel.h"

#include <algorithm>

using namespace StatusBarMetrics;

CStatusPaneModel::CStatusPaneModel(TextMeasure measure, StringSource strings, int cxScreen)
    : m_measure(std::move(measure)), m_strings(std::move(strings)), m_cxScreen(cxScreen)
{
}

bool CStatusPaneModel::SetIndicators(const QList<unsigned> &ids)
{
    QList<Pane> panes;
    bool complete = true;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        Pane pane;
        pane.nID = ids[i];
        if (pane.nID != 0) {
            pane.strText = m_strings(pane.nID);
            if (pane.strText.isNull()) {
                complete = false;
                break;
            }
            pane.cxText = m_measure(pane.strText);
        } else {
            pane.cxText = m_cxScreen / 4;
            if (i == 0)
                pane.nStyle = SBPS_STRETCH | SBPS_NOBORDERS;
        }
        panes.append(pane);
    }
    m_panes = panes;
    return complete;
}

int CStatusPaneModel::CommandToIndex(unsigned id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[i].nID == id)
            return i;
    return -1;
}

unsigned CStatusPaneModel::GetItemID(int index) const
{
    return IsValidIndex(index) ? m_panes[index].nID : 0;
}

void CStatusPaneModel::GetPaneInfo(int index, unsigned &id, unsigned &style, int &width) const
{
    if (!IsValidIndex(index)) {
        id = 0;
        style = 0;
        width = 0;
        return;
    }
    const Pane &pane = m_panes[index];
    id = pane.nID;
    style = pane.nStyle;
    width = pane.cxText;
}

void CStatusPaneModel::SetPaneInfo(int index, unsigned id, unsigned style, int width)
{
    if (!IsValidIndex(index))
        return;
    Pane &pane = m_panes[index];
    pane.nID = id;
    pane.nStyle = style;
    pane.cxText = qMax(0, width);
}

unsigned CStatusPaneModel::GetPaneStyle(int index) const
{
    return IsValidIndex(index) ? m_panes[index].nStyle : 0;
}

void CStatusPaneModel::SetPaneStyle(int index, unsigned style)
{
    if (IsValidIndex(index))
        m_panes[index].nStyle = style;
}

QString CStatusPaneModel::GetPaneText(int index) const
{
    return IsValidIndex(index) ? m_panes[index].strText : QString();
}

bool CStatusPaneModel::SetPaneText(int index, const QString &text)
{
    if (!IsValidIndex(index) || m_panes[index].strText == text)
        return false;
    m_panes[index].strText = text;
    return true;
}

bool CStatusPaneModel::ReadPane(int index, PaneRecord &record) const
{
    if (!IsValidIndex(index))
        return false;
    const Pane &pane = m_panes[index];
    record.nID = pane.nID;
    record.cxText = pane.cxText;
    record.nStyle = pane.nStyle;
    record.nFlags = pane.nFlags;
    record.strText = pane.strText;
    return true;
}

void CStatusPaneModel::SetPaneMinWidth(int index, int width)
{
    if (IsValidIndex(index))
        m_panes[index].cxMin = qMax(-1, width);
}

int CStatusPaneModel::GetPaneMinWidth(int index) const
{
    return IsValidIndex(index) ? m_panes[index].cxMin : -1;
}

int CStatusPaneModel::GetShownWidth(int index) const
{
    return IsValidIndex(index) ? ShownWidths()[index] : 0;
}

bool CStatusPaneModel::InsertPane(unsigned id, int index)
{
    if (index < 0 || index > GetCount() || CommandToIndex(id) >= 0)
        return false;
    // Rebuilding from the ids would stop at an id without a string and lose
    // every pane after it.
    if (id != 0 && m_strings(id).isNull())
        return false;

    QList<PaneRecord> records;
    QList<int> mins;
    QList<unsigned> ids;
    for (int j = 0; j <= GetCount(); ++j) {
        PaneRecord record;
        if (j == index)
            record.nID = id;
        else
            ReadPane(j < index ? j : j - 1, record);
        records.append(record);
        mins.append(j == index ? -1 : GetPaneMinWidth(j < index ? j : j - 1));
        ids.append(record.nID);
    }
    SetIndicators(ids);
    for (int i = 0; i < GetCount(); ++i) {
        if (i == index)
            continue;
        const PaneRecord &record = records[i];
        SetPaneInfo(i, record.nID, record.nStyle, record.cxText);
        m_panes[i].strText = record.strText;
        m_panes[i].cxMin = mins[i];
    }
    return true;
}

QList<int> CStatusPaneModel::ShownWidths() const
{
    QList<int> widths;
    const int inside = m_clientSize.width() - (m_bSizeGrip ? kGripReserve : 0);
    int missing = -(inside + kPaneGap);
    for (const Pane &pane : m_panes) {
        widths.append(pane.cxText);
        missing += pane.cxText + kPanePadding + kPaneGap;
    }
    // Too narrow for every pane: the stretching panes give way first, then
    // the others, each in proportion to what it can give.
    for (const bool stretching : {true, false}) {
        if (missing <= 0)
            break;
        QList<int> give(m_panes.size(), 0);
        int canGive = 0;
        for (qsizetype i = 0; i < m_panes.size(); ++i) {
            const Pane &pane = m_panes[i];
            if (pane.cxMin < 0 || bool(pane.nStyle & SBPS_STRETCH) != stretching)
                continue;
            give[i] = qMax(0, pane.cxText - pane.cxMin);
            canGive += give[i];
        }
        if (canGive == 0)
            continue;
        const int taken = qMin(missing, canGive);
        int left = taken;
        for (qsizetype i = 0; i < m_panes.size() && left > 0; ++i) {
            if (give[i] == 0)
                continue;
            // Rounded up, so that the last pane that gives is not left
            // with more than its part.
            const int share = std::min({give[i], left, int((qint64(give[i]) * taken + canGive - 1) / canGive)});
            widths[i] -= share;
            left -= share;
        }
        missing -= taken - left;
    }
    return widths;
}

QList<int> CStatusPaneModel::RightEdges() const
{
    const QList<int> widths = ShownWidths();
    const int inside = m_clientSize.width() - (m_bSizeGrip ? kGripReserve : 0);
    int extra = inside + kPaneGap;
    int stretchCount = 0;
    for (qsizetype i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].nStyle & SBPS_STRETCH)
            ++stretchCount;
        extra -= widths[i] + kPanePadding + kPaneGap;
    }
    QList<int> rights;
    int right = kBorderLeft;
    for (qsizetype i = 0; i < m_panes.size(); ++i) {
        const Pane &pane = m_panes[i];
        right += widths[i] + kPanePadding;
        if ((pane.nStyle & SBPS_STRETCH) && extra > 0) {
            const int share = extra / stretchCount;
            right += share;
            extra -= share;
            --stretchCount;
        }
        rights.append(right);
        right += kPaneGap;
    }
    return rights;
}

QRect CStatusPaneModel::GetItemRect(int index) const
{
    if (!IsValidIndex(index))
        return QRect();
    const QList<int> rights = RightEdges();
    const int left = index == 0 ? kBorderLeft : rights[index - 1] + kPaneGap;
    return QRect(QPoint(left, kBorderTop), QPoint(rights[index] - 1, m_clientSize.height() - 1));
}

QRect CStatusPaneModel::ControlRect(unsigned paneId) const
{
    const int index = CommandToIndex(paneId);
    if (index < 0)
        return QRect();
    QRect rect = GetItemRect(index);
    const Pane &pane = m_panes[index];
    // Rectangles here are inclusive; a right edge below is the first pixel
    // outside, as the classic status bar counts it.
    if (index == GetCount() - 1) {
        int right;
        if (pane.nStyle & SBPS_STRETCH)
            right = m_clientSize.width() - kCxEdge - (m_bSizeGrip ? kCxSmallIcon : 0);
        else
            right = rect.left() + GetShownWidth(index) + 3 * kCxEdge;
        rect.setRight(right - 1);
    }
    if (pane.nStyle & SBPS_NOBORDERS)
        return rect.adjusted(kCxEdge, 1, -kCxEdge, -1);
    return rect.adjusted(kCxEdge, kCxEdge, -kCxEdge, -kCxEdge);
}
