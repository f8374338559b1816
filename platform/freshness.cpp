#include "platform/freshness.h"

#include <algorithm>

void CFreshness::OnPoll(const QDateTime &now, bool readable, bool grew)
{
    m_lastPoll = now;
    if (!readable) {
        // Since when it has been waiting: the first poll that found no file.
        if (!m_bWaiting)
            m_waitingSince = now;
        m_bWaiting = true;
        return;
    }
    m_bWaiting = false;
    if (grew)
        m_lastGrowth = now;
}

CFreshness::State CFreshness::GetState() const
{
    if (m_bStopped)
        return State::Stopped;
    return m_bWaiting ? State::Waiting : State::Following;
}

QString CFreshness::Age(const QDateTime &then, const QDateTime &now)
{
    const qint64 seconds = std::max<qint64>(0, then.secsTo(now));
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral("%1 h").arg(seconds / 3600);
    return QStringLiteral("%1 d").arg(seconds / 86400);
}

QDateTime CFreshness::AgeChanges(const QDateTime &then, const QDateTime &now)
{
    // Age counts whole seconds, minutes, hours or days since then.
    const qint64 seconds = std::max<qint64>(0, then.secsTo(now));
    qint64 unit = 86400;
    if (seconds < 60)
        unit = 1;
    else if (seconds < 3600)
        unit = 60;
    else if (seconds < 86400)
        unit = 3600;
    return then.addSecs((seconds / unit + 1) * unit);
}

QDateTime CFreshness::WordsChange(const QDateTime &now) const
{
    if (GetState() == State::Following && m_lastGrowth.isValid())
        return AgeChanges(m_lastGrowth, now);
    return QDateTime();
}

QString CFreshness::Describe(const QDateTime &now) const
{
    switch (GetState()) {
    case State::Stopped:
        return QStringLiteral("stopped");
    case State::Waiting:
        return QStringLiteral("waiting for the file since %1").arg(m_waitingSince.toLocalTime().toString(QStringLiteral("HH:mm")));
    case State::Following:
        break;
    }
    if (!m_lastGrowth.isValid())
        return QStringLiteral("following");
    return QStringLiteral("following · grew %1 ago").arg(Age(m_lastGrowth, now));
}
