#pragma once

#include "mainframe/panemodel.h"

#include <QList>
#include <QPointer>
#include <QStatusBar>

#include <memory>

class CCmdTarget;

// Binds one window to one pane.
struct PaneControl
{
    QPointer<QWidget> window;
    unsigned nPaneID = 0;
    bool bDestroyWithBar = false;
};

// A status bar whose panes are painted here and whose panes can carry child
// windows: a pane can be inserted at any index after creation, and a window
// bound to a pane is kept over it whenever the bar is resized or its panes
// change. It derives from QStatusBar only to take the status bar's place in
// the main window and to receive fly-by prompts; QStatusBar's own items are
// not used. The message pane (id 0) shows the prompts and the idle text.
//
// Buttons bound to panes report clicks to the owner as commands with their
// control id (SetControlId), as the frame's other commands arrive.
class CControlStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit CControlStatusBar(QWidget *parent = nullptr, CCmdTarget *owner = nullptr);
    ~CControlStatusBar() override;

    // A control's command id; 0 when it has none.
    static void SetControlId(QWidget *control, unsigned id);
    static unsigned ControlId(const QWidget *control);

    // What the message pane shows while no prompt is up.
    void SetIdleText(const QString &text);

    // The pane list, as the model describes it.
    bool SetIndicators(const QList<unsigned> &ids);
    int GetCount() const { return m_model.GetCount(); }
    int CommandToIndex(unsigned id) const { return m_model.CommandToIndex(id); }
    unsigned GetItemID(int index) const { return m_model.GetItemID(index); }
    QRect GetItemRect(int index) const;
    void GetPaneInfo(int index, unsigned &id, unsigned &style, int &width) const;
    void SetPaneInfo(int index, unsigned id, unsigned style, int width);
    unsigned GetPaneStyle(int index) const { return m_model.GetPaneStyle(index); }
    void SetPaneStyle(int index, unsigned style);
    QString GetPaneText(int index) const { return m_model.GetPaneText(index); }
    // Sets the text and repaints the pane at once.
    bool SetPaneText(int index, const QString &text);

    // Adds a pane with id at index (0 to the count); false for a bad index or
    // an id already present, and then nothing changes.
    bool InsertPane(unsigned id, int index);
    // False for an index outside the panes.
    bool ReadPane(int index, PaneRecord &record) const;
    // Applies id, style, width and text; the windows of the pane follow the
    // disabled style, and bound windows follow a change of the pane's place.
    // False for an index outside the panes.
    bool WritePane(int index, const PaneRecord &record);
    void SetPaneWidth(int index, int width);
    // Binds window to the pane with paneId; false when no pane has that id.
    // With destroyWithBar the bar destroys the window when it goes.
    bool AttachControl(QWidget *window, unsigned paneId, bool destroyWithBar);
    void EnablePaneControl(int index, bool enable);
    // Moves every bound window onto its pane in one batch.
    void LayoutControls();

    // Narrows the pane at index down to width when the bar is short of room
    // (see CStatusPaneModel::SetPaneMinWidth).
    void SetPaneMinWidth(int index, int width);
    // The whole text of a pane the bar had to narrow, shown as its tool tip;
    // empty while the text fits.
    QString PaneToolTip(int index) const;

    const CStatusPaneModel &Model() const { return m_model; }
    const QList<PaneControl> &Controls() const { return m_controls; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The text or style of the pane at index changed.
    void paneChanged(int index);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    PaneRecord Record(int index) const;
    void RelayoutIfMoved(const PaneRecord &before, int index);
    void OnMessageChanged(const QString &message);
    void SyncGeometry();
    void RepaintPane(int index);
    void NotifyPaneChanged(int index);
    void RouteClicks(QWidget *window);

    CStatusPaneModel m_model;
    QList<PaneControl> m_controls;
    QList<QPointer<QWidget>> m_routed;
    CCmdTarget *m_pOwner;
    QString m_strIdle;
};
