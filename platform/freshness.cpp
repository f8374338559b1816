/*
 * Tracks how live one followed file is from polls and commands, and turns that into words. Every
 * change that alters what a window shows bumps the shared counter s_nChanges, which watchers
 * compare instead of re-reading each window. Describe reads the state and the ages, while
 * WordsChange and AgeChanges tell when those words would go stale without a new poll.
 */
#include "platform/freshness.h"

#include <algorithm>

void CFreshness::OnPoll(const QDateTime &now, bool readable, bool grew)
{
    // The poll time is stored without bumping the counter, as nothing Describe shows depends on
    // it.
    m_lastPoll = now;
    if (!readable) {
        // Since when it has been waiting: the first poll that found no file.
        if (!m_bWaiting) {
            m_waitingSince = now;
            ++s_nChanges;
        }
        m_bWaiting = true;
        return;
    }
    // Set bumps the counter only when the file was waiting, so a steady readable poll costs
    // nothing.
    Set(m_bWaiting, false);
    if (grew) {
        m_lastGrowth = now;
        ++s_nChanges;
    }
}

CFreshness::State CFreshness::GetState() const
{
    if (m_bStopped)
        return State::Stopped;
    return m_bWaiting ? State::Waiting : State::Following;
}

QString CFreshness::Age(const QDateTime &then, const QDateTime &now, const CFreshnessWords &words)
{
    // A time ahead of now clamps to zero seconds.
    const qint64 seconds = std::max<qint64>(0, then.secsTo(now));
    if (seconds < 60)
        return words.strSeconds.arg(seconds);
    if (seconds < 3600)
        return words.strMinutes.arg(seconds / 60);
    if (seconds < 86400)
        return words.strHours.arg(seconds / 3600);
    return words.strDays.arg(seconds / 86400);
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
    // The next whole unit after then: with then 10:00:00 and now 10:02:30, seconds is 150 and unit
    // 60, giving (2 + 1) * 60, so 10:03:00, when "2 min" becomes "3 min".
    return then.addSecs((seconds / unit + 1) * unit);
}

QDateTime CFreshness::WordsChange(const QDateTime &now) const
{
    // Stopped, waiting or never-grown windows show no age, so their words never change on their
    // own.
    if (GetState() == State::Following && m_lastGrowth.isValid())
        return AgeChanges(m_lastGrowth, now);
    return QDateTime();
}

QString CFreshness::Describe(const QDateTime &now, const CFreshnessWords &words) const
{
    QString text;
    switch (GetState()) {
    case State::Stopped:
        text = words.strStopped;
        break;
    case State::Waiting:
        text = words.strWaitingSince.arg(m_waitingSince.toLocalTime().toString(QStringLiteral("HH:mm")));
        break;
    case State::Following:
        text = m_lastGrowth.isValid() ? words.strGrew.arg(Age(m_lastGrowth, now, words)) : words.strFollowing;
        break;
    }
    return m_strNote.isEmpty() ? text : text + QStringLiteral(" \u00b7 ") + m_strNote;
}
