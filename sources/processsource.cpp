/*
 * Feeds a document window from either a child process or a handed-over descriptor, by giving the
 * stream to a CSpooler that writes it into a spool file. The spooler reports changes from its own
 * thread. Each report is queued back to the main thread, where the run's state is copied and
 * stateChanged is emitted. With restart, a run that stops being Running arms a single-shot timer
 * that calls StartRun again, and the bytes of finished runs are carried over in m_nEarlierBytes.
 */
#include "sources/processsource.h"

#include "sources/childprocess.h"
#include "sources/spoolfile.h"

#include <QPointer>

#include <unistd.h>

CProcessSource::CProcessSource(QList<QByteArray> argv, bool mergeErrors, bool restart, qint64 keepBytes,
                               const CBytePath &spoolFolder, CSourceWords words)
    : m_argv(std::move(argv)), m_bMergeErrors(mergeErrors), m_bRestart(restart), m_nKeepBytes(keepBytes),
      m_words(std::move(words))
{
    // A spool that cannot be made is not reported here; StartRun reports m_strSpoolError as a
    // failed run.
    m_pSpool = CSpoolFile::Create(spoolFolder, keepBytes, &m_strSpoolError);
    m_restartTimer.setSingleShot(true);
    connect(&m_restartTimer, &QTimer::timeout, this, &CProcessSource::StartRun);
}

CProcessSource::CProcessSource(int fd, qint64 keepBytes, const CBytePath &spoolFolder, CSourceWords words)
    : m_fd(fd), m_nKeepBytes(keepBytes), m_words(std::move(words))
{
    m_pSpool = CSpoolFile::Create(spoolFolder, keepBytes, &m_strSpoolError);
}

CProcessSource::~CProcessSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // The spooler ends the process and, with the last hold on it, the spool.
    m_pSpooler.reset();
}

CBytePath CProcessSource::SpoolPath() const
{
    return m_pSpool ? m_pSpool->Path() : CBytePath();
}

void CProcessSource::Begin()
{
    if (m_bBegun)
        return;
    m_bBegun = true;
    StartRun();
}

void CProcessSource::StartRun()
{
    if (m_pSpooler) {
        // Counted before the reset, so BytesIn keeps the finished run's bytes.
        m_nEarlierBytes += m_pSpooler->State().nBytesIn;
        m_pSpooler.reset();
    }
    m_nPid = -1;
    if (!m_pSpool) {
        m_lastRun = CSpoolRun{CSpoolRun::Phase::Failed, false, 0, m_strSpoolError, 0, 0};
        emit stateChanged();
        return;
    }
    // Told from the spooler's thread; taken on this one.
    QPointer<CProcessSource> self(this);
    auto notify = [self] {
        QMetaObject::invokeMethod(self.data(), [self] {
            if (self)
                self->OnRunChanged();
        }, Qt::QueuedConnection);
    };
    if (m_argv.isEmpty()) {
        // The descriptor moves to the spooler and m_fd becomes -1, so the destructor does not
        // close it as well.
        const int fd = m_fd;
        m_fd = -1;
        m_pSpooler = std::make_unique<CSpooler>(m_pSpool, fd, nullptr, notify);
    } else {
        auto child = std::make_unique<CChildProcess>();
        // On failure no spooler exists, so the state is recorded here from the child's error text.
        if (!child->Start(m_argv, m_bMergeErrors)) {
            m_lastRun = CSpoolRun{CSpoolRun::Phase::Failed, false, 0, child->ErrorText(), 0, 0};
            emit stateChanged();
            return;
        }
        m_nPid = child->Pid();
        const int output = child->TakeOutput();
        m_pSpooler = std::make_unique<CSpooler>(m_pSpool, output, std::move(child), notify);
    }
    m_lastRun = m_pSpooler->State();
    emit stateChanged();
}

void CProcessSource::OnRunChanged()
{
    if (!m_pSpooler)
        return;
    m_lastRun = m_pSpooler->State();
    // The isActive check keeps repeated reports of one ended run from pushing the restart further
    // back.
    if (m_bRestart && m_lastRun.phase != CSpoolRun::Phase::Running && !m_restartTimer.isActive())
        m_restartTimer.start(kRestartDelayMs);
    emit stateChanged();
}

CSpoolRun CProcessSource::Run() const
{
    return m_pSpooler ? m_pSpooler->State() : m_lastRun;
}

qint64 CProcessSource::BytesIn() const
{
    return m_nEarlierBytes + (m_pSpooler ? m_pSpooler->State().nBytesIn : 0);
}

QString CProcessSource::StateText() const
{
    const CSpoolRun &run = m_lastRun;
    QString text;
    switch (run.phase) {
    case CSpoolRun::Phase::Running:
        return QString();
    case CSpoolRun::Phase::Failed:
        // A failure with no message but with a wait status is told by how the process ended.
        text = m_words.strFailed.arg(run.strMessage.isEmpty() && run.bHasStatus
                                         ? DescribeWaitStatus(run.nWaitStatus, m_words.strEnded, m_words.strSignalled)
                                         : run.strMessage);
        break;
    case CSpoolRun::Phase::Ended:
        text = run.bHasStatus ? DescribeWaitStatus(run.nWaitStatus, m_words.strEnded, m_words.strSignalled)
                              : m_words.strInputEnded;
        break;
    }
    // With restart, every ended or failed state is wrapped in the restarting words.
    return m_bRestart ? m_words.strRestarting.arg(text) : text;
}
