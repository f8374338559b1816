#include "tailview/earlierreader.h"

#include <algorithm>

CEarlierReader::CEarlierReader()
{
    qRegisterMetaType<CEarlierReader::End>();
}

CEarlierReader::~CEarlierReader()
{
    Stop();
    Join();
}

void CEarlierReader::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CEarlierReader::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_pStop)
            m_pStop->store(true);
        m_pieces.clear();
    }
    m_taken.notify_all();
}

void CEarlierReader::Start(Request request)
{
    Stop();
    Join();
    m_pStop = std::make_shared<std::atomic<bool>>(false);
    m_nRead = 0;
    m_nTotal = std::min(request.end, std::max(request.wantBytes, request.chunkBytes));
    m_bFinished = false;
    m_thread = std::thread(&CEarlierReader::Run, this, std::move(request), m_pStop, ++m_nSerial);
}

bool CEarlierReader::Take(EarlierPiece &piece)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_pieces.empty())
            return false;
        piece = std::move(m_pieces.front());
        m_pieces.pop_front();
    }
    m_taken.notify_all();
    return true;
}

bool CEarlierReader::ReadRange(CSharedFile &file, qint64 from, qint64 to, QByteArray &raw)
{
    raw.resize(to - from);
    qint64 done = 0;
    while (done < raw.size()) {
        const qint64 got = file.ReadAt(from + done, raw.data() + done, raw.size() - done);
        if (got <= 0)
            return false; // shorter than it was: truncated meanwhile
        done += got;
    }
    return true;
}

bool CEarlierReader::StillSame(const Request &request, CSharedFile &file)
{
    // The path may name another file by now (a rotation) although the open
    // one reads on; the display follows the path.
    CSharedFile atPath;
    if (!atPath.Open(request.path) || atPath.GetIdentity() != request.identity)
        return false;
    if (file.GetLength() < request.end + request.anchor.size())
        return false;
    QByteArray anchor;
    return ReadRange(file, request.end, request.end + request.anchor.size(), anchor) && anchor == request.anchor;
}

void CEarlierReader::Run(Request request, std::shared_ptr<std::atomic<bool>> stop, quint64 serial)
{
    const auto finish = [this, serial](End end) {
        m_bFinished = true;
        emit finished(end, serial);
    };
    CSharedFile file;
    if (!file.Open(request.path))
        return finish(End::ReadFailed);
    if (file.GetIdentity() != request.identity || !StillSame(request, file))
        return finish(End::Replaced);
    CEarlierText maker(request.encoding, request.lineEncoding, request.filter);
    const qint64 stopAt = std::max<qint64>(0, request.end - request.wantBytes);
    qint64 end = request.end;
    qint64 read = 0;
    qint64 shown = 0; // display bytes handed out
    while (end > 0 && end > stopAt) {
        if (stop->load())
            return finish(End::Stopped);
        // A chunk back from end, and further back while no line starts in it.
        qint64 from = std::max<qint64>(0, end - request.chunkBytes);
        QByteArray raw;
        qsizetype start = -1;
        for (;;) {
            // A line longer than the bound is never read whole.
            if (request.boundBytes > 0 && shown + (end - from) > 2 * request.boundBytes + request.chunkBytes)
                return finish(End::Bound);
            if (!ReadRange(file, from, end, raw))
                return finish(StillSame(request, file) ? End::ReadFailed : End::Replaced);
            // The last byte ends the line just above end; a line starts
            // before it or not at all.
            start = FirstLineStart(QByteArrayView(raw).first(raw.size() - 1), from);
            if (start >= 0 || stop->load())
                break;
            from = std::max<qint64>(0, from - request.chunkBytes);
        }
        if (stop->load())
            return finish(End::Stopped);
        raw.remove(0, start);
        from += start;
        // What was read must not be older than a rotation or truncation that
        // came meanwhile: checked after the read, before it is handed out.
        if (!StillSame(request, file))
            return finish(End::Replaced);
        read += end - from;
        // The context after the piece's last lines reaches below it.
        QList<EarlierExtra> extras;
        if (const int count = maker.ContextCount(); count > 0) {
            qsizetype cut = raw.size() - 1;
            for (int line = 0; line < count && cut > 0; ++line)
                cut = raw.lastIndexOf('\n', cut - 1);
            const QByteArray pieceEnd = raw.sliced(std::max<qsizetype>(0, cut + 1));
            const qint64 head = request.head >= 0 ? request.head : end;
            QByteArray below;
            const qint64 length = file.GetLength();
            if (!ReadRange(file, head, std::min(length, end + kContextBytes), below))
                return finish(End::Replaced);
            extras = maker.ContextAfter(pieceEnd, QByteArrayView(below).first(end - head),
                                        QByteArrayView(below).sliced(end - head));
        }
        EarlierPiece piece = maker.Make(std::move(raw), from);
        piece.extras = std::move(extras);
        if (request.boundBytes > 0 && shown + piece.shown.size() > request.boundBytes)
            return finish(End::Bound);
        shown += piece.shown.size();
        QByteArray nextAnchor = piece.anchor;
        {
            std::unique_lock lock(m_mutex);
            m_taken.wait(lock, [&] { return stop->load() || m_pieces.size() < kMaxWaiting; });
            if (stop->load())
                return finish(End::Stopped);
            m_pieces.push_back(std::move(piece));
        }
        m_nRead = std::min(read, m_nTotal.load());
        emit piecesReady();
        // The next chunk ends where this one began; its anchor is this one's start.
        end = from;
        request.end = end;
        request.head = -1;
        request.anchor = std::move(nextAnchor);
    }
    finish(end == 0 ? End::FileStart : End::Done);
}
