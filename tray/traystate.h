#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Flags of a notification-icon record: which of its fields an add or modify
// applies.
inline constexpr unsigned NIF_MESSAGE = 0x1;
inline constexpr unsigned NIF_ICON = 0x2;
inline constexpr unsigned NIF_TIP = 0x4;

// The id of the animation timer.
inline constexpr unsigned kTrayAnimationTimerId = 4567;

// Tooltip capacity in bytes, the terminating zero included.
inline constexpr int kTrayTipCapacity = 128;

// What is handed to the notification area for one icon. Icons are handles
// that the owner of the state machine hands out; 0 is no icon.
struct TrayIconData
{
    unsigned uFlags = 0;
    unsigned uID = 0;
    unsigned uCallbackMessage = 0;
    unsigned hIcon = 0;
    QByteArray szTip; // UTF-8, at most kTrayTipCapacity - 1 bytes
};

// What an add found.
enum class TrayAddResult { Failed, Added, AlreadyPresent };

// What the state machine asks of the platform: the notification area, one
// timer and a clock. Tests put a fake here.
class CTrayIconBackend
{
public:
    virtual ~CTrayIconBackend();
    virtual TrayAddResult AddIcon(const TrayIconData &data) = 0;
    virtual bool ModifyIcon(const TrayIconData &data) = 0;
    virtual bool DeleteIcon(const TrayIconData &data) = 0;
    // Starts (or restarts) the timer with this id; false when it cannot run.
    virtual bool StartTimer(unsigned id, int intervalMs) = 0;
    // Stops it; false when it was not running.
    virtual bool KillTimer(unsigned id) = 0;
    // Whole seconds of a clock that never goes back.
    virtual qint64 NowSeconds() const = 0;
};

// The tooltip as stored in the icon record: UTF-8, cut to at most
// capacity - 1 bytes and never inside a character.
QByteArray CutTrayTip(const QString &text, int capacity = kTrayTipCapacity);

// The tray icon's state: whether it is shown, whether it has to be added
// again, and its blinking animation. Every effect goes through the backend,
// so the whole life of the icon can be driven without a notification area.
class CTrayState
{
public:
    explicit CTrayState(CTrayIconBackend *backend);
    ~CTrayState();
    CTrayState(const CTrayState &) = delete;
    CTrayState &operator=(const CTrayState &) = delete;

    // Adds the icon with its tooltip and callback. False when the add failed
    // (no notification area now); the icon is then added as soon as a
    // notification area appears (OnTrayCreated).
    bool Create(unsigned callbackMessage, const QString &tip, unsigned icon, unsigned id);
    // Removes the icon for good; true when it is gone (or never was).
    bool DeleteIcon();

    bool SetAnimationIcons(const QList<unsigned> &icons);
    // Shows the next frame every intervalMs for `seconds` whole seconds of
    // the clock (0: without end), after ending a running animation. False
    // without frames or when the timer cannot run; nothing changes then.
    bool StartAnimation(int intervalMs, unsigned seconds);
    // Stops the timer and puts back the icon shown before the animation.
    // Returns whether a timer was stopped.
    bool EndAnimation();
    bool NextAnimationFrame();

    // A timer fired; ids other than the animation's are ignored.
    void OnTimer(unsigned id);
    // A notification area appeared (first start or restart of its host).
    void OnTrayCreated();
    // The work area of the screen changed.
    void OnWorkAreaChanged();

    const TrayIconData &IconData() const { return m_nidIcon; }
    bool IsTrayEnabled() const { return m_bTrayEnabled != 0; }
    bool IsIconHidden() const { return m_bIconHidden != 0; }
    bool IsIconRemoved() const { return m_bIconRemoved != 0; }
    bool IsAddPending() const { return m_bAddPending != 0; }
    bool IsAnimating() const { return m_nTimerId != 0; }
    int FrameIndex() const { return m_nFrameIndex; }
    unsigned SavedIcon() const { return m_hSavedIcon; }
    unsigned CreationFlags() const { return m_nCreationFlags; }

private:
    // Adds the icon again with the flags it was created with.
    void AddAgain();

    CTrayIconBackend *m_pBackend;
    TrayIconData m_nidIcon;
    int m_bTrayEnabled = 0;
    int m_bIconHidden = 1;
    int m_bIconRemoved = 1;
    int m_bAddPending = 0;
    // Created and not deleted since: a notification area that appears gets
    // the icon.
    bool m_bIconWanted = false;
    QList<unsigned> m_arrFrames;
    unsigned m_nTimerId = 0;
    int m_nFrameIndex = 0;
    qint64 m_timeStart = 0;
    unsigned m_nPeriodSeconds = 0;
    unsigned m_hSavedIcon = 0;
    unsigned m_nCreationFlags = 0;
};
