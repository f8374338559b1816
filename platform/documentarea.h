#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLayout;
class QMdiArea;
class QMdiSubWindow;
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

    // Makes window the active document window: at once, or while a hold is
    // on, when the last hold ends (the last window asked for wins).
    void ActivateDocumentWindow(QMdiSubWindow *window);

    // Held while many document windows open at once, or come into view with
    // the main window. Each activation of a document window visits every
    // other one (Qt's MDI area restores a maximised one and measures the
    // title bar of each restored one), and a window that comes into view
    // activates itself; opening or showing N windows one activation after
    // another would cost N * N. While held, the windows other than the
    // active one are disabled, which keeps them from activating themselves,
    // and activations asked for wait. When the last hold ends, the windows
    // are left as activating them one after another would have left them
    // (in view, a maximised window under another one is restored) and the
    // window asked for last is activated: one activation.
    class ActivationHold
    {
    public:
        explicit ActivationHold(CDocumentArea *area);
        ~ActivationHold();
        ActivationHold(const ActivationHold &) = delete;
        ActivationHold &operator=(const ActivationHold &) = delete;

    private:
        QPointer<CDocumentArea> m_pArea;
    };
    bool HoldsActivation() const { return m_nHolds > 0; }

    // While a hold is on and the area is out of view, restores the held
    // maximised windows other than the active one, as activating them one
    // after another in view would have; they take their places in the area
    // when the hold ends in view. For the main window's show.
    void RestoreHeldOutOfView();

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
    void Hold(QMdiSubWindow *window);
    void ReleaseHold();
    static void RestoreQuietly(QMdiSubWindow *window);

    QMdiArea *m_pMdiArea;
    int m_nHolds = 0;
    QList<QPointer<QMdiSubWindow>> m_held;     // disabled by the hold
    QList<QPointer<QMdiSubWindow>> m_restored; // restored out of view
    QPointer<QMdiSubWindow> m_pWanted;         // to be activated at the end
};
