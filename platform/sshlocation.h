#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

// A file on another machine, named ssh://[user@]host[:port]/path and reached
// through the system's ssh client (so the user's ssh configuration, keys and
// agent apply).
//
// The text is read as the program's paths are (PathFromBytes' form), and the
// path is the bytes after the host, exactly: no %-decoding, no cleaning. A
// path that starts with "/~/" names a file in the remote login's home folder.
// User and host are refused unless they are plain names (letters, digits and
// "._-", a host also an IPv6 address in brackets), since ssh hands both to
// the user's ProxyCommand and other shell lines of its configuration.
class CSshLocation
{
public:
    enum class Problem {
        None,
        NotSsh,  // the text does not start with ssh://
        BadUser, // empty, or other than letters, digits and "._-", or starts with '-'
        BadHost, // empty, other than a plain name or a bracketed IPv6 address
        BadPort, // empty, not digits, or outside 1..65535
        NoPath,  // nothing after the host, or no '/' there
        BadPath, // a NUL byte, or longer than any path can be
    };

    // Whether the text is meant as one (it starts with "ssh://", the scheme in
    // any case), valid or not.
    static bool IsSshText(QStringView text);
    // The location the text names; an invalid one, with why in problem, when
    // it names none.
    static CSshLocation Parse(QStringView text, Problem *problem = nullptr);

    bool IsValid() const { return !m_strHost.isEmpty(); }
    // Empty: ssh's own choice (the configuration's, or the login name).
    const QString &User() const { return m_strUser; }
    // Without brackets, as ssh takes it.
    const QString &Host() const { return m_strHost; }
    // 0: ssh's own choice.
    int Port() const { return m_nPort; }
    // The path's bytes as given, starting with '/'.
    const QByteArray &Path() const { return m_path; }
    // The path the remote tail opens: Path(), or the part after "/~/" (made
    // "./name", so that it never starts with '-').
    QByteArray RemotePath() const;

    // ssh://user@host:port/path again, the scheme in lower case, an IPv6
    // host in brackets; "" for an invalid location.
    QString ToText() const;

    bool operator==(const CSshLocation &) const = default;

private:
    QString m_strUser;
    QString m_strHost;
    int m_nPort = 0;
    QByteArray m_path;
};

// The ssh client's arguments that follow the location's file from its last
// tailBytes bytes on (the program itself is "ssh"): no terminal, no
// questions (BatchMode), keep-alives, no forwardings from the configuration,
// then "--", the host and the remote command.
QStringList SshArguments(const CSshLocation &location, qint64 tailBytes);

// The command ssh gives the remote login shell: tail -c tailBytes -F on path,
// through sh. The path's bytes never appear in it as they are: every byte but
// letters, digits and "/._" is written as an octal escape that the remote
// printf turns back into the byte; the whole script is one single-quoted
// word with no single quote or '!' in it and no backslash but before a digit,
// which POSIX shells, csh and fish all read as the same word. So no path,
// whatever its bytes, can end the quoting and run anything there.
QByteArray RemoteTailCommand(QByteArrayView path, qint64 tailBytes);
