#pragma once

#include "platform/freshness.h"
#include "tailview/earlierreader.h"
#include "tailview/followerview.h"
#include "tailview/filtermode.h"
#include "tailview/pollscheduler.h"
#include "tailview/scintillawnd.h"
#include "platform/setupsettings.h"
#include "tailview/shownsaver.h"
#include "tailview/tailfollower.h"

#include <QPointer>
#include <QTimer>

#include <memory>

class CEarlierBar;
class CFollowedSource;
class CFollowerFrame;
class CSettings;

// The view of one document window: follows its file and shows it.
class CKavrixView : public CFollowerView
{
    Q_OBJECT
public:
    static constexpr unsigned kEditCtrlId = 12345;
    // A file that has gained more than one read since the last tick is read on
    // within the same tick for this long at most; the rest waits for the next.
    static constexpr int kCatchUpBudgetMs = 40;
    // A backlog of more than this many reads is not shown: the display jumps
    // to the file's last read and says how much it passed over.
    static constexpr int kSkipAfterReads = 20;
    // The views' polls that fall due together run one after another in
    // event-loop passes of about this long at most (at least one per pass),
    // in the order they fell due; the user's input is handled in between.
    static constexpr int kTickPassMs = CPollScheduler::kPassMs;

    // settings: the program's settings, whose "SETUP" section a new view
    // takes (defaults without them); frame: the main window the view reports
    // to and asks about the filter, whose poll scheduler it polls through
    // (nobody without one, and a scheduler of the view's own). Neither is
    // owned; both must outlive the view.
    CKavrixView(CSettings *settings, CFollowerFrame *frame);
    ~CKavrixView() override;

    // Creates the display, applies the "SETUP" settings, shows the file's
    // tail and starts polling.
    void OnInitialUpdate() override;
    // The frame's reload request: reloads the tail at once; false for a view
    // without a display.
    bool OnReloadRequest() override;
    // Clears the display; the clear-all command posts it to every view.
    void ClearDisplay() override;

    // The window's commands (see CFollowerView).
    void OnStart() override;
    void OnStop() override;
    void OnBookmarkSet() override;
    void OnBookmarkPrev() override;
    void OnBookmarkNext() override;
    void OnBookmarkDelete() override;
    void OnBookmarkDeleteAll() override;
    void OnClear() override;
    void OnFileSaveAs() override;
    void OnViewEarlier() override { ReadEarlier(false); }
    void OnViewEarlierAll() override { ReadEarlier(true); }
    bool CanReadEarlier() const override { return !IsInert() && EarlierBytes() > 0 && !IsReadingEarlier(); }

    // Following, waiting or stopped, last poll and growth, unseen data.
    const CFreshness &Freshness() const override { return m_freshness; }
    // The window was activated: its data has been seen.
    void MarkSeen() override { m_freshness.MarkSeen(); }

    // The view's settings as it uses them now (wrap mode as last applied), with
    // the program's own three as the program's settings hold them.
    CSetupSettings CurrentSettings() const override;
    // Takes settings into the view, the one place that does: at the set-up,
    // the read buffer, the display's settings and the first load; later, a
    // new read buffer only when the size changes (the shown text and the read
    // position stay), the display's font, size, search-wrap message, wrap
    // mode and line cap, a reload when the encoding changes, and the poll
    // period, which a running view starts anew with (a stopped one stays
    // stopped). Stores nothing.
    void ApplySettings(const CSetupSettings &settings) override;
    CSettings *Settings() const { return m_pSettings; }
    // The poll period as the settings dialog last showed it (0.7 s is
    // stored, and polled, as 699 ms), and setting it after the dialog.
    float ShownIntervalSeconds() const override { return m_fInterval; }
    void SetShownInterval(float seconds) override { m_fInterval = seconds; }
    // The view has its display and follows its file (false when the display
    // could not be made).
    bool HasDisplay() const override { return !IsInert(); }
    bool IsSaving() const override { return m_saver.IsSaving(); }
    void SetHighlightRules(std::shared_ptr<const CHighlightRules> rules) override;
    void FlushPendingText() override { m_wndEdit.FlushPendingText(); }

    // The text for a search over all windows: the display's.
    quint64 TextGeneration() const override { return m_wndEdit.TextGeneration(); }
    qint64 TrimmedLineFeeds() const override { return m_wndEdit.TrimmedLineFeeds(); }
    CDisplayTextWalk BeginTextWalk() const override { return m_wndEdit.BeginTextWalk(); }
    QByteArray WalkText(CDisplayTextWalk &walk, qsizetype maxBytes) const override
    {
        return m_wndEdit.WalkText(walk, maxBytes);
    }
    bool SelectFileLine(qint64 line, qsizetype start, qsizetype length) override
    {
        return m_wndEdit.SelectFileLine(line, start, length);
    }

    // The file follower.
    // Replaces the display with the file's tail. fromPoll: the poll found the
    // file replaced or back, so what is shown is new data (the initial load, a
    // reload asked for by the filter or settings is not).
    void ReloadTail(bool fromPoll = false);
    // Appends what the file gained since the last read: read after read
    // within kCatchUpBudgetMs, or only its last read behind a marker line
    // when it gained more than kSkipAfterReads reads.
    void ReadNewData();
    // A tick of the poll timer: reloads or reads. The timer does not call it
    // itself but queues the view behind those due before it (kTickPassMs).
    void OnTick();
    // Shows the file length in the main frame's status bar, or why the file
    // cannot be shown.
    void UpdateFileInfo() override;
    // Why the display is empty while the file cannot be read (None otherwise).
    FileProblem GetFileProblem() const { return m_follower.Problem(); }
    // The text that names the problem ("파일 없음", ...); empty for None.
    static QString ProblemText(FileProblem problem);

    CScintillaWnd &GetEditCtrl() { return m_wndEdit; }
    // "Save as": writes what the display shows (see CShownTextSaver).
    CShownTextSaver &Saver() { return m_saver; }
    bool IsRunning() const override { return m_bRunning; }
    int GetBufferSize() const { return m_nBufferSize; }
    qint64 GetReadPos() const { return m_follower.ReadPos(); }
    qint64 GetFileLength() const { return m_nFileLength; }
    // How the file's lines are read: with "auto", line by line unless the
    // file starts with a UTF-8 byte-order mark.
    LineEncoding GetLineEncoding() const { return m_lineEncoding; }
    // Bytes of the file not yet shown (0 once the display has caught up).
    qint64 GetBacklog() const { return m_nBacklog; }
    // How long a tick may read on (0: one read per tick).
    void SetCatchUpBudget(int ms) { m_nCatchUpBudgetMs = ms; }
    bool IsReloadPending() const { return m_follower.IsReloadPending(); }
    // The view's poll timer: the poll period. Its phase is spread: a view
    // that starts polling first polls after a part of the period that differs
    // from the views started just before it, and then at the period from there.
    // A file that has not changed (or is missing or unreadable for the same
    // reason) for kQuietPollsForCoarse polls is at rest. On a local file
    // system the kernel then watches it (CFileWatches) and, once one more poll
    // found it as it was when the watch began, it is polled only every
    // kSafetyPollFactor periods, on a coarse timer; the first event polls it
    // at once. Elsewhere (network and FUSE mounts, where the kernel sees
    // nothing, or a folder that cannot be watched) it is polled at the period
    // on a coarse timer, which Qt moves onto the same round instants as other
    // such views' (one wake for many idle views). A file that changes is
    // polled on a precise timer again, at a phase of its own, so that the
    // reads and repaints of files written to at once stay spread.
    const QTimer &PollTimer() const { return m_pollTimer; }
    static constexpr int kQuietPollsForCoarse = 8;
    static constexpr int kSafetyPollFactor = 10;
    // At rest on a watch: polled only on the kernel's word or the safety poll.
    bool IsRestingOnWatch() const { return m_rest == Rest::Resting; }
    // Milliseconds until that first poll after a start; -1 once it is past.
    int FirstPollInMs() const { return m_phaseTimer.isActive() ? m_phaseTimer.remainingTime() : -1; }

    // Earlier parts of the file. Reads the chunk of the file above what the
    // display holds (the "EARLIERCHUNK" setting), or with all everything
    // above, on a thread of its own, and puts it in at the display's top;
    // following goes on meanwhile. Nothing happens while a reading runs or
    // nothing is above.
    void ReadEarlier(bool all);
    // Reads until the display holds the file from offset top on.
    void ReadEarlierTo(qint64 top);
    // Stops a reading; what came in stays.
    void StopEarlier();
    bool IsReadingEarlier() const { return m_bReadingEarlier; }
    // Bytes of the file above what the display holds; 0 once it holds the
    // file from its first byte, and when nothing above can be read (the
    // display was cleared, lines are capped, the file was replaced).
    qint64 EarlierBytes() const { return m_nTop > 0 ? m_nTop : 0; }
    // The bar above the display that says so (null before the set-up).
    CEarlierBar *EarlierBar() const { return m_pEarlierBar; }
    // How the last reading ended.
    CEarlierReader::End LastEarlierEnd() const { return m_earlierEnd; }

protected:
    // Makes m_wndEdit over the whole view; false leaves the view inert: no
    // buffer, no timer, no reads.
    virtual bool CreateEditCtrl();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // Hands the follower the document path's bytes when the path changed, or
    // the spool's for a document with a source.
    void FollowDocumentPath();
    CFollowedSource *Source() const;
    bool IsInert() const { return !m_pReadBuf; }
    // The view's window is the document area's current one.
    bool IsCurrentWindow() const;
    // Records a poll; data shown while another window is current is unseen.
    void NotePoll(bool readable, qint64 shownBytes, bool grew);
    CFollowerFrame *GetFollowerFrame() const { return m_pFrame; }
    QString GetPathName() const;
    // Shows one chunk read by the follower (behind a marker line when the
    // read jumped), adding the bytes shown to shown; false when there was
    // nothing to show and the tick is over.
    bool TakeChunk(PollResult result, qint64 &shown);
    // The chunk the follower read into m_pReadBuf, without a UTF-8 byte-order
    // mark at the start of the file; its length in length.
    char *ChunkText(qint64 &length) const;
    // Runs the line filter over the chunk when the frame has it switched on;
    // returns the chunk's new length.
    qint64 FilterChunk(char *chunk, qint64 length);
    // Decides how the chunk of a full reload is read ("auto": line by line,
    // or UTF-8 after a byte-order mark).
    void ChooseEncoding(const char *chunk, qint64 length);
    int IntervalMs() const;
    // Empties the display and says why, in the status bar and the window's caption.
    void ShowUnavailable();
    // Puts the caption and tool tip of the document window in line with the problem.
    void UpdateCaption();
    void StartPollTimer();
    void ChoosePollTimer(bool changed);
    // Has the kernel watch the followed file; false where it cannot.
    bool WatchFile();
    void StopWatching();
    // The watch fired: a poll at once, then at the period again.
    void OnWatchFired();
    // The poll is due: queued behind the polls of other views due before it.
    void QueueTick();
    // Earlier parts (viewearlier.cpp).
    // A new tail was shown: what is above it, from the raw chunk read at
    // chunkOffset (before the filter cut it).
    void NoteTail(const char *chunk, qint64 length, qint64 chunkOffset);
    // Nothing above the display can be read any more (replaced: because the
    // file was, which a reading that runs says).
    void ForgetEarlier(bool replaced = false);
    // Reads chunks until wantBytes above the display are read (1: one chunk).
    void StartEarlier(qint64 wantBytes);
    void TakeEarlierPieces();
    void OnEarlierFinished(CEarlierReader::End end, quint64 serial);
    void ShowEarlierState();
    void LayoutDisplay();

    CSettings *m_pSettings;
    CFollowerFrame *m_pFrame;
    CScintillaWnd m_wndEdit;
    CShownTextSaver m_saver{&m_wndEdit}; // destroyed before the display
    QString m_strFontName;
    int m_nFontSize = 0;
    bool m_bMsgWhenFindEnd = false;
    int m_nWrapMode = 1;
    CSetupSettings::Encoding m_encoding = CSetupSettings::Encoding::Cp949;
    LineEncoding m_lineEncoding = LineEncoding::Cp949; // the encoding taken for the file
    int m_nMaxLines = 0;
    bool m_bKeepRotated = true;

    int m_nBufferSize = 0;
    std::unique_ptr<char[]> m_pReadBuf; // m_nBufferSize + 1 bytes
    qint64 m_nFileLength = 0;
    qint64 m_nBacklog = 0;
    int m_nCatchUpBudgetMs = kCatchUpBudgetMs;
    bool m_bRunning = false;
    float m_fInterval = 0.0f; // seconds, as the settings dialog shows it
    int m_nIntervalMs = 0;    // the poll period in use
    CTailFollower m_follower; // read position, reload pending
    QString m_strFollowedPath; // the document path the follower has the bytes of
    std::unique_ptr<CLineFilter> m_pLineFilter; // as last asked of the frame
    FileProblem m_captionProblem = FileProblem::None; // what the caption says
    QTimer m_pollTimer;
    QTimer m_phaseTimer; // the first poll after a start, see PollTimer
    std::unique_ptr<CPollScheduler> m_pOwnScheduler; // without the frame's
    QPointer<CPollScheduler> m_pScheduler;
    int m_nQuietPolls = 0; // polls in a row that found the file unchanged
    enum class Rest {
        None,       // polled at the period (or on a coarse timer where nothing is watched)
        Confirming, // watched; the next poll shows nothing came before the watch began
        Resting,    // watched; polled every kSafetyPollFactor periods
    };
    Rest m_rest = Rest::None;
    CFreshness m_freshness;
    int m_nEarlierChunkMb = 16;
    int m_nEarlierBoundMb = 512;
    qint64 m_nTop = 0;              // the display's first whole line is at this file offset; < 0 unknown
    qint64 m_nLoadedTop = -1;       // m_nTop as the last load of the tail left it
    bool m_bTopPartialShown = false; // the line cut at the tail's start is shown, to be replaced
    QByteArray m_topAnchor;         // the file's bytes from m_nTop on, as read
    qint64 m_nTopHead = -1;         // the filter ran from here (the tail's start) over m_nTop's lines
    CSharedFile::Identity m_topIdentity;
    std::unique_ptr<CEarlierReader> m_pEarlierReader;
    CEarlierBar *m_pEarlierBar = nullptr;
    bool m_bReadingEarlier = false; // from the start of a reading until its end is taken in
    bool m_bCouldReadEarlier = false; // CanReadEarlier() as last told through stateChanged
    CEarlierReader::End m_earlierEnd = CEarlierReader::End::Done;
};
