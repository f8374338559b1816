#pragma once

#include "tabbar/doctabctrl.h"
#include "tabbar/mdiclientwnd.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

// A bare document area: a container holding a QMdiArea, with the tab bar
// attached, and plain sub-windows titled by a path.
class CAreaFixture
{
public:
    CAreaFixture() : m_pArea(new QMdiArea(&m_container))
    {
        auto *layout = new QVBoxLayout(&m_container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_pArea);
        m_container.resize(640, 420);
    }

    bool Attach() { return m_tracker.AttachToFrame(m_pArea); }
    bool Show()
    {
        m_container.show();
        return QTest::qWaitForWindowExposed(&m_container);
    }

    // A maximised document window, as the program opens them.
    QMdiSubWindow *Open(const QString &path, QMdiSubWindow *window = nullptr)
    {
        if (!window)
            window = new QMdiSubWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWidget(new QWidget);
        window->setWindowTitle(path);
        m_pArea->addSubWindow(window);
        window->showMaximized();
        m_pArea->setActiveSubWindow(window);
        return window;
    }

    QWidget &Container() { return m_container; }
    QMdiArea *Area() const { return m_pArea; }
    CMdiClientWnd &Tracker() { return m_tracker; }
    CDocTabCtrl *Bar() const { return m_tracker.TabCtrl(); }
    QTabBar *Row() const { return Bar()->TabBar(); }

    QStringList Texts() const
    {
        QStringList texts;
        for (int i = 0; i < Row()->count(); ++i)
            texts.append(Row()->tabText(i));
        return texts;
    }
    // The text of the selected tab, or "" without one.
    QString Selected() const { return Row()->currentIndex() >= 0 ? Row()->tabText(Row()->currentIndex()) : QString(); }
    QPoint TabCenter(int index) const { return Row()->tabRect(index).center(); }

private:
    QWidget m_container;
    QMdiArea *m_pArea;
    CMdiClientWnd m_tracker;
};
