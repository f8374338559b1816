#pragma once

#include "platform/docview.h"
#include "platform/freshness.h"
#include "platform/setupsettings.h"
#include "tailview/textwalk.h"

#include <QByteArray>

#include <memory>

class CHighlightRules;

// What the main window, the application and the search over all windows ask
// of the view of one document window, and what it tells them as it changes.
// The view that follows a file is the one kind there is; only the document
// template that makes views knows it.
class CFollowerView : public CView, public CFreshnessSource
{
    Q_OBJECT
public:
    explicit CFollowerView(QWidget *parent = nullptr);
    ~CFollowerView() override;

    // The view has its display and follows its file (false when the display
    // could not be made: the view shows nothing and reads nothing).
    virtual bool HasDisplay() const = 0;
    // Following, not stopped.
    virtual bool IsRunning() const = 0;
    // A "save as" of this window is being written.
    virtual bool IsSaving() const = 0;

    // The window's commands.
    virtual void OnStart() = 0;
    virtual void OnStop() = 0;
    // Bookmarks on the caret's line, and walking them.
    virtual void OnBookmarkSet() = 0;
    virtual void OnBookmarkPrev() = 0;
    virtual void OnBookmarkNext() = 0;
    virtual void OnBookmarkDelete() = 0;
    virtual void OnBookmarkDeleteAll() = 0;
    // Empties the display; following goes on behind the old read position.
    virtual void OnClear() = 0;
    // Writes what the display shows into a file the user chooses.
    virtual void OnFileSaveAs() = 0;
    // Reads the part of the file above what is shown: the next chunk, or all
    // of it; possible while there is such a part and no reading runs.
    virtual void OnViewEarlier() = 0;
    virtual void OnViewEarlierAll() = 0;
    virtual bool CanReadEarlier() const = 0;
    // Reloads the tail at once (the filter changed); false without a display.
    virtual bool OnReloadRequest() = 0;
    // Clears the display; "clear all" posts it to every view.
    virtual void ClearDisplay() = 0;

    // The settings the view uses now (with the program's own two as the
    // program's settings hold them), and taking new ones; stores nothing.
    virtual CSetupSettings CurrentSettings() const = 0;
    virtual void ApplySettings(const CSetupSettings &settings) = 0;
    // The poll period as the settings dialog last showed it, and setting it
    // after the dialog.
    virtual float ShownIntervalSeconds() const = 0;
    virtual void SetShownInterval(float seconds) = 0;
    // The rules the display colours lines by from now on (null: none).
    virtual void SetHighlightRules(std::shared_ptr<const CHighlightRules> rules) = 0;

    // The window was activated: its data has been seen.
    virtual void MarkSeen() = 0;
    // Shows at once what the display held back while covered.
    virtual void FlushPendingText() = 0;
    // Shows the file's size, or why it cannot be read, in the main window.
    virtual void UpdateFileInfo() = 0;

    // For a search over what the window holds: lines are counted by the
    // file's line feeds from the last time the whole text was replaced or
    // cleared (a new generation); the first line shown is TrimmedLineFeeds().
    virtual quint64 TextGeneration() const = 0;
    virtual qint64 TrimmedLineFeeds() const = 0;
    virtual CDisplayTextWalk BeginTextWalk() const = 0;
    // The text from walk.next on, about maxBytes of it up to a line start, as
    // the file has it; empty at the end or when the generation changed.
    virtual QByteArray WalkText(CDisplayTextWalk &walk, qsizetype maxBytes) const = 0;
    // Selects bytes [start, start + length) of line and scrolls to them;
    // false when the window no longer holds that line.
    virtual bool SelectFileLine(qint64 line, qsizetype start, qsizetype length) = 0;

signals:
    // What the window's commands can do changed: it started or stopped,
    // its display was made, a "save as" began or ended, reading the part
    // above became possible or impossible.
    void stateChanged();
    // UTF-8 text came in at the end (also while held back), as the file has
    // it; its first byte belongs to line firstLine.
    void textAdded(const QByteArray &utf8, qint64 firstLine);
    // The whole text is being replaced or cleared: a new generation.
    void textReset();
    // Lines were taken from the top (TrimmedLineFeeds grew).
    void topTrimmed();
};
