#pragma once

#include <QHash>
#include <QString>

#include <memory>

class CProcessSource;
class CSshSource;
struct CSourceWords;
struct CSshWords;

// Makes the source of a document whose path is a source's text (see
// sources/sourcetext.h), and keeps the descriptors of standard input (the
// program's own, or one handed over) until their window opens.
class CSourceMaker
{
public:
    // The bytes a source keeps of its output when no setting says otherwise.
    static constexpr qint64 kDefaultKeepBytes = 64LL * 1024 * 1024;

    CSourceMaker();
    ~CSourceMaker();
    CSourceMaker(const CSourceMaker &) = delete;
    CSourceMaker &operator=(const CSourceMaker &) = delete;

    // Takes over fd as the next standard input; the text that opens it ("stdin:N").
    QString AddInput(int fd);
    // The source for text; null for a file's path, a text that names no
    // source, or standard input that is not (or no longer) waiting here.
    std::unique_ptr<CProcessSource> Make(const QString &text);
    void SetKeepBytes(qint64 bytes) { m_nKeepBytes = bytes; }
    // The source for an ssh:// text (one that names no location too: its
    // window says why); it shows the remote file's last tailBytes first.
    std::unique_ptr<CSshSource> MakeRemote(const QString &text);
    void SetRemoteTailBytes(qint64 bytes) { m_nRemoteTailBytes = bytes; }

    // The program's words for a source's state.
    static CSourceWords Words();
    static CSshWords RemoteWords();
    // A window's title for text: "표준 입력", "표준 입력 2", or the text itself.
    static QString Title(const QString &text);

private:
    QHash<int, int> m_inputs; // number -> descriptor
    int m_nNextInput = 1;
    qint64 m_nKeepBytes = kDefaultKeepBytes;
    qint64 m_nRemoteTailBytes = 50000;
};
