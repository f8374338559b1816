/*
 * Follows a remote file by running ssh as a child process and spooling its output through a
 * CSpooler, and connects again when a run ends. Begin makes the first Connect; each Connect
 * replaces the spooler, whose thread reports changes that are queued to OnRunChanged on this
 * object's thread. When a run has stopped, OnRunChanged writes a gap marker and arms a single-shot
 * timer for the next Connect, after the wait CReconnectPolicy gives. One spool file serves every
 * connection, and StateText and IsWaiting read the live state.
 */
#include "sources/sshsource.h"

#include "sources/childprocess.h"
#include "sources/spoolfile.h"

#include <QPointer>
#include <QTime>

#include <fcntl.h>
#include <unistd.h>

QByteArray DisconnectedMarkerText(const QTime &time)
{
    return "\u2500\u2500 disconnected " + time.toString(QStringLiteral("HH:mm:ss")).toLatin1() + " \u2500\u2500";
}

CSshSource::CSshSource(const QString &text, qint64 tailBytes, qint64 keepBytes, const CBytePath &spoolFolder,
                       CSshWords words)
    : m_nTailBytes(tailBytes), m_nKeepBytes(keepBytes), m_words(std::move(words))
{
    // An invalid location leaves m_problem set, and Begin then never connects.
    m_location = CSshLocation::Parse(text, &m_problem);
    // On failure m_pSpool stays null and the error text waits for Connect to report it.
    m_pSpool = CSpoolFile::Create(spoolFolder, keepBytes, &m_strSpoolError);
    m_clock.start();
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &CSshSource::Connect);
}

CSshSource::~CSshSource()
{
    // The spooler ends ssh (and with its connection the remote tail) and,
    // with the last hold on it, the spool.
    m_pSpooler.reset();
}

CBytePath CSshSource::SpoolPath() const
{
    return m_pSpool ? m_pSpool->Path() : CBytePath();
}

void CSshSource::Begin()
{
    // Only the first call connects.
    if (m_bBegun)
        return;
    m_bBegun = true;
    if (m_location.IsValid())
        Connect();
}

void CSshSource::Connect()
{
    // The old spooler goes first, which closes it and ends its ssh; its thread may still run on
    // for a while.
    m_pSpooler.reset();
    // With m_retryAt cleared, OnRunChanged schedules a retry again when this run ends.
    m_retryAt = QDateTime();
    m_nPid = -1;
    if (!m_pSpool) {
        // Reported without OnRunChanged, so no retry is scheduled without a spool.
        m_run = CSpoolRun{CSpoolRun::Phase::Failed, false, 0, m_strSpoolError, 0, 0};
        emit stateChanged();
        return;
    }
    ++m_nConnections;
    m_policy.OnStarted(m_clock.elapsed());
    QList<QByteArray> argv{QByteArrayLiteral("ssh")};
    for (const QString &argument : SshArguments(m_location, m_nTailBytes))
        argv << argument.toUtf8();
    auto child = std::make_unique<CChildProcess>();
    if (!child->Start(argv, false)) {
        // A failed start goes through OnRunChanged and so gets a retry, unlike a missing spool.
        m_run = CSpoolRun{CSpoolRun::Phase::Failed, false, 0, child->ErrorText(), 0, 0};
        OnRunChanged();
        return;
    }
    m_nPid = child->Pid();
    // Told from the spooler's thread; taken on this one.
    QPointer<CSshSource> self(this);
    auto notify = [self] {
        QMetaObject::invokeMethod(self.data(), [self] {
            if (self)
                self->OnRunChanged();
        }, Qt::QueuedConnection);
    };
    const int output = child->TakeOutput();
    // The spooler and this object share the spool, so it lives on across connections.
    m_pSpooler = std::make_unique<CSpooler>(m_pSpool, output, std::move(child), notify);
    m_run = m_pSpooler->State();
    emit stateChanged();
}

void CSshSource::OnRunChanged()
{
    if (m_pSpooler)
        m_run = m_pSpooler->State();
    // A null m_retryAt means no retry is pending, so a run's end is handled once, however many
    // notifications follow.
    if (m_run.phase != CSpoolRun::Phase::Running && m_retryAt.isNull()) {
        m_nPid = -1;
        // Only an ended run has stopped writing into the spool.
        if (m_run.phase == CSpoolRun::Phase::Ended && m_run.nBytesIn > 0)
            MarkGap();
        // One wait sets both the timer and m_retryAt, so the time shown is the time of the retry.
        const int wait = m_policy.OnEnded(m_clock.elapsed());
        m_retryAt = QDateTime::currentDateTime().addMSecs(wait);
        m_retryTimer.start(wait);
    }
    emit stateChanged();
}

void CSshSource::MarkGap()
{
    QByteArray marker = DisconnectedMarkerText(QTime::currentTime()) + '\n';
    const int fd = ::open(m_pSpool->Path().CStr(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char last = '\n';
        const qint64 length = m_pSpool->Length();
        // The spool's last byte: a line the run left open gets a newline first, so the marker
        // stands on a line of its own.
        if (length > 0 && ::pread(fd, &last, 1, length - 1) == 1 && last != '\n')
            marker.prepend('\n');
        ::close(fd);
    }
    m_pSpool->Append(marker.constData(), marker.size());
}

CSpoolRun CSshSource::LiveRun() const
{
    return m_pSpooler ? m_pSpooler->State() : m_run;
}

bool CSshSource::IsWaiting() const
{
    // An address that cannot be connected to always counts as waiting.
    if (!m_location.IsValid())
        return true;
    const CSpoolRun run = LiveRun();
    if (run.phase != CSpoolRun::Phase::Running)
        return true;
    // A complaint with nothing after it: a missing file tail waits for.
    return !run.strMessage.isEmpty() && run.nBytesIn == run.nBytesAtMessage;
}

QString CSshSource::StateText() const
{
    if (!m_location.IsValid()) {
        using P = CSshLocation::Problem;
        const QString *part = nullptr;
        switch (m_problem) {
        case P::None:
        case P::NotSsh:
        case P::BadHost:
            part = &m_words.strBadHost;
            break;
        case P::BadUser:
            part = &m_words.strBadUser;
            break;
        case P::BadPort:
            part = &m_words.strBadPort;
            break;
        case P::NoPath:
            part = &m_words.strNoPath;
            break;
        case P::BadPath:
            part = &m_words.strBadPath;
            break;
        }
        return m_words.strBadAddress.arg(*part);
    }
    const CSpoolRun run = LiveRun();
    if (run.phase == CSpoolRun::Phase::Running)
        return IsWaiting() ? run.strMessage : QString();
    QString why = run.strMessage;
    // With no error line, the wait status is described instead, such as the exit code.
    if (why.isEmpty() && run.bHasStatus)
        why = DescribeWaitStatus(run.nWaitStatus, m_words.strEnded, m_words.strSignalled);
    // With no retry pending, as when the spool could not be made, only the reason is shown.
    if (m_retryAt.isNull())
        return why;
    return m_words.strRetrying.arg(why, m_retryAt.toString(QStringLiteral("HH:mm:ss")));
}
