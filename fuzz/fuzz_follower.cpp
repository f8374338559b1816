// The follower on a real file that a random sequence of operations changes
// between its polls: appends (zero bytes among them), truncations, deletions,
// files made again, replaced by a rename, rotated in "create" and in
// "copytruncate" fashion, and a failing seek or read now and then. A model
// keeps every file's bytes and what the display holds, and after each poll
// checks what the follower did against what it promises:
//
// - every chunk is the file's bytes at the offset it names, with a zero byte
//   after it, and the offsets run on without a gap unless a jump says so;
// - a reload reads the file's last `size` bytes (all of it when shorter);
// - a missing file is unavailable; a file shorter than the read position, or
//   another file under the path, or other bytes where the first bytes read
//   were or where the last bytes before the read position were, is never
//   read on from the old position;
// - without rotated files kept, the display is the file's bytes from the
//   reload on, up to the read position, as long as nothing was rewritten in
//   place where no check can see it.
//
// With rotated files kept, the chunks must be bytes of one of the files made
// along the way at the offset they name, and a restart reads the new file
// from its start.
#include "tailview/tailfollower.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "follower model: %s\n", what);
    std::abort();
}

void Check(bool ok, const char *what)
{
    if (!ok)
        Fail(what);
}

// A follower whose next seek or read can be made to fail.
class CFallibleFollower : public CTailFollower
{
public:
    int m_nFailAt = -1; // the seam call (counted from 0) that fails; -1 none
    int m_nCalls = 0;
    bool m_bFailed = false;

protected:
    bool Fails()
    {
        if (m_nCalls++ != m_nFailAt)
            return false;
        m_bFailed = true;
        return true;
    }
    bool SeekFile(CSharedFile &file, qint64 offset) override
    {
        return Fails() ? false : CTailFollower::SeekFile(file, offset);
    }
    qint64 ReadFile(CSharedFile &file, char *buffer, qint64 count) override
    {
        return Fails() ? -1 : CTailFollower::ReadFile(file, buffer, count);
    }
    qint64 ReadFileAt(CSharedFile &file, qint64 offset, char *buffer, qint64 count) override
    {
        return Fails() ? -1 : CTailFollower::ReadFileAt(file, offset, buffer, count);
    }
};

// The input, read a byte at a time; zeros once it runs out.
struct Input
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
};

// Every file made along the way, by the inode it had, and which is where.
struct Files
{
    std::string dir;
    std::string path;    // the followed file
    std::string rotated; // where rotations put it
    std::map<ino_t, std::string> content; // every file made, by inode (the last one with it)

    static ino_t Inode(const std::string &name)
    {
        struct stat info;
        return ::stat(name.c_str(), &info) == 0 ? info.st_ino : 0;
    }
    bool Exists() const { return Inode(path) != 0; }
    std::string &Current() { return content[Inode(path)]; }

    void Clear()
    {
        ::unlink(path.c_str());
        ::unlink(rotated.c_str());
        content.clear();
    }
    void Create()
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        Check(fd >= 0, "cannot make the file");
        ::close(fd);
        content[Inode(path)].clear();
    }
    void Append(const std::string &bytes)
    {
        if (!Exists())
            return;
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        Check(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()), "cannot append");
        ::close(fd);
        Current() += bytes;
    }
    void Truncate(size_t length)
    {
        if (!Exists())
            return;
        std::string &bytes = Current();
        length = std::min(length, bytes.size());
        Check(::truncate(path.c_str(), off_t(length)) == 0, "cannot truncate");
        bytes.resize(length);
    }
    void Delete() { ::unlink(path.c_str()); }
    // Another file under the path, with these bytes, by a rename.
    void Replace(const std::string &bytes)
    {
        const std::string temporary = dir + "/new";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        Check(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()), "cannot write");
        ::close(fd);
        const ino_t inode = Inode(temporary);
        Check(::rename(temporary.c_str(), path.c_str()) == 0, "cannot rename");
        content[inode] = bytes;
    }
    void RotateCreate()
    {
        if (!Exists())
            return;
        Check(::rename(path.c_str(), rotated.c_str()) == 0, "cannot rotate");
        Create();
    }
    void RotateCopyTruncate()
    {
        if (!Exists())
            return;
        const std::string bytes = Current();
        ::unlink(rotated.c_str());
        const int fd = ::open(rotated.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        Check(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()), "cannot copy");
        ::close(fd);
        content[Inode(rotated)] = bytes;
        Truncate(0);
    }
};

// What the display holds, as the view builds it from the follower's answers.
struct Display
{
    bool loaded = false;   // a reload has filled it since it was last emptied
    ino_t inode = 0;       // of the file it shows
    qint64 from = 0;       // the file offset of its first byte
    std::string bytes;     // what it shows, from `from` on (without rotated files kept)
    bool exact = false;    // bytes == the file's bytes from `from` to the read position
    std::string fingerprint; // the first bytes read after the reload, without a gap
    bool gap = false;      // a jump came before the fingerprint was whole
    std::string endMark;   // the last bytes read before the read position, without a gap
};

Files g_files;

// The last kFingerprintBytes of bytes (all of them when shorter).
std::string LastBytes(const std::string &bytes)
{
    const size_t keep = size_t(CTailFollower::kFingerprintBytes);
    return bytes.size() > keep ? bytes.substr(bytes.size() - keep) : bytes;
}

void SetUp()
{
    if (!g_files.dir.empty())
        return;
    const char *base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string templ = std::string(base) + "/fuzz-follower.XXXXXX";
    Check(::mkdtemp(templ.data()) != nullptr, "cannot make a folder");
    g_files.dir = templ;
    g_files.path = templ + "/app.log";
    g_files.rotated = templ + "/app.log.1";
    std::atexit([] {
        g_files.Clear();
        ::unlink((g_files.dir + "/new").c_str());
        ::rmdir(g_files.dir.c_str());
    });
}

std::string Bytes(Input &in, size_t count, bool zeros)
{
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes += zeros ? '\0' : char(in.Byte());
    return bytes;
}

// Whether chunk is the bytes of some file made along the way at offset.
bool FromSomeFile(const std::string &chunk, qint64 offset)
{
    for (const auto &[inode, bytes] : g_files.content)
        if (size_t(offset) <= bytes.size() && bytes.compare(size_t(offset), chunk.size(), chunk) == 0
            && bytes.size() - size_t(offset) >= chunk.size())
            return true;
    return false;
}

void CheckChunk(const CTailFollower &follower, const char *buffer, qint64 size)
{
    Check(follower.ChunkLength() >= 0 && follower.ChunkLength() <= size, "chunk longer than the buffer");
    Check(buffer[follower.ChunkLength()] == '\0', "no zero byte after the chunk");
}

// One poll as the view makes it: a reload when one is pending, else a read on,
// and a reload right away when the file was found truncated or replaced.
void Poll(CFallibleFollower &follower, Display &display, char *buffer, qint64 size, qint64 threshold,
          bool keep, bool opening = false)
{
    const bool existed = g_files.Exists();
    const ino_t inode = Files::Inode(g_files.path);
    const qint64 length = existed ? qint64(g_files.Current().size()) : -1;
    const qint64 readPos = follower.ReadPos();

    auto reload = [&] {
        const PollResult result = follower.ReloadTail(buffer, size);
        if (result == PollResult::Unavailable) {
            Check(follower.IsReloadPending(), "unavailable without a reload pending");
            Check(!existed || follower.m_bFailed, "an existing file not reloaded");
            Check(existed || follower.Problem() == FileProblem::Missing, "a missing file not said");
            display = Display();
            return;
        }
        Check(result == PollResult::DataAdded, "a reload neither read nor failed");
        Check(existed && !follower.m_bFailed, "a reload read what it could not");
        CheckChunk(follower, buffer, size);
        const std::string &file = g_files.Current();
        const qint64 start = length > size ? length - size : 0;
        Check(follower.ChunkOffset() == start && follower.ChunkLength() == length - start,
              "a reload read another part than the file's last bytes");
        Check(file.compare(size_t(start), std::string::npos, buffer, size_t(follower.ChunkLength())) == 0,
              "a reload read other bytes than the file's");
        Check(follower.ReadPos() == length && follower.FileLength() == length && !follower.IsReloadPending(),
              "a reload left the wrong read position");
        display = Display();
        display.loaded = true;
        display.inode = inode;
        display.from = start;
        display.bytes.assign(buffer, size_t(follower.ChunkLength()));
        display.exact = true;
        display.fingerprint = display.bytes.substr(0, CTailFollower::kFingerprintBytes);
        display.endMark = LastBytes(display.bytes);
    };

    if (opening || follower.IsReloadPending()) {
        reload();
        return;
    }
    const PollResult result = follower.ReadNewData(buffer, size, threshold);
    if (keep) {
        // Rotated files are read to their end first: a chunk can come from
        // any file made along the way.
        switch (result) {
        case PollResult::DataAdded:
            CheckChunk(follower, buffer, size);
            Check(FromSomeFile(std::string(buffer, size_t(follower.ChunkLength())), follower.ChunkOffset()),
                  "a chunk that no file held");
            Check(follower.ReadPos() == follower.ChunkOffset() + follower.ChunkLength(),
                  "the read position is not after the chunk");
            break;
        case PollResult::Restarted:
            Check(follower.ReadPos() == 0 && !follower.IsDraining(), "a restart not at the new file's start");
            break;
        case PollResult::Truncated:
            Check(!follower.IsDraining(), "truncated while draining");
            reload();
            return;
        case PollResult::Unavailable:
            Check(follower.IsReloadPending(), "unavailable without a reload pending");
            display = Display();
            return;
        case PollResult::Unchanged:
            break;
        }
        return;
    }

    if (!existed) {
        Check(result == PollResult::Unavailable && follower.Problem() == FileProblem::Missing,
              "a missing file not said");
        display = Display();
        return;
    }
    if (follower.m_bFailed) {
        // A seek or read failed: unavailable, or (the first bytes could not be
        // checked) taken for a truncation.
        Check(result == PollResult::Unavailable || result == PollResult::Truncated, "a failed read not said");
        if (result == PollResult::Truncated) {
            follower.m_nFailAt = -1;
            follower.m_bFailed = false;
            reload();
        } else {
            display = Display();
        }
        return;
    }
    const std::string &file = g_files.Current();
    const bool sameFile = display.loaded && inode == display.inode;
    const bool fingerprintHolds =
        file.size() >= size_t(display.from) + display.fingerprint.size()
        && file.compare(size_t(display.from), display.fingerprint.size(), display.fingerprint) == 0;
    const bool endMarkHolds = size_t(readPos) >= display.endMark.size() && size_t(readPos) <= file.size()
                              && file.compare(size_t(readPos) - display.endMark.size(), display.endMark.size(),
                                              display.endMark) == 0;
    const bool mustReload =
        !sameFile || length < readPos || (length > readPos && !(fingerprintHolds && endMarkHolds));
    if (mustReload) {
        Check(result == PollResult::Truncated, "a changed file read on from the old position");
        reload();
        return;
    }
    if (length == readPos) {
        Check(result == PollResult::Unchanged, "a file that did not grow gave something");
    } else {
        Check(result == PollResult::DataAdded, "a file that grew gave nothing");
        CheckChunk(follower, buffer, size);
        const qint64 from = threshold > 0 && length - readPos > threshold ? std::max(readPos, length - size)
                                                                           : readPos;
        Check(follower.ChunkOffset() == from && follower.SkippedBytes() == from - readPos,
              "a chunk from another offset than the read position or the file's last read");
        Check(follower.ChunkLength() == std::min(size, length - from), "a chunk shorter than it could be");
        Check(file.compare(size_t(from), size_t(follower.ChunkLength()), buffer, size_t(follower.ChunkLength())) == 0,
              "a chunk that is not the file's bytes");
        Check(follower.ReadPos() == from + follower.ChunkLength(), "the read position is not after the chunk");
        if (from > readPos) {
            display.exact = false; // the display jumps; it holds a marker there
            if (display.fingerprint.size() < size_t(CTailFollower::kFingerprintBytes))
                display.gap = true;
        }
        if (!display.gap && display.fingerprint.size() < size_t(CTailFollower::kFingerprintBytes)) {
            const size_t have = display.fingerprint.size();
            const size_t take = std::min(size_t(CTailFollower::kFingerprintBytes) - have,
                                         size_t(follower.ChunkLength()));
            display.fingerprint.append(buffer, take);
        }
        display.bytes.append(buffer, size_t(follower.ChunkLength()));
        const std::string chunk(buffer, size_t(follower.ChunkLength()));
        display.endMark = LastBytes(from > readPos ? chunk : display.endMark + chunk);
    }
    // Bytes rewritten in place behind the first ones, where no check looks,
    // leave the display showing what the file held before.
    if (display.exact
        && file.compare(size_t(display.from), display.bytes.size(), display.bytes) != 0)
        display.exact = false;
    if (display.exact)
        Check(display.from + qint64(display.bytes.size()) == follower.ReadPos(), "the display lost bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    SetUp();
    g_files.Clear();
    Input in{data, size};
    const uint8_t flags = in.Byte();
    const bool keep = flags & 1;
    const qint64 bufferSize = 1 + (flags >> 1) % 48;
    const qint64 threshold = qint64(in.Byte() % 4) * bufferSize; // 0: never jump
    std::string buffer(size_t(bufferSize) + 1, 'x');

    g_files.Create();
    CFallibleFollower follower;
    follower.SetPath(CBytePath::FromBytes(g_files.path));
    follower.SetKeepRotated(keep);
    Display display;
    Poll(follower, display, buffer.data(), bufferSize, threshold, keep, true); // opened: the tail
    for (int ops = 0; in.More() && ops < 200; ++ops) {
        const uint8_t op = in.Byte();
        switch (op % 12) {
        case 0:
            g_files.Append(Bytes(in, 1 + in.Byte() % 64, false));
            break;
        case 1:
            g_files.Append(Bytes(in, 1 + in.Byte() % 16, true));
            break;
        case 2:
            g_files.Truncate(in.Byte());
            break;
        case 3:
            g_files.Delete();
            break;
        case 4:
            g_files.Delete();
            g_files.Create();
            break;
        case 5:
            g_files.Replace(Bytes(in, in.Byte() % 64, false));
            break;
        case 6:
            g_files.RotateCreate();
            break;
        case 7:
            g_files.RotateCopyTruncate();
            break;
        default:
            // A poll; now and then one of its seeks or reads fails.
            follower.m_nCalls = 0;
            follower.m_bFailed = false;
            follower.m_nFailAt = op >= 0xF0 ? op % 4 : -1;
            Poll(follower, display, buffer.data(), bufferSize, threshold, keep);
            follower.m_nFailAt = -1;
            break;
        }
    }
    return 0;
}
