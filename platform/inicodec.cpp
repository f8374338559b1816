/*
 * Reads and writes INI text in the form QSettings writes, without QSettings. Read splits the bytes
 * into lines, sections and name=value pairs, decoding names with UnescapedName and values with
 * ValueFromText into a map keyed "section/name". Write groups that map back into sections and
 * encodes it with AppendEscapedName and ValueText. Values in forms the codec does not convert are
 * kept as raw bytes in CIniRawValue and written back as they came. Input beyond the size and line
 * limits is dropped and counted in Stats.
 */
#include "platform/inicodec.h"

#include <utility>

namespace IniCodec {
namespace {

// Upper-case digits, so escapes come out as "%E9" and "%U1234".
const char kHexDigits[] = "0123456789ABCDEF";

// Line breaks are not blanks; LineEnd treats them as the ends of lines.
bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\f' || ch == '\v';
}

// -1 for a non-hex character, which callers use to stop a run of digits.
int HexValue(char16_t ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Section and value names: letters, digits, '_', '-' and '.' as they are, '/'
// as '\', other Latin-1 characters as %XX and anything else as %UXXXX.
void AppendEscapedName(const QString &name, QByteArray &out)
{
    for (const QChar qch : name) {
        char16_t ch = qch.unicode();
        // Example: "a b/c" becomes "a%20b\c", and 'é' (U+00E9) becomes "%E9".
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                   || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += kHexDigits[ch / 16];
            out += kHexDigits[ch % 16];
        } else {
            // Each UTF-16 unit gets its own four digits, so a character above U+FFFF becomes two
            // %U escapes, one per surrogate.
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHexDigits[(ch >> shift) & 0xF];
        }
    }
}

QString UnescapedName(QByteArrayView text)
{
    // Decoded to UTF-16 before unescaping, so multi-byte characters pass through whole and each
    // escape yields one unit.
    const QString decoded = QString::fromUtf8(text);
    QString result;
    result.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size();) {
        const QChar ch = decoded.at(i);
        if (ch == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        // A '%' with too few characters after it, or a non-hex digit among them, is kept
        // literally, as in "%4" at the end or "%zz".
        if (ch == u'%' && i + 1 < decoded.size()) {
            const bool wide = decoded.at(i + 1) == u'U';
            const qsizetype first = i + (wide ? 2 : 1);
            const int digits = wide ? 4 : 2;
            if (first + digits <= decoded.size()) {
                int code = 0;
                // code turns -1 at the first non-hex digit, which ends the loop and leaves the '%'
                // as it is.
                for (int k = 0; k < digits && code >= 0; ++k) {
                    const int h = HexValue(decoded.at(first + k).unicode());
                    code = h < 0 ? -1 : code * 16 + h;
                }
                if (code >= 0) {
                    result += QChar(char16_t(code));
                    i = first + digits;
                    continue;
                }
            }
        }
        result += ch;
        ++i;
    }
    return result;
}

// A value's text: escapes resolved, quotes removed, blanks around an unquoted
// value dropped.
QString UnescapedValue(QByteArrayView text)
{
    static const char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'},  {'n', '\n'},
                                        {'r', '\r'}, {'t', '\t'}, {'v', '\v'},  {'"', '"'},
                                        {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlank(text.at(i)))
            ++i;
    };
    // Leading blanks always go, quoted or not.
    skipBlanks();
    bool inQuotes = false;
    bool quoted = false;
    // chopLimit marks the end of text that came from an escape or a quote, so trimming trailing
    // blanks never eats into it: "a\t " gives 'a', a tab, then a space, and only the space is
    // trimmed.
    qsizetype chopLimit = 0;
    while (i < n) {
        const char ch = text.at(i);
        if (ch == '\\') {
            // A backslash as the last byte is dropped.
            if (++i >= n)
                break;
            const char code = text.at(i++);
            bool done = false;
            for (const auto &escape : kEscapes) {
                if (code == escape[0]) {
                    result += QLatin1Char(escape[1]);
                    done = true;
                    break;
                }
            }
            // \x takes every hex digit that follows, however many; with none, "\x" yields nothing.
            if (!done && code == 'x') {
                if (i < n && HexValue(uchar(text.at(i))) >= 0) {
                    char16_t value = 0;
                    for (int h; i < n && (h = HexValue(uchar(text.at(i)))) >= 0; ++i)
                        value = char16_t(value * 16 + h);
                    result += QChar(value);
                }
            } else if (!done && code >= '0' && code <= '7') {
                // The first octal digit and all that follow make one unit, so "\101" yields 'A'.
                char16_t value = char16_t(code - '0');
                for (; i < n && text.at(i) >= '0' && text.at(i) <= '7'; ++i)
                    value = char16_t(value * 8 + (text.at(i) - '0'));
                result += QChar(value);
            } else if (!done && (code == '\n' || code == '\r')) {
                // A backslash before a line break joins the lines: the break, and a partner of the
                // other kind (CR LF or LF CR), are dropped.
                if (i < n && (text.at(i) == '\n' || text.at(i) == '\r') && text.at(i) != code)
                    ++i;
            }
            // An unknown escape such as "\q" yields nothing; either way chopLimit moves past what
            // the escape produced.
            chopLimit = result.size();
            continue;
        }
        if (ch == '"') {
            ++i;
            quoted = true;
            // Quotes toggle; after a closing quote, the blanks up to the next text are skipped.
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
            chopLimit = result.size();
            continue;
        }
        qsizetype j = i + 1;
        // Plain text runs to the next backslash or quote and is decoded as UTF-8 in one piece.
        while (j < n && text.at(j) != '\\' && text.at(j) != '"')
            ++j;
        result += QString::fromUtf8(text.sliced(i, j - i));
        i = j;
    }
    // Any quote in the value turns off the trimming of trailing blanks entirely.
    if (!quoted) {
        qsizetype end = result.size();
        while (end > chopLimit && (result.at(end - 1) == u' ' || result.at(end - 1) == u'\t'))
            --end;
        result.truncate(end);
    }
    return result;
}

// The forms Qt writes for variant, date-time and geometry values, which this codec does not
// decode.
bool IsForeignForm(const QString &text)
{
    if (!text.endsWith(u')'))
        return false;
    for (const char *prefix : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    return text == QLatin1String("@Invalid()");
}

QVariant ValueFromText(QByteArrayView raw)
{
    const QString text = UnescapedValue(raw);
    if (!text.startsWith(u'@'))
        return text;
    if (text.endsWith(u')')) {
        // "@ByteArray(abc)" gives the text between the parentheses, each character as one Latin-1
        // byte.
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return QStringView(text).sliced(8).chopped(1).toString();
    }
    // Such values keep their raw bytes after any leading blanks, so ValueText writes them back
    // unchanged.
    if (IsForeignForm(text)) {
        qsizetype start = 0;
        while (start < raw.size() && IsBlank(raw.at(start)))
            ++start;
        return QVariant::fromValue(CIniRawValue{raw.sliced(start).toByteArray()});
    }
    // Literal text starting with '@' is stored with the '@' doubled; one is removed here.
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    // Any other '@' text, such as one without its closing ')', is taken as plain text.
    return text;
}

void AppendEscapedString(const QString &text, QByteArray &out)
{
    const qsizetype start = out.size();
    // Bytes go in as Latin-1 characters, so their high half is escaped.
    const bool asUtf8 = !(text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")));
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text.at(i).unicode();
        // These characters would split the value for a reader, so the whole value gets quotes.
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        // After "\0" or a "\x" escape, a following hex digit would be read as part of that escape,
        // so it is escaped too: NUL then '1' becomes "\0\x31". The flag stays set after such a
        // digit, so a whole run of digits is escaped.
        if (escapeNextIfDigit && HexValue(ch) >= 0) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            // Control characters, and in byte forms everything from 0x7F up, become "\x" with
            // lower-case hex digits.
            if (ch <= 0x1F || (ch >= 0x7F && !asUtf8)) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else if (ch < 0x80) {
                out += char(ch);
            } else {
                // A run of non-ASCII characters at once, so that a surrogate
                // pair is encoded as the one character it is.
                qsizetype j = i + 1;
                while (j < text.size() && text.at(j).unicode() >= 0x80)
                    ++j;
                out += QStringView(text).sliced(i, j - i).toUtf8();
                i = j - 1;
            }
        }
    }
    // Quoted also when the encoded text starts or ends with a space, since a reader drops unquoted
    // blanks at the edges.
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// The end of the line that starts at from: the first line break that no
// backslash escapes.
qsizetype LineEnd(QByteArrayView data, qsizetype from)
{
    qsizetype i = from;
    while (i < data.size()) {
        const char ch = data.at(i);
        if (ch == '\n' || ch == '\r')
            return i;
        // An escaped byte is skipped with its backslash, so an escaped break does not end the
        // line; a CR LF or LF CR after the backslash counts as one break.
        if (ch == '\\' && i + 1 < data.size()) {
            const char next = data.at(i + 1);
            i += 2;
            if ((next == '\n' || next == '\r') && i < data.size()
                && (data.at(i) == '\n' || data.at(i) == '\r') && data.at(i) != next)
                ++i;
            continue;
        }
        ++i;
    }
    return i;
}

// The first '=' outside quotes, or -1.
qsizetype EqualsPos(QByteArrayView line)
{
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char ch = line.at(i);
        // A backslash hides the next byte, so an escaped quote does not toggle quoting.
        if (ch == '\\')
            ++i;
        else if (ch == '"')
            inQuotes = !inQuotes;
        else if (ch == '=' && !inQuotes)
            return i;
    }
    return -1;
}

} // namespace

Map Read(QByteArrayView data, Stats *stats)
{
    Stats local;
    Stats &st = stats ? *stats : local;
    // When the limit falls mid-line, end backs up to just after the last CR or LF before it; with
    // no break before the limit, nothing is read.
    if (data.size() > kMaxReadSize) {
        st.bCutShort = true;
        // The line cut in two is left out whole.
        qsizetype end = kMaxReadSize;
        while (end > 0 && data.at(end - 1) != '\n' && data.at(end - 1) != '\r')
            --end;
        data = data.first(end);
    }
    // A UTF-8 byte order mark is skipped.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);

    Map map;
    QString section; // with its trailing '/', empty for [General]
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype start = pos;
        const qsizetype end = LineEnd(data, pos);
        // end + 1 skips one break byte; the LF of a CR LF pair then reads as an empty line and is
        // skipped.
        pos = end + 1;
        while (start < end && IsBlank(data.at(start)))
            ++start;
        // Blank lines and lines starting with ';' are skipped as comments.
        if (start == end || data.at(start) == ';')
            continue;
        const QByteArrayView line = data.sliced(start, end - start);
        if (line.size() > kMaxLineLength) {
            ++st.nLongLines;
            continue;
        }
        if (line.at(0) == '[') {
            const qsizetype close = line.indexOf(']');
            // A header without ']' takes the rest of the line as its name.
            const QByteArray name = line.sliced(1, (close < 0 ? line.size() : close) - 1).trimmed().toByteArray();
            // "[General]" in any letter case is the top level; "[%General]" is a real section
            // named "general", as Write writes it.
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1)) + u'/';
            else
                section = UnescapedName(name) + u'/';
            continue;
        }
        const qsizetype equals = EqualsPos(line);
        // Lines without an unquoted '=' are ignored.
        if (equals < 0)
            continue;
        qsizetype keyEnd = equals;
        // Blanks before '=' are not part of the name; those after it are dropped by
        // UnescapedValue.
        while (keyEnd > 0 && IsBlank(line.at(keyEnd - 1)))
            --keyEnd;
        const QString name = UnescapedName(line.first(keyEnd));
        if (name.isEmpty())
            continue;
        // Keys are "section/name"; top-level keys have no prefix.
        map.insert(section + name, ValueFromText(line.sliced(equals + 1)));
    }
    return map;
}

QByteArray ValueText(const QVariant &value)
{
    // Raw forms read by ValueFromText go back byte for byte.
    if (value.metaType() == QMetaType::fromType<CIniRawValue>())
        return value.value<CIniRawValue>().text;
    QString text;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        text = QStringLiteral("@Invalid()");
        break;
    case QMetaType::QByteArray:
        text = QLatin1String("@ByteArray(") + QLatin1String(value.toByteArray()) + u')';
        break;
    case QMetaType::QStringList:
        // A list is joined with ", " into one value.
        text = value.toStringList().join(QLatin1String(", "));
        break;
    default:
        text = value.toString();
        // A string holding NUL is wrapped in "@String(...)", which ValueFromText unwraps; one
        // starting with '@' gets a second '@' so it is not mistaken for a form.
        if (text.contains(QChar::Null))
            text = QLatin1String("@String(") + text + u')';
        else if (text.startsWith(u'@'))
            text.prepend(u'@');
        break;
    }
    QByteArray out;
    out.reserve(text.size() + 8);
    AppendEscapedString(text, out);
    return out;
}

QByteArray Write(const Map &map)
{
    // Sections in the order of their names, [General] (values without a
    // section) first, as QSettings writes a new file.
    QMap<QString, QList<std::pair<QString, QVariant>>> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The key splits at its first '/': "a/b/c" goes to section "a" as value "b/c", whose '/'
        // AppendEscapedName writes as '\'.
        const qsizetype slash = it.key().indexOf(u'/');
        if (slash < 0)
            sections[QString()].append({it.key(), it.value()});
        else
            sections[it.key().first(slash)].append({it.key().sliced(slash + 1), it.value()});
    }
    QByteArray out;
    bool first = true;
    // QMap orders by key, so the empty key of [General] comes first.
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        // A blank line goes between sections.
        if (!first)
            out += '\n';
        first = false;
        if (it.key().isEmpty()) {
            out += "[General]";
        } else if (it.key().compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
            // A section literally called "general" is written as [%General], so it is not read
            // back as the top level.
            out += "[%General]";
        } else {
            out += '[';
            AppendEscapedName(it.key(), out);
            out += ']';
        }
        out += '\n';
        for (const auto &[name, value] : it.value()) {
            AppendEscapedName(name, out);
            out += '=';
            out += ValueText(value);
            out += '\n';
        }
    }
    return out;
}

} // namespace IniCodec
