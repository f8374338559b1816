#pragma once

// A small document/view layer on Qt: a document per opened path, a child
// frame (an MDI sub-window) and a view per document window, and a template
// that binds the three.

#include <QList>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QMdiArea;
class CDocumentArea;
class CFollowedSource;
class CRecentFileList;
class CView;
class CMDIChildWnd;
class CMDIFrameWnd;
class CMultiDocTemplate;

class CDocument : public QObject
{
    Q_OBJECT
public:
    CDocument();
    ~CDocument() override;

    virtual bool OnNewDocument() { return true; }
    // Called before the path is set; false abandons the open.
    virtual bool OnOpenDocument(const QString &path);

    const QString &GetPathName() const { return m_strPathName; }
    // Sets the path and the title (from the file name), and adds the path to
    // its template's recent-file list when addToMRU is set.
    virtual void SetPathName(const QString &path, bool addToMRU = true);
    const QString &GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString &title);

    // What the document's views follow when it is not the file at its path
    // (a process's output, standard input); null for a file.
    virtual CFollowedSource *FollowedSource() const { return nullptr; }

    virtual bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    const QList<CView *> &GetViews() const { return m_views; }
    CMultiDocTemplate *GetDocTemplate() const { return m_pTemplate; }
    // Numbers the document's windows 1, 2, ... in the order of their views
    // while it has more than one, and gives them their captions.
    void UpdateFrameCounts();

signals:
    void titleChanged(const QString &title);

private:
    friend class CView;
    friend class CMultiDocTemplate;
    void AddView(CView *view);
    void RemoveView(CView *view);

    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    QList<CView *> m_views;
    CMultiDocTemplate *m_pTemplate = nullptr;
};

class CView : public QWidget
{
    Q_OBJECT
public:
    explicit CView(QWidget *parent = nullptr);
    ~CView() override;

    CDocument *GetDocument() const { return m_pDocument; }
    // Runs once, after the view's document window exists and the document is opened.
    virtual void OnInitialUpdate() {}

private:
    friend class CMultiDocTemplate;
    void AttachDocument(CDocument *doc);
    QPointer<CDocument> m_pDocument;
};

class CMDIChildWnd : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit CMDIChildWnd(QWidget *parent = nullptr);

    // Shows the window; nCmdShow as the window system's show commands
    // (1 normal, 2 minimised, 3 maximised, -1 the default).
    virtual void ActivateFrame(int nCmdShow = -1);
    CView *GetActiveView() const;
    CDocument *GetActiveDocument() const;
    // Tells the document area that the window goes.
    ~CMDIChildWnd() override;

    // The window's number among its document's windows (the caption's ":2"),
    // 0 while it is the document's only window.
    int GetWindowNumber() const { return m_nWindow; }
    void SetWindowNumber(int number);
    // The caption: the document's title, then ':' and the window number.
    void OnUpdateFrameTitle();

private:
    friend class CDocumentArea;
    // Restored from maximised or minimised without a usable size: a place
    // in a cascade over the document area.
    void GiveSizeOfItsOwn();

    CDocumentArea *m_pArea = nullptr; // while the window is in a document area
    int m_nWindow = 0;
};

class CMultiDocTemplate
{
public:
    using DocFactory = std::function<CDocument *()>;
    using FrameFactory = std::function<CMDIChildWnd *()>;
    using ViewFactory = std::function<CView *()>;

    CMultiDocTemplate(unsigned resourceId, DocFactory doc, FrameFactory frame, ViewFactory view);
    ~CMultiDocTemplate();

    unsigned GetResourceId() const { return m_nResourceId; }
    const QList<CDocument *> &GetDocuments() const { return m_documents; }
    CDocument *FindDocument(const QString &path) const;
    // Where opened paths are remembered; null for nowhere.
    void SetRecentFileList(CRecentFileList *list) { m_pRecentFileList = list; }
    CRecentFileList *GetRecentFileList() const { return m_pRecentFileList; }

    // Creates document, frame and view for path inside frame; null on failure.
    CDocument *OpenDocumentFile(const QString &path, CMDIFrameWnd *frame, bool addToMRU = true);
    // Another frame and view on an open document (the Window menu's new window).
    CMDIChildWnd *CreateNewFrame(CDocument *doc, CMDIFrameWnd *frame);

private:
    friend class CDocument;
    static void BindFrame(CDocument *doc, CMDIChildWnd *child, CView *view, CMDIFrameWnd *frame);
    void RemoveDocument(CDocument *doc);

    unsigned m_nResourceId;
    DocFactory m_docFactory;
    FrameFactory m_frameFactory;
    ViewFactory m_viewFactory;
    QList<CDocument *> m_documents;
    CRecentFileList *m_pRecentFileList = nullptr;
};

class CMDIFrameWnd : public QMainWindow
{
    Q_OBJECT
public:
    explicit CMDIFrameWnd(QWidget *parent = nullptr);
    ~CMDIFrameWnd() override;

    // The central widget, which holds the MDI area.
    CDocumentArea *DocumentArea() const { return m_pDocumentArea; }
    QMdiArea *MdiArea() const;
    CMDIChildWnd *MDIGetActive() const;
    QList<CMDIChildWnd *> ChildFrames() const;
    CView *GetActiveView() const;
    CDocument *GetActiveDocument() const;

    // Closes every document window without asking.
    void CloseAllDocuments();

    // The caption: the frame's title, then " - " and the active document's title.
    void SetFrameTitle(const QString &title);
    void OnUpdateFrameTitle();

    // Shown, the frame shows its document windows at the cost of one
    // activation, however many there are.
    void setVisible(bool visible) override;

signals:
    // A document window was activated, or the last one went away.
    void activeChildChanged(CMDIChildWnd *child);

private:
    CDocumentArea *m_pDocumentArea;
    QString m_strTitle;
};

// Opens file names that the window system drops on a widget.
QStringList DroppedLocalFiles(const class QMimeData *mime);
