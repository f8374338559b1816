#pragma once

#include "platform/docview.h"
#include "platform/timers.h"
#include "tailview/scintillawnd.h"
#include "tailview/tailfollower.h"

#include <memory>

class CFollowerFrame;

// The view of one document window: follows its file and shows it.
class CKavrixView : public CView
{
    Q_OBJECT
public:
    // What the settings dialog allows; profile values outside are brought to
    // the nearest bound when read.
    static constexpr int kMinBufferSize = 1000;
    static constexpr int kMaxBufferSize = 1000000;
    static constexpr int kMinIntervalMs = 500;
    static constexpr int kMaxIntervalMs = 10000;
    static constexpr unsigned kEditCtrlId = 12345;

    CKavrixView();
    ~CKavrixView() override;

    // Creates the display, applies the "SETUP" profile values, shows the
    // file's tail and starts polling.
    void OnInitialUpdate() override;
    // WM_RELOAD_TAIL reloads at once (1; 0 for a view without a display);
    // WM_CLEAR_DISPLAY clears the display (1).
    intptr_t OnUserMessage(unsigned msg, intptr_t wParam, intptr_t lParam) override;

    // The file follower.
    // Replaces the display with the file's tail.
    void ReloadTail();
    // Appends what the file gained since the last read, one buffer at most.
    void ReadNewData();
    // A timer message; the poll timer reloads or reads.
    void OnTick(unsigned id);
    // Shows the file length in the main frame's status bar.
    void UpdateFileInfo();

    CScintillaWnd &GetEditCtrl() { return m_wndEdit; }
    bool IsRunning() const { return m_bRunning; }
    int GetBufferSize() const { return m_nBufferSize; }
    qint64 GetReadPos() const { return m_follower.ReadPos(); }
    qint64 GetFileLength() const { return m_nFileLength; }
    bool IsReloadPending() const { return m_follower.IsReloadPending(); }
    const CTimerMap &GetTimers() const { return m_timers; }

protected:
    // Makes m_wndEdit over the whole view; false leaves the view inert: no
    // buffer, no timer, no reads.
    virtual bool CreateEditCtrl();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool IsInert() const { return !m_pReadBuf; }
    CFollowerFrame *GetFollowerFrame() const;
    QString GetPathName() const;
    // Runs the line filter over the chunk in m_pReadBuf when the frame has it
    // switched on; returns the chunk's new length.
    qint64 FilterChunk(qint64 length);
    int IntervalMs() const;
    void OnStart();
    void OnStop();

    CScintillaWnd m_wndEdit;
    QString m_strFontName;
    int m_nFontSize = 0;
    bool m_bMsgWhenFindEnd = false;

    int m_nBufferSize = 0;
    std::unique_ptr<char[]> m_pReadBuf; // m_nBufferSize + 1 bytes
    qint64 m_nFileLength = 0;
    bool m_bRunning = false;
    float m_fInterval = 0.0f; // seconds
    CTailFollower m_follower; // read position, reload pending
    CTimerMap m_timers{this};
};
