/*
 * Holds find-all results as a two-level tree: window rows at the top, whose indexes carry a null
 * internal pointer, and result rows, whose internal pointer is their window's Group. Groups are
 * owned through unique_ptr, so that pointer stays fixed while the vector grows or shrinks; rows
 * are still found by a linear search over the groups. Each Group keeps a generation and a first
 * line: AddMatches discards results of another generation or above the first line, and ResetWindow
 * and SetFirstLine remove results as the window's text changes. m_nResults is kept equal to the
 * sum of all groups' results.
 */
#include "findall/findallmodel.h"

#include <algorithm>

CFindAllModel::CFindAllModel(const QString &windowText, const QString &lineText, QObject *parent)
    : QAbstractItemModel(parent), m_strWindowText(windowText), m_strLineText(lineText)
{
}

CFindAllModel::~CFindAllModel() = default;

// Linear over the groups; null when the window has no row.
CFindAllModel::Group *CFindAllModel::Find(WindowKey window) const
{
    for (const auto &group : m_groups)
        if (group->window == window)
            return group.get();
    return nullptr;
}

// -1 when the pointer is not among the held groups.
int CFindAllModel::RowOf(const Group *group) const
{
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].get() == group)
            return int(i);
    return -1;
}

// Window rows carry a null internal pointer, and that is what tells them from result rows in every
// method below.
QModelIndex CFindAllModel::GroupIndex(const Group *group) const
{
    const int row = RowOf(group);
    return row < 0 ? QModelIndex() : createIndex(row, 0, nullptr);
}

void CFindAllModel::Clear()
{
    beginResetModel();
    m_groups.clear();
    m_nResults = 0;
    endResetModel();
}

void CFindAllModel::AddWindow(WindowKey window, const QString &name, quint64 generation, qint64 firstLine)
{
    // A window already present keeps its name, generation and first line.
    if (Find(window))
        return;
    const int row = int(m_groups.size());
    beginInsertRows(QModelIndex(), row, row);
    auto group = std::make_unique<Group>();
    group->window = window;
    group->name = name;
    group->generation = generation;
    group->firstLine = firstLine;
    m_groups.push_back(std::move(group));
    endInsertRows();
}

void CFindAllModel::RenameWindow(WindowKey window, const QString &name)
{
    Group *group = Find(window);
    if (!group || group->name == name)
        return;
    group->name = name;
    const QModelIndex index = GroupIndex(group);
    emit dataChanged(index, index);
}

void CFindAllModel::RemoveWindow(WindowKey window)
{
    Group *group = Find(window);
    if (!group)
        return;
    const int row = RowOf(group);
    beginRemoveRows(QModelIndex(), row, row);
    // The count is lowered before the erase, while group still points at a live Group.
    m_nResults -= qint64(group->results.size());
    m_groups.erase(m_groups.begin() + row);
    endRemoveRows();
}

void CFindAllModel::ResetWindow(WindowKey window, quint64 generation)
{
    Group *group = Find(window);
    if (!group)
        return;
    group->generation = generation;
    group->firstLine = 0;
    if (!group->results.empty()) {
        beginRemoveRows(GroupIndex(group), 0, int(group->results.size()) - 1);
        m_nResults -= qint64(group->results.size());
        group->results.clear();
        endRemoveRows();
    }
    const QModelIndex index = GroupIndex(group);
    emit dataChanged(index, index);
}

void CFindAllModel::SetFirstLine(WindowKey window, qint64 firstLine)
{
    Group *group = Find(window);
    if (!group || firstLine == group->firstLine)
        return;
    group->firstLine = firstLine;
    auto &results = group->results;
    // lower_bound needs the results ascending by nLine, which holds while AddMatches is given each
    // window's lines in order; gone is the first result that stays.
    const auto gone = std::lower_bound(results.begin(), results.end(), firstLine,
                                       [](const LineMatch &match, qint64 line) { return match.nLine < line; });
    const QModelIndex parent = GroupIndex(group);
    if (gone != results.begin()) {
        beginRemoveRows(parent, 0, int(gone - results.begin()) - 1);
        m_nResults -= qint64(gone - results.begin());
        results.erase(results.begin(), gone);
        endRemoveRows();
    }
    emit dataChanged(parent, parent);
    if (!results.empty())
        emit dataChanged(index(0, 0, parent), index(int(results.size()) - 1, 0, parent));
}

void CFindAllModel::AddMatches(WindowKey window, quint64 generation, std::vector<LineMatch> &&matches)
{
    Group *group = Find(window);
    // A generation mismatch means results the worker found in text the window has since replaced.
    if (!group || group->generation != generation)
        return;
    // Lines trimmed from the window's top while the results were on their way are dropped too; if
    // nothing is left, no rows are inserted.
    const auto kept = std::remove_if(matches.begin(), matches.end(),
                                     [group](const LineMatch &match) { return match.nLine < group->firstLine; });
    matches.erase(kept, matches.end());
    if (matches.empty())
        return;
    const QModelIndex parent = GroupIndex(group);
    const int first = int(group->results.size());
    beginInsertRows(parent, first, first + int(matches.size()) - 1);
    group->results.insert(group->results.end(), std::make_move_iterator(matches.begin()),
                          std::make_move_iterator(matches.end()));
    m_nResults += qint64(matches.size());
    endInsertRows();
    // The window row's text includes its count.
    emit dataChanged(parent, parent);
}

bool CFindAllModel::ResultAt(const QModelIndex &index, Result &result) const
{
    // Window rows have no Group pointer and so stand for no result.
    if (!index.isValid() || !index.internalPointer())
        return false;
    const auto *group = static_cast<const Group *>(index.internalPointer());
    if (size_t(index.row()) >= group->results.size())
        return false;
    const LineMatch &match = group->results[size_t(index.row())];
    // line is the raw nLine; start and length stay in bytes.
    result = Result{group->window, match.nLine, match.nStart, match.nLength};
    return true;
}

QModelIndex CFindAllModel::Step(const QModelIndex &from, bool forward) const
{
    // Besides the short cut, this guarantees m_groups is not empty for the backward start below.
    if (m_nResults == 0)
        return QModelIndex();
    int groupRow = 0;
    // row starts just outside a group, so the first next (row + 1 or row - 1) is its first or last
    // result.
    qsizetype row = forward ? -1 : 0;
    if (from.isValid()) {
        if (from.internalPointer()) {
            groupRow = RowOf(static_cast<const Group *>(from.internalPointer()));
            row = from.row();
        } else {
            groupRow = from.row();
            row = forward ? -1 : 0;
        }
    } else if (!forward) {
        groupRow = int(m_groups.size()) - 1;
        row = qsizetype(m_groups[size_t(groupRow)]->results.size());
    }
    const int groups = int(m_groups.size());
    // groups + 1 passes let the walk wrap back into the group it began in; with one window,
    // forward from its last result reaches its first. Empty groups are passed over: with A holding
    // 2 results, B none and C one, forward from A's row 1 tries B and lands on C's row 0.
    for (int i = 0; i <= groups; ++i) {
        const Group &group = *m_groups[size_t(groupRow)];
        const qsizetype next = forward ? row + 1 : row - 1;
        if (next >= 0 && next < qsizetype(group.results.size()))
            return index(int(next), 0, createIndex(groupRow, 0, nullptr));
        // Adding groups - 1 instead of subtracting 1 keeps the modulo from going negative.
        groupRow = (groupRow + (forward ? 1 : groups - 1)) % groups;
        row = forward ? -1 : qsizetype(m_groups[size_t(groupRow)]->results.size());
    }
    return QModelIndex();
}

QModelIndex CFindAllModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return size_t(row) < m_groups.size() ? createIndex(row, 0, nullptr) : QModelIndex();
    // Only window rows have children; a result index as parent yields none.
    if (parent.internalPointer() || size_t(parent.row()) >= m_groups.size())
        return QModelIndex();
    Group *group = m_groups[size_t(parent.row())].get();
    return size_t(row) < group->results.size() ? createIndex(row, 0, group) : QModelIndex();
}

QModelIndex CFindAllModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || !child.internalPointer())
        return QModelIndex();
    return GroupIndex(static_cast<const Group *>(child.internalPointer()));
}

int CFindAllModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_groups.size());
    if (parent.internalPointer() || size_t(parent.row()) >= m_groups.size())
        return 0;
    return int(m_groups[size_t(parent.row())]->results.size());
}

int CFindAllModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant CFindAllModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (!index.internalPointer()) {
        if (size_t(index.row()) >= m_groups.size())
            return QVariant();
        const Group &group = *m_groups[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return m_strWindowText.arg(group.name).arg(group.results.size());
        case Qt::ToolTipRole:
            return group.name;
        case WindowRole:
            return QVariant::fromValue(group.window);
        default:
            return QVariant();
        }
    }
    const auto *group = static_cast<const Group *>(index.internalPointer());
    if (size_t(index.row()) >= group->results.size())
        return QVariant();
    const LineMatch &match = group->results[size_t(index.row())];
    // Numbers count from the window's first line: nLine 105 with firstLine 100 shows 6.
    const qint64 shownLine = match.nLine - group->firstLine + 1;
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("%1: %2").arg(shownLine).arg(QString::fromUtf8(match.text));
    case Qt::AccessibleTextRole:
        return m_strLineText.arg(shownLine).arg(QString::fromUtf8(match.text));
    case LineRole:
        return shownLine;
    case LineTextRole:
        return QString::fromUtf8(match.text);
    case MatchStartRole:
        // nStart counts UTF-8 bytes; decoding the bytes before it gives the offset in UTF-16
        // units. In a line that begins with a two-byte character, nStart 2 becomes 1. The offset
        // is clamped to the text's length.
        return QString::fromUtf8(match.text.first(std::min(match.nStart, match.text.size()))).size();
    case MatchLengthRole: {
        const qsizetype start = std::min(match.nStart, match.text.size());
        // The length is clamped so the slice never runs past the text.
        const qsizetype length = std::min(match.nLength, match.text.size() - start);
        return QString::fromUtf8(match.text.sliced(start, length)).size();
    }
    case WindowRole:
        return QVariant::fromValue(group->window);
    default:
        return QVariant();
    }
}
