#include "platform/sshlocation.h"

#include "platform/pathname.h"

namespace {

constexpr QLatin1StringView kScheme("ssh://");

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
           || c == '-';
}

// A user or host name that no shell line of ssh's configuration can take
// for anything but a word.
bool IsPlainName(QByteArrayView name)
{
    if (name.isEmpty() || name.front() == '-')
        return false;
    for (char c : name)
        if (!IsNameChar(c))
            return false;
    return true;
}

bool IsIpv6Address(QByteArrayView address)
{
    if (!address.contains(':'))
        return false;
    for (char c : address)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
            return false;
    return true;
}

// Bytes that stand for themselves in the remote script ('-' is escaped too,
// so that printf's format never starts like an option).
bool IsPlainPathByte(char c)
{
    return (IsNameChar(c) && c != '-') || c == '/';
}

} // namespace

bool CSshLocation::IsSshText(QStringView text)
{
    return text.startsWith(kScheme, Qt::CaseInsensitive);
}

CSshLocation CSshLocation::Parse(QStringView text, Problem *problem)
{
    Problem why = Problem::None;
    auto fail = [&](Problem p) {
        if (problem)
            *problem = p;
        return CSshLocation();
    };
    if (!IsSshText(text))
        return fail(Problem::NotSsh);
    const QByteArray bytes = PathToBytes(text.sliced(kScheme.size()));
    const qsizetype slash = bytes.indexOf('/');
    if (slash < 0)
        return fail(Problem::NoPath);
    QByteArrayView authority = QByteArrayView(bytes).first(slash);
    CSshLocation location;
    location.m_path = bytes.sliced(slash);
    // A path of "/" alone names no file.
    if (location.m_path.size() < 2)
        return fail(Problem::NoPath);
    if (location.m_path.contains('\0') || location.m_path.size() > MaxPathBytes())
        return fail(Problem::BadPath);

    // Only the last '@' splits, so any earlier '@' stays in the user, where IsPlainName refuses
    // it.
    if (const qsizetype at = authority.lastIndexOf('@'); at >= 0) {
        const QByteArrayView user = authority.first(at);
        if (!IsPlainName(user))
            return fail(Problem::BadUser);
        location.m_strUser = QString::fromLatin1(user);
        authority = authority.sliced(at + 1);
    }

    QByteArrayView host;
    QByteArrayView rest;
    if (authority.startsWith('[')) {
        const qsizetype close = authority.indexOf(']');
        // The address check admits any mix of hex digits, ':' and '.' that holds at least one
        // colon.
        if (close < 0 || !IsIpv6Address(authority.sliced(1, close - 1)))
            return fail(Problem::BadHost);
        host = authority.sliced(1, close - 1);
        rest = authority.sliced(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(':'))
            return fail(Problem::BadHost);
    } else {
        // Without brackets the first ':' ends the host, so a bare "::1" leaves an empty host and
        // fails as BadHost.
        const qsizetype colon = authority.indexOf(':');
        host = colon < 0 ? authority : authority.first(colon);
        rest = colon < 0 ? QByteArrayView() : authority.sliced(colon);
        if (!IsPlainName(host))
            return fail(Problem::BadHost);
    }
    if (!rest.isEmpty()) {
        const QByteArrayView digits = rest.sliced(1);
        // At most five digits keeps the running value below 100000, so it cannot overflow int
        // before the range check.
        if (digits.isEmpty() || digits.size() > 5)
            return fail(Problem::BadPort);
        int port = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return fail(Problem::BadPort);
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535)
            return fail(Problem::BadPort);
        location.m_nPort = port;
    }
    location.m_strHost = QString::fromLatin1(host);
    if (problem)
        *problem = why;
    return location;
}

QByteArray CSshLocation::RemotePath() const
{
    // Bytes must follow "/~/", so "/~/" alone is used as is, while "/~/app.log" becomes
    // "./app.log".
    if (m_path.startsWith("/~/") && m_path.size() > 3)
        return "./" + m_path.sliced(3);
    return m_path;
}

QString CSshLocation::ToText() const
{
    if (!IsValid())
        return QString();
    QString text = kScheme;
    if (!m_strUser.isEmpty())
        text += m_strUser + QLatin1Char('@');
    // A host containing ':' can only have come from brackets, so the brackets are put back for it.
    text += m_strHost.contains(QLatin1Char(':')) ? QLatin1Char('[') + m_strHost + QLatin1Char(']') : m_strHost;
    if (m_nPort != 0)
        text += QLatin1Char(':') + QString::number(m_nPort);
    return text + PathFromBytes(m_path);
}

QStringList SshArguments(const CSshLocation &location, qint64 tailBytes)
{
    QStringList arguments{
        QStringLiteral("-T"),
        QStringLiteral("-o"), QStringLiteral("BatchMode=yes"),
        QStringLiteral("-o"), QStringLiteral("ServerAliveInterval=10"),
        QStringLiteral("-o"), QStringLiteral("ServerAliveCountMax=3"),
        QStringLiteral("-o"), QStringLiteral("ConnectTimeout=20"),
        QStringLiteral("-o"), QStringLiteral("ClearAllForwardings=yes"),
    };
    if (!location.User().isEmpty())
        arguments << QStringLiteral("-l") << location.User();
    if (location.Port() != 0)
        arguments << QStringLiteral("-p") << QString::number(location.Port());
    // User and port go before "--", after which ssh reads no more options.
    arguments << QStringLiteral("--") << location.Host()
              << QString::fromLatin1(RemoteTailCommand(location.RemotePath(), tailBytes));
    return arguments;
}

QByteArray RemoteTailCommand(QByteArrayView path, qint64 tailBytes)
{
    // printf's output gets an 'x' after the path, taken off again, so that
    // the command substitution keeps newlines at the path's end.
    QByteArray escaped;
    // Each byte becomes at most four output bytes, plus one for the trailing 'x'.
    escaped.reserve(path.size() * 4 + 1);
    for (char c : path) {
        if (IsPlainPathByte(c)) {
            escaped += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        escaped += '\\';
        // Always three octal digits, so a plain digit after an escape is never read as part of it:
        // byte 233 gives \351 and '-' gives \055.
        escaped += char('0' + (byte >> 6));
        escaped += char('0' + ((byte >> 3) & 7));
        escaped += char('0' + (byte & 7));
    }
    // ${p%x} strips the added 'x', and a negative tailBytes is written as 0.
    return "exec sh -c 'p=$(printf \"" + escaped + "x\") && exec tail -c "
           + QByteArray::number(std::max<qint64>(0, tailBytes)) + " -F -- \"${p%x}\"'";
}
