#include "platform/docview.h"

#include "platform/pathname.h"

#include "platform/documentarea.h"
#include "platform/winapp.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <algorithm>

// ---- CDocument

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    if (m_pTemplate)
        m_pTemplate->RemoveDocument(this);
}

bool CDocument::OnOpenDocument(const QString &)
{
    return true;
}

void CDocument::SetPathName(const QString &path, bool addToMRU)
{
    m_strPathName = path;
    SetTitle(PathForDisplay(QFileInfo(path).fileName()));
    if (addToMRU && m_pTemplate && m_pTemplate->GetRecentFileList())
        m_pTemplate->GetRecentFileList()->Add(CBytePath::FromText(path));
}

void CDocument::SetTitle(const QString &title)
{
    m_strTitle = title;
    emit titleChanged(m_strTitle);
}

void CDocument::AddView(CView *view)
{
    if (!m_views.contains(view))
        m_views.append(view);
}

void CDocument::UpdateFrameCounts()
{
    QList<CMDIChildWnd *> frames;
    for (CView *view : m_views)
        if (auto *frame = qobject_cast<CMDIChildWnd *>(view->parentWidget()); frame && !frames.contains(frame))
            frames.append(frame);
    const bool numbered = frames.size() > 1;
    for (int i = 0; i < frames.size(); ++i)
        frames[i]->SetWindowNumber(numbered ? i + 1 : 0);
}

void CDocument::RemoveView(CView *view)
{
    m_views.removeAll(view);
    if (!m_views.isEmpty())
        UpdateFrameCounts(); // the others are numbered anew
    if (m_views.isEmpty()) {
        // The document goes with its last view.
        if (m_pTemplate)
            m_pTemplate->RemoveDocument(this);
        m_pTemplate = nullptr;
        deleteLater();
    }
}

// ---- CView

CView::CView(QWidget *parent) : QWidget(parent) {}

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CView::AttachDocument(CDocument *doc)
{
    m_pDocument = doc;
    doc->AddView(this);
}

// ---- CMDIChildWnd

CMDIChildWnd::CMDIChildWnd(QWidget *parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        constexpr Qt::WindowStates kSized = Qt::WindowMaximized | Qt::WindowMinimized;
        if ((before & kSized) && !(now & kSized))
            GiveSizeOfItsOwn();
    });
}

void CMDIChildWnd::GiveSizeOfItsOwn()
{
    // A window opened maximised has never had a size of its own; restored,
    // it would shrink to its title bar. It takes a cascade's place instead:
    // two thirds of the area, a title bar lower and further right than the
    // window before it.
    QMdiArea *area = mdiArea();
    const QWidget *content = widget();
    if (!area || !content || content->height() >= 3 * fontMetrics().height())
        return;
    const QRect room = area->viewport()->rect();
    const QSize size = (room.size() * 2 / 3).expandedTo(minimumSizeHint()).boundedTo(room.size());
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const qsizetype index = area->subWindowList(QMdiArea::CreationOrder).indexOf(this);
    const int places = std::max(1, std::min(room.width() - size.width(), room.height() - size.height()) / std::max(1, step) + 1);
    const int offset = int(std::max<qsizetype>(0, index) % places) * step;
    setGeometry(QRect(room.topLeft() + QPoint(offset, offset), size));
}

CMDIChildWnd::~CMDIChildWnd()
{
    if (m_pArea)
        m_pArea->NotifyRemoved(this);
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    // While activations are held, the MDI area does not hear of the new
    // state: it would raise the window over the others, which costs a visit
    // of every window for each window, and the area has just put it on top.
    const QSignalBlocker quiet(m_pArea && m_pArea->HoldsActivation() ? this : nullptr);
    switch (nCmdShow & 3) {
    case 3:
        showMaximized();
        break;
    case 2:
        showMinimized();
        break;
    default:
        showNormal();
        break;
    }
    if (m_pArea)
        m_pArea->ActivateDocumentWindow(this);
    else if (QMdiArea *area = mdiArea())
        area->setActiveSubWindow(this);
}

CView *CMDIChildWnd::GetActiveView() const
{
    return qobject_cast<CView *>(widget());
}

CDocument *CMDIChildWnd::GetActiveDocument() const
{
    CView *view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CMDIChildWnd::SetWindowNumber(int number)
{
    m_nWindow = number;
    OnUpdateFrameTitle();
}

void CMDIChildWnd::OnUpdateFrameTitle()
{
    const CDocument *doc = GetActiveDocument();
    if (!doc)
        return;
    QString title = doc->GetTitle();
    if (m_nWindow > 0)
        title += QLatin1Char(':') + QString::number(m_nWindow);
    setWindowTitle(title);
}

// ---- CMultiDocTemplate

// The child's caption follows its document's title, and so does the frame's.
void CMultiDocTemplate::BindFrame(CDocument *doc, CMDIChildWnd *child, CView *view, CMDIFrameWnd *frame)
{
    view->AttachDocument(doc);
    child->setWidget(view);
    doc->UpdateFrameCounts();
    child->OnUpdateFrameTitle();
    QObject::connect(doc, &CDocument::titleChanged, child, [child, frame] {
        child->OnUpdateFrameTitle();
        frame->OnUpdateFrameTitle();
    });
    // After the sub-window has put its own caption part in or taken it out.
    QObject::connect(child, &QMdiSubWindow::windowStateChanged, frame,
                     [frame] { QTimer::singleShot(0, frame, &CMDIFrameWnd::OnUpdateFrameTitle); });
    frame->DocumentArea()->AddDocumentWindow(child);
}

CMultiDocTemplate::CMultiDocTemplate(unsigned resourceId, DocFactory doc, FrameFactory frame,
                                     ViewFactory view)
    : m_nResourceId(resourceId), m_docFactory(std::move(doc)), m_frameFactory(std::move(frame)),
      m_viewFactory(std::move(view))
{
}

CMultiDocTemplate::~CMultiDocTemplate()
{
    for (CDocument *doc : m_documents)
        doc->m_pTemplate = nullptr;
}

CDocument *CMultiDocTemplate::FindDocument(const QString &path) const
{
    for (CDocument *doc : m_documents)
        if (doc->GetPathName() == path)
            return doc;
    return nullptr;
}

void CMultiDocTemplate::RemoveDocument(CDocument *doc)
{
    m_documents.removeAll(doc);
}

CDocument *CMultiDocTemplate::OpenDocumentFile(const QString &path, CMDIFrameWnd *frame,
                                               bool addToMRU)
{
    if (!frame)
        return nullptr;
    CDocument *doc = m_docFactory();
    if (!doc)
        return nullptr;
    doc->setParent(frame); // documents go with the frame at the latest
    doc->m_pTemplate = this;
    m_documents.append(doc);

    CMDIChildWnd *child = m_frameFactory();
    CView *view = m_viewFactory();
    if (!child || !view) {
        delete view;
        delete child;
        delete doc;
        return nullptr;
    }
    BindFrame(doc, child, view, frame);

    if (!doc->OnOpenDocument(path)) {
        delete child; // takes the view and, with it, the document
        return nullptr;
    }
    doc->SetPathName(path, addToMRU);
    view->OnInitialUpdate();
    child->ActivateFrame(-1);
    return doc;
}

CMDIChildWnd *CMultiDocTemplate::CreateNewFrame(CDocument *doc, CMDIFrameWnd *frame)
{
    if (!doc || !frame)
        return nullptr;
    CMDIChildWnd *child = m_frameFactory();
    CView *view = m_viewFactory();
    if (!child || !view) {
        delete view;
        delete child;
        return nullptr;
    }
    BindFrame(doc, child, view, frame);
    view->OnInitialUpdate();
    child->ActivateFrame(-1);
    return child;
}

// ---- CMDIFrameWnd

CMDIFrameWnd::CMDIFrameWnd(QWidget *parent) : QMainWindow(parent), m_pDocumentArea(new CDocumentArea(this))
{
    setCentralWidget(m_pDocumentArea);
    connect(m_pDocumentArea, &CDocumentArea::documentWindowActivated, this, [this](CMDIChildWnd *child) {
        OnUpdateFrameTitle();
        emit activeChildChanged(child);
    });
}

CMDIFrameWnd::~CMDIFrameWnd()
{
    // The document windows go after this point; derived parts are gone already.
    disconnect(m_pDocumentArea, nullptr, this, nullptr);
}

void CMDIFrameWnd::setVisible(bool visible)
{
    if (!visible || isVisible()) {
        QMainWindow::setVisible(visible);
        return;
    }
    const CDocumentArea::ActivationHold hold(m_pDocumentArea);
    m_pDocumentArea->RestoreHeldOutOfView();
    QMainWindow::setVisible(true);
}

QMdiArea *CMDIFrameWnd::MdiArea() const
{
    return m_pDocumentArea->MdiArea();
}

CMDIChildWnd *CMDIFrameWnd::MDIGetActive() const
{
    // currentSubWindow() still answers while the application is not the
    // active one (another program has the focus).
    return qobject_cast<CMDIChildWnd *>(MdiArea()->currentSubWindow());
}

QList<CMDIChildWnd *> CMDIFrameWnd::ChildFrames() const
{
    QList<CMDIChildWnd *> children;
    for (QMdiSubWindow *window : MdiArea()->subWindowList())
        if (auto *child = qobject_cast<CMDIChildWnd *>(window))
            children.append(child);
    return children;
}

void CMDIFrameWnd::CloseAllDocuments()
{
    // The active window last: closing it makes the MDI area activate (show,
    // lay out and announce) the next one, which for every window in turn
    // would take seconds with many of them; closing another activates nothing.
    CMDIChildWnd *active = MDIGetActive();
    for (CMDIChildWnd *child : ChildFrames())
        if (child != active)
            delete child;
    delete active;
}

CView *CMDIFrameWnd::GetActiveView() const
{
    CMDIChildWnd *child = MDIGetActive();
    return child ? child->GetActiveView() : nullptr;
}

CDocument *CMDIFrameWnd::GetActiveDocument() const
{
    CMDIChildWnd *child = MDIGetActive();
    return child ? child->GetActiveDocument() : nullptr;
}

void CMDIFrameWnd::SetFrameTitle(const QString &title)
{
    m_strTitle = title;
    OnUpdateFrameTitle();
}

void CMDIFrameWnd::OnUpdateFrameTitle()
{
    CMDIChildWnd *child = MDIGetActive();
    CDocument *doc = child ? child->GetActiveDocument() : nullptr;
    // A maximised document window whose buttons sit in the menu bar adds
    // " - [its title]" to this caption by itself.
    const bool childAddsTitle = child && child->isMaximized() && child->maximizedButtonsWidget();
    if (doc && !doc->GetTitle().isEmpty() && !childAddsTitle)
        setWindowTitle(m_strTitle + QStringLiteral(" - ") + doc->GetTitle());
    else
        setWindowTitle(m_strTitle);
}

QStringList DroppedLocalFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        if (!url.host().isEmpty()) {
            files.append(url.toLocalFile());
            continue;
        }
        // The URL carries the name's bytes percent-encoded; toLocalFile() would
        // replace those that are not UTF-8 and so name another file.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!bytes.isEmpty())
            files.append(PathFromBytes(bytes));
    }
    return files;
}
