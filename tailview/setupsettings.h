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

    static QString DefaultFontName();
    static QString Section();

    int nIntervalMs = 1500;          // "INTERVAL": poll period in milliseconds
    int nBufferSize = 50000;         // "BUFFERSIZE": bytes read at most per poll
    QString strFontName = DefaultFontName(); // "FONTNAME"
    int nFontSize = 9;               // "FONTSIZE": points
    bool bMsgWhenFindEnd = false;    // "MSGSHOWWHENFINDEND": tell when a search wraps
    int nWrapMode = 1;               // "WRAPMODE": 0 no wrapping, 1 at word boundaries

    // The stored values, each absent one at its default (all defaults without
    // a profile). The interval and the buffer size are brought within their
    // bounds; stored text that is no number counts as 0 for those two and as
    // absent for the other numbers.
    static CSetupSettings Load(const CProfile *profile);
    // The interval and the buffer size brought to their nearest bounds.
    CSetupSettings Clamped() const;
    // Writes all six values in the order "INTERVAL", "BUFFERSIZE", "FONTNAME",
    // "FONTSIZE", "MSGSHOWWHENFINDEND", "WRAPMODE".
    void Save(CProfile *profile) const;

    // A period in seconds, as the settings dialog holds it, in whole
    // milliseconds, truncated toward zero (0.7 single precision gives 699).
    static int IntervalMsFromSeconds(float seconds);

    bool operator==(const CSetupSettings &) const = default;
};
