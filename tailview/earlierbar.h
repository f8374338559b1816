#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The bar above a display whose file has more above what it shows: says how
// much, reads the next chunk when pressed, reads to the file's start from
// its second button, and while a reading runs shows its progress and a stop
// button. It also says why a reading ended early.
class CEarlierBar : public QWidget
{
    Q_OBJECT
public:
    explicit CEarlierBar(QWidget *parent = nullptr);

    // bytes of the file are above the display (0: none, the bar hides
    // unless it says why reading ended).
    void ShowAbove(qint64 bytes);
    // A reading runs: read of total bytes so far.
    void ShowProgress(qint64 read, qint64 total);
    // Why the last reading ended early (empty: it did not).
    void ShowNotice(const QString &text);
    QString Text() const;
    QString Notice() const;
    bool IsReading() const { return m_bReading; }

signals:
    void readChunk();
    void readAll();
    void stop();

private:
    void Update();

    QPushButton *m_pMarker;
    QPushButton *m_pAll;
    QPushButton *m_pStop;
    QProgressBar *m_pProgress;
    QLabel *m_pNotice;
    qint64 m_nAbove = 0;
    bool m_bReading = false;
};

// 12.3 MB, 512 KB, 900 bytes, in the program's words.
QString SizeText(qint64 bytes);
