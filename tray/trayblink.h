#pragma once

#include <QtGlobal>

// When the tray icon blinks and which of its pictures it shows: picture 0 is
// the resting one, and each tick shows the next, round and round. A blink
// lasts a number of whole seconds of a clock that is handed in, so it ends 1
// to 2 s after it started when it lasts one second. No window: the tray icon
// only shows what this says.
class CTrayBlink
{
public:
    // Starts over at picture 0, now, for `seconds` (0: without end). False,
    // and nothing changes, without at least one picture.
    bool Start(int frameCount, qint64 nowSeconds, unsigned seconds);
    // A tick of the blink's timer: the picture to show next, or -1 when the
    // blink is over (or was not running) and the resting picture goes back.
    int Tick(qint64 nowSeconds);
    void Stop() { m_bRunning = false; }

    bool IsRunning() const { return m_bRunning; }
    int FrameIndex() const { return m_nFrameIndex; }

private:
    bool m_bRunning = false;
    int m_nFrameCount = 0;
    int m_nFrameIndex = 0;
    qint64 m_timeStart = 0;
    unsigned m_nPeriodSeconds = 0;
};
