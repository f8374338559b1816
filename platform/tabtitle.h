#pragma once

#include <QString>

// A document window, or the widget it shows, that names its own tab: the
// tab bar shows this title rather than its document's.
class CTabTitleSource
{
public:
    virtual ~CTabTitleSource() = default;
    // The raw title (see RawTabTitle); empty when the window has none to give.
    virtual QString TabTitle() const = 0;

protected:
    CTabTitleSource() = default;
    CTabTitleSource(const CTabTitleSource &) = default;
    CTabTitleSource &operator=(const CTabTitleSource &) = default;
};
