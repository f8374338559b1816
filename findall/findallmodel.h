#pragma once

#include "findall/linesearch.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

// The results of a search over all windows, grouped by window: a row per
// window (its name and how many lines it has), under it a row per line (its
// number and text, the match marked by the roles below). Lines are kept by
// their number in the window's text since it was last replaced; those the
// window no longer holds go, and the rest are numbered from its first line.
// Qt Core only: the panel's tree shows it.
class CFindAllModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using WindowKey = quintptr;
    enum Role {
        LineRole = Qt::UserRole + 1, // the line's number as shown (1 for the window's first)
        MatchStartRole,              // the match in UTF-16 units of the line's text
        MatchLengthRole,
        LineTextRole,                // the line's text alone
        WindowRole,                  // the window's key (on both kinds of rows)
    };

    // windowText names a window's row (%1 its name, %2 its lines), lineText
    // what assistive tools read for a line (%1 its number, %2 its text).
    CFindAllModel(const QString &windowText, const QString &lineText, QObject *parent = nullptr);
    ~CFindAllModel() override;

    // Every window and result goes.
    void Clear();
    // Adds a window (at the end) unless it is there; its text is of
    // generation and its first line is line firstLine.
    void AddWindow(WindowKey window, const QString &name, quint64 generation, qint64 firstLine);
    void RenameWindow(WindowKey window, const QString &name);
    void RemoveWindow(WindowKey window);
    bool HasWindow(WindowKey window) const { return Find(window) != nullptr; }
    // The window's text was replaced: its results go.
    void ResetWindow(WindowKey window, quint64 generation);
    // The window's first line is now firstLine: lines above it go, the rest
    // are numbered anew.
    void SetFirstLine(WindowKey window, qint64 firstLine);
    // Adds results found in generation of the window's text, in the order
    // found; those of another generation, or above the first line, are dropped.
    void AddMatches(WindowKey window, quint64 generation, std::vector<LineMatch> &&matches);

    int WindowCount() const { return int(m_groups.size()); }
    qint64 ResultCount() const { return m_nResults; }
    // What a result row stands for; false for a window row or no row.
    struct Result
    {
        WindowKey window = 0;
        qint64 line = 0; // as counted in the window's text, not as shown
        qsizetype start = 0;
        qsizetype length = 0; // bytes of the line's UTF-8
    };
    bool ResultAt(const QModelIndex &index, Result &result) const;
    // The result row after (before) index over all windows, wrapping
    // around; an invalid index when there is none.
    QModelIndex Step(const QModelIndex &index, bool forward) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Group
    {
        WindowKey window = 0;
        QString name;
        quint64 generation = 0;
        qint64 firstLine = 0;
        std::vector<LineMatch> results;
    };
    Group *Find(WindowKey window) const;
    int RowOf(const Group *group) const;
    QModelIndex GroupIndex(const Group *group) const;

    QString m_strWindowText;
    QString m_strLineText;
    std::vector<std::unique_ptr<Group>> m_groups;
    qint64 m_nResults = 0;
};
