/*
 * Lays out a bar holding a marker button, a progress bar, a notice label and "all" and "stop"
 * buttons, and passes their clicks on as the bar's own signals. Two values drive it: the bytes
 * above the display and whether a reading runs. Each Show call sets one of them or the notice,
 * then Update picks what is visible. While reading, ShowProgress writes the marker text; otherwise
 * Update writes it.
 */
#include "tailview/earlierbar.h"

#include "res/resource.h"
#include "res/strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

// Megabytes get one decimal from 1 MiB up. Kilobytes round up, so 1025 bytes gives 2. Anything
// smaller is shown as bytes. Digits use the C locale.
QString SizeText(qint64 bytes)
{
    const QLocale c = QLocale::c();
    if (bytes >= 1024 * 1024)
        return LoadResString(IDS_SIZE_MB).arg(c.toString(double(bytes) / (1024.0 * 1024.0), 'f', 1));
    if (bytes >= 1024)
        return LoadResString(IDS_SIZE_KB).arg(c.toString((bytes + 1023) / 1024));
    return LoadResString(IDS_SIZE_BYTES).arg(c.toString(bytes));
}

CEarlierBar::CEarlierBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("earlierBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    m_pMarker = new QPushButton(this);
    m_pMarker->setObjectName(QStringLiteral("earlierMarker"));
    m_pMarker->setFlat(true);
    m_pMarker->setFocusPolicy(Qt::NoFocus);
    m_pMarker->setToolTip(LoadResString(IDS_EARLIER_ABOVE_TIP));
    m_pAll = new QPushButton(LoadResString(IDS_EARLIER_ALL), this);
    m_pAll->setObjectName(QStringLiteral("earlierAllButton"));
    m_pAll->setFocusPolicy(Qt::NoFocus);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("earlierProgress"));
    // The bar counts per mille, so 5 MB read of 20 MB sets it to 250.
    m_pProgress->setRange(0, 1000);
    m_pProgress->setTextVisible(false);
    m_pStop = new QPushButton(LoadResString(IDS_EARLIER_STOP), this);
    m_pStop->setObjectName(QStringLiteral("earlierStopButton"));
    m_pStop->setFocusPolicy(Qt::NoFocus);
    m_pNotice = new QLabel(this);
    m_pNotice->setObjectName(QStringLiteral("earlierNotice"));
    layout->addWidget(m_pMarker, 1);
    layout->addWidget(m_pProgress, 1);
    layout->addWidget(m_pNotice, 1);
    layout->addWidget(m_pAll);
    layout->addWidget(m_pStop);
    connect(m_pMarker, &QPushButton::clicked, this, &CEarlierBar::readChunk);
    connect(m_pAll, &QPushButton::clicked, this, &CEarlierBar::readAll);
    connect(m_pStop, &QPushButton::clicked, this, &CEarlierBar::stop);
    Update();
}

void CEarlierBar::ShowAbove(qint64 bytes)
{
    m_nAbove = bytes;
    m_bReading = false;
    Update();
}

void CEarlierBar::ShowProgress(qint64 read, qint64 total)
{
    m_bReading = true;
    m_pNotice->clear();
    // The value is clamped to 1000 in case read passes total, and a total of 0 shows an empty bar.
    m_pProgress->setValue(total > 0 ? int(std::min<qint64>(1000, read * 1000 / total)) : 0);
    m_pMarker->setText(LoadResString(IDS_EARLIER_PROGRESS).arg(SizeText(read), SizeText(total)));
    Update();
}

void CEarlierBar::ShowNotice(const QString &text)
{
    m_pNotice->setText(text);
    Update();
}

QString CEarlierBar::Text() const
{
    return m_pMarker->text();
}

QString CEarlierBar::Notice() const
{
    return m_pNotice->text();
}

void CEarlierBar::Update()
{
    if (!m_bReading)
        m_pMarker->setText(LoadResString(IDS_EARLIER_ABOVE).arg(SizeText(m_nAbove)));
    const bool notice = !m_pNotice->text().isEmpty();
    // When not reading, a notice takes the marker's place, so the reason a reading ended stays
    // visible.
    m_pMarker->setVisible(m_bReading || (m_nAbove > 0 && !notice));
    m_pMarker->setEnabled(!m_bReading);
    m_pProgress->setVisible(m_bReading);
    m_pNotice->setVisible(notice && !m_bReading);
    m_pAll->setVisible(!m_bReading && m_nAbove > 0);
    m_pStop->setVisible(m_bReading);
    const bool shown = m_bReading || m_nAbove > 0 || notice;
    // Visibility is only set when it actually changes.
    if (shown == isHidden())
        setVisible(shown);
}
