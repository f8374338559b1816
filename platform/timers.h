#pragma once

#include <QBasicTimer>
#include <QObject>

#include <map>

// Window timers addressed by the program's own ids (2024, 333, ...), on top of
// Qt's timers whose ids Qt chooses. The owner forwards its timerEvent() here.
class CTimerMap
{
public:
    explicit CTimerMap(QObject *owner) : m_pOwner(owner) {}

    // Starts or restarts timer id with the period; a period below 1 ms is raised to 1.
    void SetTimer(unsigned id, int periodMs);
    void KillTimer(unsigned id);
    bool IsRunning(unsigned id) const;
    int Period(unsigned id) const;
    // Our id for a Qt timer id, or 0 when the event is not one of ours.
    unsigned IdOf(int qtTimerId) const;

private:
    struct Entry
    {
        QBasicTimer timer;
        int period = 0;
    };
    QObject *m_pOwner;
    std::map<unsigned, Entry> m_timers;
};
