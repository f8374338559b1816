#include "mainframe/statuspanelabel.h"

#include "mainframe/panemodel.h"

CStatusPaneLabel::CStatusPaneLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setIndent(0);
    setLineWidth(1);
}

void CStatusPaneLabel::SetPane(const QString &text, unsigned style, int preferredWidth, int minimumWidth)
{
    if (style != m_nStyle) {
        const int shape = (style & SBPS_NOBORDERS) ? QFrame::NoFrame : QFrame::Panel;
        setFrameStyle(shape | ((style & SBPS_POPOUT) ? QFrame::Raised : QFrame::Sunken));
        // The text sits half the padding in from the pane's edges, frame included.
        const int inset = qMax(0, kPanePadding / 2 - frameWidth());
        setContentsMargins(inset, 0, inset, 0);
    }
    const bool widthsChanged = preferredWidth != m_nPreferred || minimumWidth != m_nMinimum;
    m_nPreferred = preferredWidth;
    m_nMinimum = minimumWidth;
    const bool styleChanged = style != m_nStyle;
    m_nStyle = style;
    m_strText = text;
    if (widthsChanged || styleChanged)
        updateGeometry();
    ShowText();
}

QSize CStatusPaneLabel::sizeHint() const
{
    const int insets = height() - contentsRect().height();
    return QSize(m_nPreferred, fontMetrics().height() + insets);
}

QSize CStatusPaneLabel::minimumSizeHint() const
{
    return QSize(m_nMinimum, sizeHint().height());
}

void CStatusPaneLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    ShowText();
}

void CStatusPaneLabel::ShowText()
{
    const QString text = (m_nStyle & SBPS_DISABLED) ? QString() : m_strText;
    const int room = contentsRect().width();
    const bool cut = fontMetrics().horizontalAdvance(text) > room;
    const QString shown = cut ? fontMetrics().elidedText(text, Qt::ElideRight, room) : text;
    // QLabel repaints and asks for a new layout at every setText, the same
    // text too: a view reports its file's size after every read.
    if (QLabel::text() != shown)
        setText(shown);
    const QString whole = cut ? text : QString();
    if (toolTip() != whole)
        setToolTip(whole);
    // Assistive tools read the label's text, or this when it is cut.
    if (accessibleName() != whole)
        setAccessibleName(whole);
}
