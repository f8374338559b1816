#pragma once

#include <QLabel>

// One pane of the status bar as a label: its text in the bar's font, cut
// with "…" when the bar gives it less room than the text needs, the whole
// text then in its tool tip and its accessible name. A disabled pane shows,
// and reads, blank. Its widths are the pane model's, not the text's, so a new
// text moves nothing.
class CStatusPaneLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CStatusPaneLabel(QWidget *parent = nullptr);

    // What the pane model says of the pane: its text, style (SBPS_*), the
    // width it asks for and the least it takes. Repaints only on a change.
    void SetPane(const QString &text, unsigned style, int preferredWidth, int minimumWidth);
    QString FullText() const { return m_strText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowText();

    QString m_strText;
    unsigned m_nStyle = ~0u;
    int m_nPreferred = 0;
    int m_nMinimum = 0;
};
