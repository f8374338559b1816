#include "tray/traystate.h"

CTrayIconBackend::~CTrayIconBackend() = default;

QByteArray CutTrayTip(const QString &text, int capacity)
{
    QByteArray bytes = text.toUtf8();
    // The record holds a C string: nothing after a zero is ever shown.
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        bytes.truncate(zero);
    const qsizetype room = capacity > 0 ? capacity - 1 : 0;
    if (bytes.size() <= room)
        return bytes;
    // Step back over continuation bytes so the character that would be
    // split goes entirely.
    qsizetype end = room;
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

CTrayState::CTrayState(CTrayIconBackend *backend) : m_pBackend(backend) { }

CTrayState::~CTrayState() = default;

bool CTrayState::Create(unsigned callbackMessage, const QString &tip, unsigned icon, unsigned id)
{
    // Every platform we run on offers a notification-area protocol; whether a
    // notification area is there right now is the add's answer.
    m_bTrayEnabled = 1;
    m_nidIcon = TrayIconData();
    m_nidIcon.uID = id;
    m_nidIcon.hIcon = icon;
    m_nidIcon.uCallbackMessage = callbackMessage;
    m_nidIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nidIcon.szTip = CutTrayTip(tip);
    m_bIconHidden = 0;
    m_nCreationFlags = m_nidIcon.uFlags;
    m_bIconWanted = true;

    const bool added = m_pBackend->AddIcon(m_nidIcon) != TrayAddResult::Failed;
    m_bIconHidden = m_bIconRemoved = m_bAddPending = added ? 0 : 1;
    return added;
}

bool CTrayState::DeleteIcon()
{
    m_bAddPending = 0;
    m_bIconWanted = false;
    if (!m_bTrayEnabled || m_bIconRemoved)
        return true;
    m_nidIcon.uFlags = 0;
    if (m_pBackend->DeleteIcon(m_nidIcon))
        m_bIconHidden = m_bIconRemoved = 1;
    return m_bIconRemoved != 0;
}

bool CTrayState::SetAnimationIcons(const QList<unsigned> &icons)
{
    m_arrFrames = icons;
    return true;
}

bool CTrayState::StartAnimation(int intervalMs, unsigned seconds)
{
    if (m_arrFrames.isEmpty())
        return false;
    EndAnimation();
    m_nFrameIndex = 0;
    m_timeStart = m_pBackend->NowSeconds();
    m_nPeriodSeconds = seconds;
    m_hSavedIcon = m_bTrayEnabled ? m_nidIcon.hIcon : 0;
    m_nTimerId = m_pBackend->StartTimer(kTrayAnimationTimerId, intervalMs) ? kTrayAnimationTimerId : 0;
    return m_nTimerId != 0;
}

bool CTrayState::EndAnimation()
{
    bool killed = false;
    if (m_nTimerId) {
        killed = m_pBackend->KillTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    if (m_hSavedIcon && m_bTrayEnabled) {
        m_nidIcon.hIcon = m_hSavedIcon;
        m_nidIcon.uFlags = NIF_ICON;
        if (!m_bIconHidden)
            m_pBackend->ModifyIcon(m_nidIcon);
    }
    m_hSavedIcon = 0;
    return killed;
}

bool CTrayState::NextAnimationFrame()
{
    if (m_arrFrames.isEmpty())
        return false;
    if (++m_nFrameIndex >= m_arrFrames.size())
        m_nFrameIndex = 0;
    if (!m_bTrayEnabled)
        return false;
    m_nidIcon.hIcon = m_arrFrames.at(m_nFrameIndex);
    m_nidIcon.uFlags = NIF_ICON;
    if (m_bIconHidden)
        return true;
    return m_pBackend->ModifyIcon(m_nidIcon);
}

void CTrayState::OnTimer(unsigned id)
{
    if (id == 0 || id != m_nTimerId)
        return;
    // Whole seconds on both sides: an animation of one second ends at the
    // first tick after the count has moved on by two, 1 to 2 s after start.
    const qint64 elapsed = m_pBackend->NowSeconds() - m_timeStart;
    if (m_nPeriodSeconds != 0 && elapsed > qint64(m_nPeriodSeconds)) {
        EndAnimation();
        return;
    }
    NextAnimationFrame();
}

void CTrayState::AddAgain()
{
    m_nidIcon.uFlags = m_nCreationFlags;
    // An icon that is still there counts as added: it is shown, and later
    // frames must keep reaching it.
    const bool added = m_pBackend->AddIcon(m_nidIcon) != TrayAddResult::Failed;
    m_bIconHidden = m_bAddPending = added ? 0 : 1;
    if (added)
        m_bIconRemoved = 0;
}

void CTrayState::OnTrayCreated()
{
    m_bAddPending = 1;
    // An icon whose add failed (no notification area yet, or a failed add
    // since) is added now; one that was deleted stays away.
    if (!m_bIconWanted)
        return;
    AddAgain();
}

void CTrayState::OnWorkAreaChanged()
{
    m_bAddPending = m_bIconHidden ? 0 : 1;
    if (m_bAddPending)
        AddAgain();
}
