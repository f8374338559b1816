#pragma once

#include <QDateTime>
#include <QString>

// The words CFreshness describes a state in; each %1 is filled in.
struct CFreshnessWords
{
    QString strFollowing;    // "following"
    QString strGrew;         // "following · grew %1 ago", %1 an age
    QString strWaitingSince; // "waiting for the file since %1", %1 a clock time
    QString strStopped;      // "stopped"
    QString strSeconds;      // "%1 s"
    QString strMinutes;      // "%1 min"
    QString strHours;        // "%1 h"
    QString strDays;         // "%1 d"
};

// How live one followed file is: following it, waiting for it (missing or
// unreadable), or stopped; when it was last polled and last grew; whether it
// got data while its window was not the active one.
//
// Times are kept as given. The program gives them in UTC, which costs no look
// at the time zone on every poll; the words show clock times in local time.
class CFreshness
{
public:
    enum class State { Following, Waiting, Stopped };

    // A poll: readable says the file could be read, grew that it had gained data.
    void OnPoll(const QDateTime &now, bool readable, bool grew);
    void OnStop() { Set(m_bStopped, true); }
    void OnStart() { Set(m_bStopped, false); }
    // Data was shown while the window was not the active one.
    void OnUnseenData() { Set(m_bUnseen, true); }
    // The window was activated.
    void MarkSeen() { Set(m_bUnseen, false); }
    // How often any window's state, unseen flag, last growth or waiting time
    // changed so far (all on the user-interface thread): whoever shows them
    // looks at each window again only when this moved, or an age it shows
    // is due to move on (WordsChange).
    static quint64 Changes() { return s_nChanges; }
    // What the window's source adds to the state ("ended, code 0"); empty for none.
    void SetNote(const QString &note)
    {
        if (note == m_strNote)
            return;
        m_strNote = note;
        ++s_nChanges;
    }
    const QString &Note() const { return m_strNote; }

    State GetState() const;
    bool IsUnseen() const { return m_bUnseen; }
    QDateTime LastPoll() const { return m_lastPoll; }
    QDateTime LastGrowth() const { return m_lastGrowth; }
    QDateTime WaitingSince() const { return m_waitingSince; }

    // The state in words as of now: "following · grew 3 s ago", "following",
    // "waiting for the file since 10:02", "stopped"; then " · " and the note, if any.
    QString Describe(const QDateTime &now, const CFreshnessWords &words) const;
    // The first time after now at which Describe reads differently without a
    // poll or a command in between (its age moved on); null when it never does.
    QDateTime WordsChange(const QDateTime &now) const;
    // "3 s", "4 min", "2 h", "5 d": how long ago from now; "0 s" for a time ahead.
    static QString Age(const QDateTime &then, const QDateTime &now, const CFreshnessWords &words);
    // The first time after now at which Age(then, ...) reads differently.
    static QDateTime AgeChanges(const QDateTime &then, const QDateTime &now);

private:
    static void Set(bool &flag, bool value)
    {
        if (flag != value) {
            flag = value;
            ++s_nChanges;
        }
    }
    static inline quint64 s_nChanges = 0;
    bool m_bStopped = false;
    bool m_bWaiting = false;
    bool m_bUnseen = false;
    QDateTime m_lastPoll;
    QDateTime m_lastGrowth;
    QDateTime m_waitingSince;
    QString m_strNote;
};

// What the tab bar and the status bar ask of a document window's view.
class CFreshnessSource
{
public:
    virtual ~CFreshnessSource() = default;
    virtual const CFreshness &Freshness() const = 0;
};
