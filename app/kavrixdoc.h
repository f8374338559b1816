#pragma once

#include "platform/docview.h"

#include <memory>

class CProcessSource;
class CSourceMaker;
class CSshSource;

// One followed file, or a source whose output is spooled into one. The
// document only records the path (or the source's text) and holds the
// source; the view reads.
class CKavrixDoc : public CDocument
{
    Q_OBJECT
public:
    // sources: makes the source of a path that is a source's text; without
    // one, such a path does not open.
    explicit CKavrixDoc(CSourceMaker *sources = nullptr);
    ~CKavrixDoc() override;
    // Succeeds without looking at the file: a missing file opens a waiting
    // window. A source's text opens when its source can be made (standard
    // input only while its descriptor waits); an ssh:// text always opens,
    // also one that names no location, whose window says why.
    bool OnOpenDocument(const QString &path) override;
    // Standard input never enters the recent files.
    void SetPathName(const QString &path, bool addToMRU = true) override;
    // The title is always the full path, or the source's title.
    void SetTitle(const QString &title) override;
    CFollowedSource *FollowedSource() const override;
    CProcessSource *Source() const { return m_pSource.get(); }

private:
    CSourceMaker *m_pSources;
    std::unique_ptr<CProcessSource> m_pSource;
    std::unique_ptr<CSshSource> m_pRemote; // a file on another machine
};

// The document window; always shown maximised when opened or activated again.
class CChildFrame : public CMDIChildWnd
{
    Q_OBJECT
public:
    CChildFrame();
    void ActivateFrame(int nCmdShow = -1) override;
};
