#pragma once

#include "platform/bytepath.h"

#include <QList>
#include <QString>
#include <QStringList>

class CProfile;

// The document windows open when the program ended, kept in the profile
// section "SESSION" ("Count", "File1".."FileN", "Stopped1".."StoppedN",
// "Encoding1".."EncodingN", "Active", 1-based, 0 for none) so that the next
// start can open them again.
// Whether it does is the "SETUP" value "RESTORESESSION" (default 0, see
// CSettings::SessionToRestore).
struct CSession
{
    struct Window
    {
        Window() = default;
        Window(const CBytePath &filePath, bool stopped = false, const QString &encoding = QString())
            : path(filePath), bStopped(stopped), strEncoding(encoding)
        {
        }

        CBytePath path;
        bool bStopped = false;
        // How the window read its file ("SETUP" "ENCODING" names); empty:
        // as the settings say.
        QString strEncoding;
        bool operator==(const Window &) const = default;
    };
    // More are not kept: a start opens no more windows than this.
    static constexpr int kMaxWindows = 256;

    QList<Window> windows; // in the order of their tabs
    int nActive = -1;      // index into windows, -1 for none

    // The stored session: paths that are not absolute, or that no file can
    // have (see ProblemWithPath), and repeats of a path dropped (the first
    // stays), at most kMaxWindows, the active index pointing at a kept
    // window or -1.
    static CSession Load(const CProfile &profile);
    // Replaces the stored session in one write; every other value of the
    // section (entries of a longer earlier one, hand-made ones) goes.
    void Save(CProfile &profile) const;

    bool operator==(const CSession &) const = default;
};
