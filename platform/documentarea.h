#pragma once

#include <QWidget>

class QLayout;
class QMdiArea;
class CMDIChildWnd;

// The main window's document area: a container that holds the MDI area (the
// parent of all document windows) and tells who is interested when a document
// window comes, becomes active and goes. Whatever sits around the MDI area
// (a row of tabs) takes over the container's layout.
class CDocumentArea : public QWidget
{
    Q_OBJECT
public:
    explicit CDocumentArea(QWidget *parent = nullptr);
    ~CDocumentArea() override;

    QMdiArea *MdiArea() const { return m_pMdiArea; }

    // Replaces the container's layout; the old one is deleted. The MDI area
    // stays a child of the container: layout places it, or the caller moves
    // it into a widget of its own that layout places. Null is refused.
    void SetLayout(QLayout *layout);

    // Puts child into the MDI area and announces it; the only way in.
    void AddDocumentWindow(CMDIChildWnd *child);

signals:
    // child is in the MDI area, not yet shown or activated.
    void documentWindowAdded(CMDIChildWnd *child);
    // child became the active document window; null when the last one went.
    void documentWindowActivated(CMDIChildWnd *child);
    // child is being destroyed: it is still in the MDI area's list, but only
    // its address may be used, to find what belongs to it.
    void documentWindowRemoved(CMDIChildWnd *child);

private:
    friend class CMDIChildWnd;
    void NotifyRemoved(CMDIChildWnd *child);

    QMdiArea *m_pMdiArea;
};
