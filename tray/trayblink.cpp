#include "tray/trayblink.h"

bool CTrayBlink::Start(int frameCount, qint64 nowSeconds, unsigned seconds)
{
    if (frameCount < 1)
        return false;
    m_bRunning = true;
    m_nFrameCount = frameCount;
    m_nFrameIndex = 0;
    m_timeStart = nowSeconds;
    m_nPeriodSeconds = seconds;
    return true;
}

int CTrayBlink::Tick(qint64 nowSeconds)
{
    if (!m_bRunning)
        return -1;
    // Whole seconds on both sides: a blink of one second ends at the first
    // tick after the count has moved on by two, 1 to 2 s after the start.
    if (m_nPeriodSeconds != 0 && nowSeconds - m_timeStart > qint64(m_nPeriodSeconds)) {
        m_bRunning = false;
        return -1;
    }
    m_nFrameIndex = (m_nFrameIndex + 1) % m_nFrameCount;
    return m_nFrameIndex;
}
