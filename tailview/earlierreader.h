#pragma once

#include "platform/bytepath.h"
#include "platform/sharedfile.h"
#include "tailview/earliertext.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Reads the file above what a display holds on a thread of its own, chunk
// by chunk towards the file's start, and hands out each chunk as display
// text (CEarlierText), the one nearest the display first. Each chunk ends
// where the one before began and begins at a line start, found by reading
// further up when a line is longer than a chunk. The file must still be the
// one the display shows: the same file (device and inode) at the path,
// still at least as long, and still holding the bytes the display's top
// began with; otherwise reading ends with Replaced and hands out nothing
// more. Qt Core only.
class CEarlierReader : public QObject
{
    Q_OBJECT
public:
    enum class End {
        Done,         // the bytes asked for were read
        FileStart,    // the file was read to its first byte
        Stopped,      // Stop
        Replaced,     // the file was rotated, truncated or replaced
        Bound,        // the next chunk would have passed the bound (it is not handed out)
        ReadFailed,   // the file could not be opened or read
    };
    struct Request
    {
        CBytePath path;
        CSharedFile::Identity identity; // of the file the display shows
        qint64 end = 0;                 // the display's top begins here (a line start)
        QByteArray anchor;              // the file's bytes from end on, as the display has them
        qint64 head = -1;               // the filter began at this offset, up to end (-1: at end)
        qint64 chunkBytes = 16 * 1024 * 1024;
        qint64 wantBytes = 1;           // read chunks until this much above end is read (1: one chunk; end: all)
        qint64 boundBytes = 0;          // display bytes that may be handed out in all (0: no bound)
        QByteArray encoding;
        LineEncoding lineEncoding = LineEncoding::Cp949;
        std::optional<EarlierFilter> filter;
    };
    // Chunks read and not yet taken, at most; the thread waits for the rest.
    static constexpr size_t kMaxWaiting = 2;
    // The lines below a chunk that its context lines reach are looked for
    // within this many bytes.
    static constexpr qint64 kContextBytes = 1024 * 1024;

    CEarlierReader();
    // Stops reading and waits for the thread.
    ~CEarlierReader() override;

    // Begins reading (a reading that runs is stopped first, its chunks dropped).
    void Start(Request request);
    // Ends reading as soon as the thread sees it; chunks not taken are dropped.
    void Stop();
    bool IsRunning() const { return m_thread.joinable() && !m_bFinished.load() && !m_pStop->load(); }
    // Counts the Starts: a finished signal of an earlier one is stale.
    quint64 Serial() const { return m_nSerial; }
    // The next chunk, nearest the display first; false when none waits.
    bool Take(EarlierPiece &piece);
    // File bytes read so far, and to be read in all, for the progress shown.
    qint64 ReadBytes() const { return m_nRead.load(); }
    qint64 TotalBytes() const { return m_nTotal.load(); }

signals:
    // Chunks wait to be taken (emitted on the reading thread).
    void piecesReady();
    // Reading ended (emitted on the reading thread, once per Start, after the
    // last chunk was put out).
    void finished(CEarlierReader::End end, quint64 serial);

private:
    void Run(Request request, std::shared_ptr<std::atomic<bool>> stop, quint64 serial);
    // Reads [from, to) into raw; false on failure.
    static bool ReadRange(CSharedFile &file, qint64 from, qint64 to, QByteArray &raw);
    // Whether the file is still the one the request names.
    static bool StillSame(const Request &request, CSharedFile &file);
    void Join();

    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_pStop;
    std::atomic<bool> m_bFinished{true};
    quint64 m_nSerial = 0;
    std::atomic<qint64> m_nRead{0};
    std::atomic<qint64> m_nTotal{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_taken;
    std::deque<EarlierPiece> m_pieces;
};

Q_DECLARE_METATYPE(CEarlierReader::End)
