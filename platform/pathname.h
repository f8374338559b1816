#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

// File names on Linux are bytes, not text. A path travels through the program
// as a QString that holds those bytes exactly: every stretch of valid UTF-8 as
// its characters, and every byte that is not part of valid UTF-8 as one of the
// lone surrogates U+DC80..U+DCFF (which no valid UTF-8 can produce). So
// PathToBytes(PathFromBytes(b)) == b for any b, and two different names never
// meet in one string, even when they look alike on screen.
//
// Such a string must never be shown as it is, nor turned into bytes by
// QFile::encodeName() (which would replace the escaped bytes and so name
// another file); use PathForDisplay() and PathToBytes().

// The path for these bytes of a file name.
QString PathFromBytes(QByteArrayView bytes);
// The bytes of the file name this path holds. A lone surrogate outside the
// escape range (it cannot come from PathFromBytes) becomes U+FFFD's bytes.
QByteArray PathToBytes(QStringView path);
// Whether the path holds bytes that are not valid UTF-8.
bool PathHasEscapedBytes(QStringView path);
// The path as shown to people: each escaped byte as U+FFFD.
QString PathForDisplay(QStringView path);
// What keeps a path that comes in from outside (the command line, the
// hand-over, the stored session, recent files and favourites) from naming a
// file to open. The system takes no path of PATH_MAX bytes or more, and none
// with a NUL byte in it; refusing such a path at once spares every later step
// (captions, tabs, the profile) a string of any length.
enum class PathProblem { None, Empty, HasNul, TooLong };
PathProblem ProblemWithPath(QStringView path);
// The longest path, in bytes, that ProblemWithPath accepts.
qsizetype MaxPathBytes();
// The path shortened for a message (its start and end, and how long it is).
QString PathForMessage(QStringView path);

// The command line as given, each argument's bytes kept (for
// QCommandLineParser::process(QStringList)); QCoreApplication::arguments()
// replaces bytes that are not UTF-8.
QStringList ArgumentsFromArgv(int argc, const char *const *argv);
// The current working directory, bytes kept.
QString CurrentDirPath();

// The existing paths whose shown form (PathForDisplay) is shown, looked up in
// the file system component by component. A file dialog built on decoded
// names hands back the shown form only; this finds what it stood for. A path
// without U+FFFD is returned as it is.
QStringList PathsShownAs(const QString &shown);
