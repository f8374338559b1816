/*
 * Finds regular-expression matches in UTF-8 text as byte ranges. Each line, without its line end,
 * is decoded into one reused UTF-16 buffer and matched. The UTF-16 offsets of each match are
 * turned back into byte offsets with Utf8Length, measuring only the stretch since the previous
 * match's end.
 */
#include "tailview/expressionmarks.h"

#include <QString>
#include <QStringDecoder>

qsizetype Utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // Code units below 0x80, 0x800 and valid surrogate pairs take 1, 2 and 4 bytes, and the
        // rest take 3; é (0xE9) counts 2.
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

QList<CByteRange> ExpressionMatches(const QRegularExpression &expression, QByteArrayView utf8)
{
    QList<CByteRange> ranges;
    if (!expression.isValid() || expression.pattern().isEmpty())
        return ranges;
    // One buffer for every line: a UTF-8 byte gives at most one unit.
    QString units(utf8.size(), Qt::Uninitialized);
    // Stateless means no partial character is carried from one line into the next.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    qsizetype lineStart = 0;
    while (lineStart < utf8.size()) {
        qsizetype lineEnd = utf8.indexOf('\n', lineStart);
        const qsizetype next = lineEnd < 0 ? utf8.size() : lineEnd + 1;
        if (lineEnd < 0)
            lineEnd = utf8.size();
        if (lineEnd > lineStart && utf8[lineEnd - 1] == '\r')
            --lineEnd;
        const QChar *const stop = decoder.appendToBuffer(units.data(), utf8.sliced(lineStart, lineEnd - lineStart));
        const QStringView text(units.constData(), stop - units.constData());
        qsizetype unit = 0;
        qsizetype byte = lineStart;
        QRegularExpressionMatchIterator it = expression.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            // Skipped empty matches leave unit untouched, so the next stretch is still measured
            // from the last counted match end.
            if (match.capturedLength() == 0)
                continue;
            // For the line "aé b" with a match "b" at unit 3, the bytes before it are 1 + 2 + 1 =
            // 4, so the range starts at lineStart + 4.
            byte += Utf8Length(text.sliced(unit, match.capturedStart() - unit));
            const qsizetype length = Utf8Length(text.sliced(match.capturedStart(), match.capturedLength()));
            ranges.append({byte, length});
            byte += length;
            unit = match.capturedEnd();
        }
        lineStart = next;
    }
    return ranges;
}
