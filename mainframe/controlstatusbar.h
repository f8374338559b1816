#pragma once

#include "mainframe/panemodel.h"

#include <QList>
#include <QPointer>
#include <QStatusBar>

// The main window's status bar: a row of panes, each a widget of its own in
// QStatusBar's layout, in the order the pane model gives. A pane shows its
// text in a label, or holds a control (the filter's text box, say) that takes
// its place; a pane can be inserted at any index after the bar is made. The
// message pane (id 0) shows the prompts of QStatusBar's messages and, between
// them, the idle text. The widgets are the bar's children in pane order, so
// assistive tools read them left to right.
class CControlStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit CControlStatusBar(QWidget *parent = nullptr);

    // What the message pane shows while no prompt is up.
    void SetIdleText(const QString &text);

    // The pane list, as the model describes it.
    bool SetIndicators(const QList<unsigned> &ids);
    int GetCount() const { return m_model.GetCount(); }
    int CommandToIndex(unsigned id) const { return m_model.CommandToIndex(id); }
    unsigned GetItemID(int index) const { return m_model.GetItemID(index); }
    // The widget that shows the pane at index: its label, or the control put
    // on it; null for an index outside the panes.
    QWidget *PaneWidget(int index) const;
    // Where that widget is in the bar; null outside the panes.
    QRect GetItemRect(int index) const;
    void GetPaneInfo(int index, unsigned &id, unsigned &style, int &width) const;
    void SetPaneInfo(int index, unsigned id, unsigned style, int width);
    unsigned GetPaneStyle(int index) const { return m_model.GetPaneStyle(index); }
    void SetPaneStyle(int index, unsigned style);
    QString GetPaneText(int index) const { return m_model.GetPaneText(index); }
    bool SetPaneText(int index, const QString &text);

    // Adds a pane with id at index (0 to the count); false for a bad index or
    // an id already present, and then nothing changes.
    bool InsertPane(unsigned id, int index);
    // False for an index outside the panes.
    bool ReadPane(int index, PaneRecord &record) const;
    // Applies id, style, width and text; a control on the pane is disabled
    // with the disabled style. False for an index outside the panes.
    bool WritePane(int index, const PaneRecord &record);
    void SetPaneWidth(int index, int width);
    // Lets the pane at index narrow down to width when the bar is short of
    // room (see CStatusPaneModel::SetPaneMinWidth).
    void SetPaneMinWidth(int index, int width);
    // Puts control in the place of the pane with paneId, at the pane's widths;
    // the pane's text is kept, unseen. The bar owns the control. False when
    // no pane has the id or the pane holds a control already.
    bool AttachControl(QWidget *control, unsigned paneId);
    // The whole text of a pane the bar had to cut, shown as its tool tip;
    // empty while the text fits.
    QString PaneToolTip(int index) const;

    const CStatusPaneModel &Model() const { return m_model; }

    // The bar holds the window no wider than its panes need: in a window
    // narrower than the panes' least widths, the widest panes narrow further.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void OnMessageChanged(const QString &message);
    // Brings the widget of the pane at index in line with the model.
    void ShowPane(int index);
    // Puts widget into the bar's layout at index, stretching or not.
    void Place(int index, QWidget *widget, bool stretch);
    // Takes widget out of the bar's layout.
    void Unplace(QWidget *widget);
    void KeepReadingOrder();
    void KeepPanesClose();

    struct PaneSlot
    {
        QPointer<QWidget> widget; // a CStatusPaneLabel, or the control
        bool bControl = false;
        bool bStretch = false;
    };

    CStatusPaneModel m_model;
    QList<PaneSlot> m_widgets; // one a pane, in pane order
    QString m_strIdle;
    int m_nStrut = -1;
};
