/*
 * Keeps a status bar's panes as plain data, with no widgets. SetIndicators builds the list from
 * ids, taking each pane's text from the string source and its width from the text measure. The
 * accessors check the index, so a bad one reads as an empty pane and writes nothing.
 * PreferredWidth and MinimumWidth turn a pane's text width, style and minimum into layout widths.
 * InsertPane rebuilds the whole list through SetIndicators, then writes back what each existing
 * pane held before.
 */
#include "mainframe/panemodel.h"

#include <algorithm>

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
            // Only a null string stops the build; an empty string is kept as a pane with width 0.
            if (pane.strText.isNull()) {
                complete = false;
                break;
            }
            pane.cxText = m_measure(pane.strText);
        } else {
            // With cxScreen 1920, an id-0 pane is 480 pixels wide.
            pane.cxText = m_cxScreen / 4;
            if (i == 0)
                pane.nStyle = SBPS_STRETCH | SBPS_NOBORDERS;
        }
        panes.append(pane);
    }
    // Assigned even when a string was missing, so the list then holds just the panes before that
    // id.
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
    // A negative width is stored as 0.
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

int CStatusPaneModel::PreferredWidth(int index) const
{
    if (!IsValidIndex(index))
        return 0;
    const Pane &pane = m_panes[index];
    // A stretching pane asks only for what it keeps; it takes what the
    // others leave, and so is the first to give it back.
    if (pane.nStyle & SBPS_STRETCH)
        return MinimumWidth(index);
    return pane.cxText + kPanePadding;
}

int CStatusPaneModel::MinimumWidth(int index) const
{
    if (!IsValidIndex(index))
        return 0;
    const Pane &pane = m_panes[index];
    // With cxText 120, a cxMin of 40 gives 46, and a cxMin of 200 or -1 gives 126; the minimum
    // never goes above the text width.
    return (pane.cxMin < 0 ? pane.cxText : qMin(pane.cxMin, pane.cxText)) + kPanePadding;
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
    // Copies the panes with one extra slot. For panes A and B with index 1, j=0 reads A, j=1 is
    // the new id, and j=2 reads B.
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
    // SetIndicators resets each pane's text and width from its string, so the loop below puts the
    // saved values back. The new pane at index keeps what SetIndicators gave it.
    SetIndicators(ids);
    for (int i = 0; i < GetCount(); ++i) {
        if (i == index)
            continue;
        const PaneRecord &record = records[i];
        SetPaneInfo(i, record.nID, record.nStyle, record.cxText);
        m_panes[i].strText = record.strText;
        // The minimum is not in PaneRecord, so it is restored from mins. The new pane's entry
        // there is -1.
        m_panes[i].cxMin = mins[i];
    }
    return true;
}
