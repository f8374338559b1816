#pragma once

#include <QString>

#include <memory>

class CFindPrompt;
class CHighlightRules;
class CPollScheduler;
class QObject;

// What a tail view asks of the main window while it follows its file: the
// filter settings, where to show the file size, and whom to tell about new data.
class CFollowerFrame
{
public:
    virtual ~CFollowerFrame() = default;
    // Nonzero while the line filter is switched on.
    virtual int IsFilterChecked() const = 0;
    virtual QString GetFilterText() const = 0;
    // Lines kept after each matching line.
    virtual int GetFilterCount() const = 0;
    // How the filter text selects lines: 0 contains, 1 regular expression,
    // 2 does not contain.
    virtual int GetFilterMode() const { return 0; }
    // The highlight rules every display colours its lines by (none by default).
    virtual std::shared_ptr<const CHighlightRules> GetHighlightRules() const { return {}; }
    virtual void SetFileInfoText(const QString &text) = 0;
    // The file information of view's file: its size, or why it cannot be
    // read. A frame that shows one window's file at a time keeps only the
    // active window's; by default every report is shown.
    virtual void ShowFileInfo(const QObject *view, const QString &text)
    {
        Q_UNUSED(view);
        SetFileInfoText(text);
    }
    // Who asks for a display's search text and shows its notices (none by
    // default: Ctrl+F asks nothing). It must outlive the views.
    virtual CFindPrompt *FindPrompt() { return nullptr; }
    // The scheduler that runs the polls of all the frame's views (none by
    // default: each view polls through one of its own). It is asked for as a
    // view is made.
    virtual CPollScheduler *PollScheduler() { return nullptr; }
    // New data arrived in some followed file; shown is 1 when lines reached
    // the display, 0 when the line filter let none through.
    virtual void SignalNewData(int shown) = 0;
};
