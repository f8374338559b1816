#pragma once

#include "platform/bytepath.h"

#include <QString>
#include <QStringView>

// The data of a document window that is not a file of its own (the output of
// a process, standard input): taken into a spool file that the view follows
// like any other growing file.
class CFollowedSource
{
public:
    virtual ~CFollowedSource() = default;
    // The file the view follows. It is only ever appended to; its oldest part
    // may read as zeros once more than KeepBytes() came in.
    virtual CBytePath SpoolPath() const = 0;
    virtual qint64 KeepBytes() const = 0;
    // Called once the view has shown the empty spool: from here on the source
    // takes its input in. Later calls do nothing.
    virtual void Begin() = 0;
    // What the window's state says beside following or stopped ("끝남 · 코드 0");
    // empty while the source runs as it should.
    virtual QString StateText() const = 0;
    // Whether the window waits for its source (a connection that is down):
    // its state then reads as waiting, StateText() saying why.
    virtual bool IsWaiting() const { return false; }
};

// Whether text names a source rather than a file ("command:", "journal:",
// "stdin:", "ssh://"): a stored or handed-over file's path is always
// absolute, so it never starts like one.
inline bool IsSourceText(QStringView text)
{
    for (const char *prefix : {"command:", "command+", "journal:", "stdin:", "ssh://"})
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// Whether a document's path may be kept for a later run (the recent files,
// favourites, the session) or handed over: an absolute path or a source's
// text, but never standard input, whose descriptor ends with the run.
inline bool IsStoredText(QStringView text)
{
    if (text.startsWith(QLatin1String("stdin:")))
        return false;
    return text.startsWith(QLatin1Char('/')) || IsSourceText(text);
}
