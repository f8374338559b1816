#pragma once

#include "platform/docview.h"

// One followed file. The document only records the path; the view reads.
class CKavrixDoc : public CDocument
{
    Q_OBJECT
public:
    CKavrixDoc() = default;
    // Succeeds without looking at the file: a missing file opens a waiting window.
    bool OnOpenDocument(const QString &path) override;
    // The title is always the full path.
    void SetTitle(const QString &title) override;
};

// The document window; always shown maximised when opened or activated again.
class CChildFrame : public CMDIChildWnd
{
    Q_OBJECT
public:
    CChildFrame();
    void ActivateFrame(int nCmdShow = -1) override;
};
