#pragma once

#include "findall/findallmodel.h"
#include "findall/findallworker.h"
#include "tailview/textwalk.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class CFindAllPanel;
class CFollowerView;
class CMDIChildWnd;
class CMDIFrameWnd;
class CSettings;
struct CFindAllSettings;
class QDockWidget;

// Find in all windows: the panel docked under the document area, the search
// that walks every window's text on a worker thread, results as they come
// and, while the live box is on, the lines that come later. Owned by the
// main window, which hands it the frame and the settings that keep the
// panel's state (CFindAllSettings).
class CFindAllController : public QObject
{
    Q_OBJECT
public:
    CFindAllController(CMDIFrameWnd *frame, CSettings *settings);
    ~CFindAllController() override;

    // The command: shows the panel with the focus in its text.
    void ShowPanel();
    // Searches every document window for query; the panel's boxes are set
    // to it. False when the query finds nothing (empty, or an expression
    // that does not compile: the panel says why).
    bool Find(const FindAllQuery &query);
    // Ends the walk over the windows' text and live results; what was found
    // stays.
    void Stop();
    // Stops and forgets every result.
    void Clear();
    // The walk over the text the windows held at the start is under way.
    bool IsSearching() const { return m_bSearching; }
    // Activates the window of a result, selects its match and scrolls to it;
    // false for a window row, or a line the window no longer holds.
    bool Activate(const QModelIndex &index);
    // F3 / Shift+F3: the next (previous) result over all windows, activated.
    void Step(bool forward);

    QDockWidget *Dock() const { return m_pDock; }
    CFindAllPanel *Panel() const { return m_pPanel; }
    CFindAllModel *Model() const { return m_pModel; }

    // What one pass over the windows' text hands the worker at most.
    static constexpr qsizetype kSliceBytes = 4 * 1024 * 1024;
    // The worker's queue is refilled while it holds less than this.
    static constexpr qint64 kQueueBytes = 16 * 1024 * 1024;
    // What one event-loop pass spends on walking text and taking results.
    static constexpr int kPassMs = 20;

signals:
    // The walk is over and every result is in the model (live ones may follow).
    void searchFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Window
    {
        QPointer<CFollowerView> view;
        CDisplayTextWalk walk;
        enum class Phase { Display, Pending, Live, Done } phase = Phase::Display;
        QByteArray backlog; // live text that came during the walk
        qint64 backlogLine = 0;
        QList<QMetaObject::Connection> connections;
    };
    using Key = CFindAllModel::WindowKey;

    void Attach(CFollowerView *view);
    void Detach(Key key);
    void OnTextAdded(Key key, const QByteArray &utf8, qint64 firstLine);
    void OnTextReset(Key key);
    void OnTopTrimmed(Key key);
    void OnWindowRemoved(CMDIChildWnd *child);
    void OnWindowAdded(CMDIChildWnd *child);
    // Walks the windows' text and takes results, a pass at a time.
    void SchedulePump(int delayMs = 0);
    void Pump();
    void TakeResults();
    void ShowProgress();
    void FinishIfDone();
    QString WindowName(const CFollowerView *view) const;
    void SaveOptions() const;
    // Stores the panel's state when it changed.
    void Keep(const CFindAllSettings &kept) const;

    CMDIFrameWnd *m_pFrame;
    CSettings *m_pSettings;
    CFindAllModel *m_pModel;
    QDockWidget *m_pDock;
    CFindAllPanel *m_pPanel;
    std::unique_ptr<CFindAllWorker> m_pWorker;
    std::shared_ptr<const CLineSearch> m_pSearch;
    QHash<Key, Window> m_windows;
    QList<Key> m_order; // the windows in the order they are walked
    bool m_bSearching = false;
    bool m_bPumpQueued = false;
    bool m_bStopped = false;     // the last search was stopped before its end
    bool m_bLiveRunning = false; // lines that come are searched
    qint64 m_nTotalBytes = 0;
};
