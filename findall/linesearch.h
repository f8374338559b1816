#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <vector>

// What a search over all windows looks for.
struct FindAllQuery
{
    QString text;
    bool bRegex = false;         // a regular expression (else the text as it is)
    bool bCaseSensitive = false;
};

// A line that holds a match: its number (as counted by whoever passed the
// text in), the first match in it in bytes of the line's UTF-8, and the line.
struct LineMatch
{
    qint64 nLine = 0;
    qsizetype nStart = 0;
    qsizetype nLength = 0;
    QByteArray text; // at most kMaxLineBytes of the line, from its start
};

// Finds the lines of UTF-8 text that match a query, as grep does: each line
// once, with its first match. Qt Core only; one object may serve one thread.
class CLineSearch
{
public:
    // Lines longer than this are kept in a result only this far.
    static constexpr qsizetype kMaxLineBytes = 4096;

    explicit CLineSearch(const FindAllQuery &query);
    // False for an empty text or an expression that does not compile (why
    // in Error()); such a search finds nothing.
    bool IsValid() const { return m_bValid; }
    QString Error() const { return m_strError; }
    const FindAllQuery &Query() const { return m_query; }

    // Searches the lines of text, the first of which is line firstLine;
    // every line ends with a line feed except perhaps the last, which counts
    // as a whole line. Calls found for each matching line, in order.
    void Search(QByteArrayView text, qint64 firstLine, const std::function<void(LineMatch &&)> &found) const;
    // The first match in one line (without its line feed); false for none.
    bool MatchLine(QByteArrayView line, qsizetype &start, qsizetype &length) const;

private:
    // Searches the bytes of the text for the needle (case as asked, ASCII
    // letters only without case); the position or -1.
    qsizetype FindBytes(QByteArrayView text, qsizetype from) const;
    bool MatchDecoded(QByteArrayView line, qsizetype &start, qsizetype &length) const;

    FindAllQuery m_query;
    bool m_bValid = false;
    QString m_strError;
    bool m_bByBytes = false; // the needle is found in the bytes, without decoding lines
    QByteArray m_needle;     // UTF-8; lower case when matched without case
    QRegularExpression m_regex;
};
