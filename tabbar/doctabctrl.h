#pragma once

#include "platform/freshness.h"
#include "tabbar/doctablist.h"

#include <QBasicTimer>
#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

class QMdiArea;
class QMdiSubWindow;
class QTabBar;

// The document tab bar: one tab per document window, in the order in which
// the windows appeared, the active window's tab selected. It covers the whole
// document area: a 5-pixel border, the row of tabs (a QTabBar, which paints,
// reads out and handles the tabs as the platform does), and the display area
// in which the MDI area lies. Clicking a tab activates its window,
// double-clicking the bar maximises or restores the selected tab's window,
// dragging over a tab activates its window; nothing can be dropped on the bar.
//
// The bar knows the MDI area it shows the windows of, and nothing of who
// places it: when the document area is to be laid out again it says so with
// layoutRequested(). Besides the requests it is given it runs a refresh pass
// twice a second, which costs next to nothing while nothing changed: it
// walks the windows only for a while after a request and then every
// kFullPassEvery passes, and the tabs' freshness only when a window's
// freshness changed or an age shown is due to move on.
class CDocTabCtrl : public QWidget, private CTabControl
{
    Q_OBJECT
public:
    static constexpr int kRefreshPeriodMs = 500;
    static constexpr int kFullPassEvery = 20;

    explicit CDocTabCtrl(QWidget *parent = nullptr);
    ~CDocTabCtrl() override;

    // Binds the bar to the MDI area whose windows it shows and starts the
    // refresh timer; null detaches and stops it.
    void SetArea(QMdiArea *area);
    // The document area changed size: the next pass asks for a layout.
    void SetLayoutPending() { m_bLayoutPending = true; }

    // One refresh pass (see CDocTabList::RefreshTabs); lays the document area
    // out again when it changed anything or the area changed size.
    void RefreshTabs();
    // Puts each document tab's freshness mark and words in line with its
    // window's view; part of every refresh pass.
    void ShowFreshness();
    // A refresh pass as soon as the current event is handled.
    void RequestRefresh();
    // Removes the tab of window at once (before the window goes) and, when
    // recalc is set, lays the document area out again. False when the window
    // has no tab. The window is only compared, never used.
    bool RemoveTab(const QObject *window, bool recalc);
    // Index of the tab of window, or -1.
    int FindTab(const QMdiSubWindow *window) const;
    // Selects tab index without activating its window.
    void SelectTab(int index);

    // The raw title of a document window: its own answer as a
    // CTabTitleSource (the window, else its widget), else its document's
    // title (with the window's number, as in its caption), else its window
    // text.
    static QString GetTabTitle(const QMdiSubWindow *window);

    int Border() const { return m_nBorder; }
    // The height of the row of tabs; 0 without tabs.
    int TabRowHeight() const;
    // The width of the frame around the display area.
    int DisplayFrameWidth() const;
    QRect ClientRect() const;
    QRect DisplayRect() const;

    QTabBar *TabBar() const { return m_pTabBar; }
    const CDocTabList &Tabs() const { return m_tabs; }
    int ImageCount() const { return static_cast<int>(m_imageList.size()); }

signals:
    // The row of tabs changed (or the area changed size): whoever places the
    // bar and the MDI area lays the document area out again, before this
    // returns.
    void layoutRequested();

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // CTabControl
    int GetCurSel() const override;
    void SetCurSel(int index) override;
    void InsertItem(int index, const QString &text, const QString &toolTip, int image) override;
    void SetItemText(int index, const QString &text, const QString &toolTip) override;
    void DeleteItem(int index) override;
    int AddImage(DocWindow window) override;

    // The live document window of tab index, or null when it has gone.
    QMdiSubWindow *TabWindow(int index) const;
    void OnSelChange(int index);
    void OnDoubleClick();
    void DragOver(const QPoint &pos);
    QIcon FreshnessMark(CFreshness::State state, bool unseen);
    // Drops the drawn marks and draws each tab's again (new colours or style).
    void RedrawFreshnessMarks();
    void PlaceTabRow();
    void RecalcLayout();

    // Each change to a shown tab row lays out all its tabs again, so that a
    // pass changing every tab of thousands would cost their square. Within
    // a RowChanges scope, the row is hidden from the second change on and
    // shown again, laid out once, when the scope ends.
    class RowChanges
    {
    public:
        explicit RowChanges(CDocTabCtrl *ctrl);
        ~RowChanges();
        RowChanges(const RowChanges &) = delete;
        RowChanges &operator=(const RowChanges &) = delete;

    private:
        CDocTabCtrl *m_pCtrl;
    };
    // Before each change to the row's tabs.
    void RowChanging();

    // What the mark and the freshness words of a tab were last made from.
    struct ShownFreshness
    {
        bool valid = false;
        CFreshness::State state = CFreshness::State::Following;
        bool unseen = false;
        QDateTime lastGrowth;
        QDateTime waitingSince;
        QDateTime wordsChange; // when the words' age moves on; null: never
    };

    CDocTabList m_tabs;
    QList<ShownFreshness> m_shownFreshness; // entry i for tab i
    QHash<int, QIcon> m_markIcons; // drawn once per state and unseen flag, in the current palette
    QList<QIcon> m_imageList; // image i of the tabs; see CDocTabList::IconClasses
    QPointer<QMdiArea> m_pArea;
    QTabBar *m_pTabBar;
    QBasicTimer m_refreshTimer;
    int m_nBorder = 5;
    bool m_bUpdating = false; // the bar itself changes the tabs: not a user's selection
    bool m_bLayoutPending = false; // the area changed size since the last layout
    int m_nRowScopes = 0;       // open RowChanges scopes
    int m_nRowChanges = 0;      // changes within them
    bool m_bRowHidden = false;  // hidden by them, to be shown at their end
    int m_nRefreshRequests = 0; // requests since the queued passes were asked for
    int m_nTimerPasses = 0;     // timed passes since the last that walked the windows
    int m_nWalksDue = 0;        // timed passes still to walk them after a request
    bool m_bFreshnessStale = true;  // a tab came, went or got another tool tip
    quint64 m_nFreshnessChanges = 0; // CFreshness::Changes() at the last walk
    QDateTime m_nextWordsChange;     // the first age shown to move on; null: none
};
