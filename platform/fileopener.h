#pragma once

#include <QString>

class CDocument;

// Whoever opens documents by path: the command line, the Open command, the
// recent-file list, dropped files and the favourites go through one of these.
class CFileOpener
{
public:
    virtual ~CFileOpener() = default;
    // Opens path as a document in the main window, or activates the window of
    // the document that already has this path. Null on failure.
    virtual CDocument *OpenDocumentFile(const QString &path) = 0;
};
