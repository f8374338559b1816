#pragma once

#include <QString>

class CProfile;

// The display and polling settings of profile section "SETUP": read by every
// tail view when it is set up, shown and written by the settings command.
struct CSetupSettings
{
    // What the settings dialog allows; stored values outside are brought to
    // the nearest bound when read.
    static constexpr int kMinIntervalMs = 500;
    static constexpr int kMaxIntervalMs = 10000;
    static constexpr int kMinBufferSize = 1000;
    static constexpr int kMaxBufferSize = 1000000;

    static constexpr int kMaxMaxLines = 100000000;
    // Megabytes of the file read at a time above what a display holds, and
    // of text a display may hold at most once earlier parts were read.
    static constexpr int kMinEarlierChunkMb = 1;
    static constexpr int kMaxEarlierChunkMb = 1024;
    static constexpr int kMinEarlierBoundMb = 16;
    static constexpr int kMaxEarlierBoundMb = 65536;
    static constexpr int kMinSpoolMegabytes = 1;
    static constexpr int kMaxSpoolMegabytes = 4096;

    // "ENCODING": how the bytes of a followed file are read.
    enum class Encoding {
        Cp949, // "CP949"
        Utf8,  // "UTF-8"
        Auto,  // "auto": each line as UTF-8 where it is valid UTF-8, else as CP949
    };
    static QString EncodingName(Encoding encoding);
    // The stored name (case does not matter); CP949 for anything else.
    static Encoding EncodingFromName(const QString &name);

    static QString DefaultFontName();
    static QString Section();

    int nIntervalMs = 1500;          // "INTERVAL": poll period in milliseconds
    int nBufferSize = 50000;         // "BUFFERSIZE": bytes read at most per poll
    QString strFontName = DefaultFontName(); // "FONTNAME"
    int nFontSize = 9;               // "FONTSIZE": points
    bool bMsgWhenFindEnd = false;    // "MSGSHOWWHENFINDEND": tell when a search wraps
    int nWrapMode = 1;               // "WRAPMODE": 0 no wrapping, 1 at word boundaries
    Encoding encoding = Encoding::Auto; // "ENCODING"
    int nMaxLines = 0;               // "MAXLINES": lines kept in the display, 0 all
    bool bKeepRotated = true;        // "KEEPROTATED": drain a rotated file, mark the change
    int nEarlierChunkMb = 16;        // "EARLIERCHUNK": MB read at a time above what is shown
    int nEarlierBoundMb = 512;       // "EARLIERBOUND": MB of shown text beyond which no earlier part is read
    // Two for the whole program rather than a view, read where they act:
    bool bRestoreSession = false;    // "RESTORESESSION": reopen the last run's windows at a start without files
    bool bBlinkOnFilter = false;     // "BLINKONFILTER": with the filter on, blink the tray only for lines let through
    // And one for the windows that follow a command or standard input, read when one opens:
    int nSpoolMegabytes = 64;        // "SPOOLMB": the newest output each such window keeps

    // The stored values, each absent one at its default (all defaults without
    // a profile). The interval, the buffer size and the spool size are brought
    // within their bounds; stored text that is no number counts as 0 for the
    // first two and as absent for the other numbers. The line cap lies within
    // [0, kMaxMaxLines], the earlier parts' chunk and bound within theirs.
    static CSetupSettings Load(const CProfile *profile);
    // The interval, the buffer size, the line cap and the earlier parts'
    // chunk and bound brought to their nearest bounds.
    CSetupSettings Clamped() const;
    // Writes all fourteen values in the order "INTERVAL", "BUFFERSIZE", "FONTNAME",
    // "FONTSIZE", "MSGSHOWWHENFINDEND", "WRAPMODE", "ENCODING", "MAXLINES",
    // "KEEPROTATED", "RESTORESESSION", "BLINKONFILTER", "EARLIERCHUNK", "EARLIERBOUND",
    // "SPOOLMB".
    void Save(CProfile *profile) const;

    // A period in seconds, as the settings dialog holds it, in whole
    // milliseconds, truncated toward zero (0.7 single precision gives 699).
    static int IntervalMsFromSeconds(float seconds);

    bool operator==(const CSetupSettings &) const = default;
};
