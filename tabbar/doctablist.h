#pragma once

// The tabs of the document tab bar as data: which window each tab stands
// for, and the refresh pass that brings them in line with the document
// windows. No widgets here: the pass reads a snapshot of the windows and
// acts on the tab control through CTabControl, so tests drive it directly.

#include <QList>
#include <QString>
#include <QStringList>

// Identifies a document window. Only compared, never dereferenced here.
using DocWindow = const void *;

// One document window as a refresh pass sees it.
struct DocWindowState
{
    DocWindow window = nullptr;
    QString className;  // the window's class
    QString rawTitle;   // see RawTabTitle
    bool visible = false;
    bool documentWindow = false; // a child window of the document area (not a helper window)
    bool hasIcon = false;
    QString reason; // why the window shows nothing (its tool tip); empty while it shows its file
};

// What a refresh pass does to the tab control. Indexes are tab indexes;
// images are indexes into the control's own image list.
class CTabControl
{
public:
    virtual ~CTabControl() = default;
    virtual int GetCurSel() const = 0;
    virtual void SetCurSel(int index) = 0;
    virtual void InsertItem(int index, const QString &text, const QString &toolTip, int image) = 0;
    virtual void SetItemText(int index, const QString &text, const QString &toolTip) = 0;
    virtual void DeleteItem(int index) = 0;
    // Appends the window's icon to the image list; its index, or -1.
    virtual int AddImage(DocWindow window) = 0;
};

struct TabItem
{
    QString strTitle;     // the text last given to the tab
    QString strToolTip;   // the tool tip last given to the tab (see TabToolTip)
    QString strClassName; // the window's class when its tab was made
    DocWindow pWnd = nullptr;
    // What the title and tool tip were made from: a pass that finds the same
    // raw title and reason makes neither again.
    QString strRawTitle;
    QString strReason;
};

// The first non-empty of: the window's own answer to the tab-title query,
// the title of its document, its window text.
QString RawTabTitle(const QString &answered, const QString &documentTitle, const QString &windowText);

// The text a tab shows: the last component of a path written with '/'
// separators, extension included, as people see it (PathForDisplay). A
// backslash is an ordinary character of a file name here and does not split.
QString DisplayTabTitle(const QString &rawTitle);

// The tool tip of a tab: the whole raw title as people see it and, when the
// window shows nothing, the reason after it as the window's caption has it.
QString TabToolTip(const QString &rawTitle, const QString &reason);

class CDocTabList
{
public:
    // One refresh pass over the document windows, given in the order in
    // which they appeared, with active the active one (null when none). New
    // tabs go to the end in that order. layoutPending
    // says the document area changed size. Returns true when the frame is to
    // lay out the document area again: after a tab was added, renamed or
    // removed, after the selection changed, or when layoutPending is set.
    // Otherwise the control is not touched at all.
    bool RefreshTabs(const QList<DocWindowState> &windows, DocWindow active, bool layoutPending,
                     CTabControl &control);

    // Index of the tab bound to window of class className, or -1. The first
    // match from tab 0 upwards wins.
    int FindTab(DocWindow window, const QString &className) const;
    // Index of the first tab bound to window, whatever its class, or -1.
    int FindTab(DocWindow window) const;
    // Deletes the tab of window (a window on its way out may no longer tell
    // its class). False when it has none.
    bool RemoveTab(DocWindow window, CTabControl &control);

    const QList<TabItem> &Items() const { return m_arrItems; }
    // The window of tab index, or null.
    DocWindow WindowAt(int index) const;
    // Class names whose icon is image i of the control's image list.
    const QStringList &IconClasses() const { return m_arrIcons; }
    void Clear();

private:
    void AddTab(const DocWindowState &state, CTabControl &control);
    int ImageFor(const DocWindowState &state, CTabControl &control);

    QList<TabItem> m_arrItems;
    // Windows of one class share one image: entry i names the class whose
    // icon is image i.
    QStringList m_arrIcons;
};
