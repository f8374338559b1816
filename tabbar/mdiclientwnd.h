#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QLayout;
class QMdiArea;
class QMdiSubWindow;
class QWidget;
class CDocTabCtrl;

// Joins the document tab bar to the MDI area. It makes the bar and drives
// it: it watches the area and its viewport (document windows added and
// removed, the area resized, shown or hidden) ahead of the area's own
// handling, and its activations, and tells the bar at once rather than
// leaving it to the bar's periodic pass. It also lays the document area out,
// now and whenever the bar asks for it: the bar covers the area, and the MDI
// area lies in the bar's display area below the row of tabs.
class CMdiClientWnd : public QObject
{
    Q_OBJECT
public:
    explicit CMdiClientWnd(QObject *parent = nullptr);
    ~CMdiClientWnd() override;

    // Attaches to area, whose parent widget is the document area: makes the
    // bar there, takes over the document area's layout and runs a first pass.
    // False, with nothing changed, when already attached, without an area or
    // a document area, or when the bar cannot be made; the program then
    // goes on without tabs.
    bool AttachToFrame(QMdiArea *area);
    // Removes the bar and gives the document area back to the MDI area
    // alone. False when not attached.
    bool DetachFromFrame();
    bool IsAttached() const { return !m_pArea.isNull(); }

    QMdiArea *MdiArea() const;
    CDocTabCtrl *TabCtrl() const;

    // Places the bar and the MDI area in the document area now.
    void RecalcLayout();
    // Places them in rect (document-area coordinates).
    void CalcWindowRect(const QRect &rect);

protected:
    // Makes the bar in documentArea; null when it cannot be made.
    virtual CDocTabCtrl *CreateTabCtrl(QWidget *documentArea);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnWindowActivated(QMdiSubWindow *window);

    QPointer<QMdiArea> m_pArea;
    QPointer<QWidget> m_pDocumentArea;
    QPointer<CDocTabCtrl> m_pTabs;
    QPointer<QLayout> m_pLayout;
};
