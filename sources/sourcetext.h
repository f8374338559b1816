#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A document's source as its text, which the title, the recent files,
// favourites, the session and the hand-over carry:
//   command:CMD, command+stderr:CMD, command+restart:CMD,
//   command+stderr+restart:CMD   a shell command line (its error output
//                                merged into the display, started again when it ends)
//   journal:UNIT UNIT...         the system journal, of the units given (all without)
//   stdin:N                      the standard input taken in as the N-th (never stored)
// Anything else is a file's path.
struct CSourceSpec
{
    enum class Kind { File, StandardInput, Command, Journal };
    Kind kind = Kind::File;
    QString strCommand;        // Command
    bool bMergeErrors = false; // Command
    bool bRestart = false;     // Command
    QStringList units;         // Journal
    int nInput = 0;            // StandardInput

    bool operator==(const CSourceSpec &) const = default;
};

// The source text names; a File for any other text (also "command:" with
// no command, or an unknown option).
CSourceSpec ParseSourceText(const QString &text);
QString SourceText(const CSourceSpec &what);
// Whether a window of this source may be reopened later (standard input never).
bool IsRestorable(const CSourceSpec &what);

// The journal's lines shown when it starts following.
inline constexpr int kJournalLines = 1000;
// The program and arguments a Command or Journal runs; empty for the others.
QList<QByteArray> SourceArgv(const CSourceSpec &what);
