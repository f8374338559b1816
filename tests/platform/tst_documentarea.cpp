#include "platform/docview.h"
#include "platform/documentarea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QTest>

// The document windows each signal of an area has named, in order.
struct CAreaRecord
{
    explicit CAreaRecord(CDocumentArea *area)
    {
        QObject::connect(area, &CDocumentArea::documentWindowAdded, area, [this](CMDIChildWnd *c) { added.append(c); });
        QObject::connect(area, &CDocumentArea::documentWindowActivated, area,
                         [this](CMDIChildWnd *c) { activated.append(c); });
        QObject::connect(area, &CDocumentArea::documentWindowRemoved, area, [this](CMDIChildWnd *c) { removed.append(c); });
    }
    QList<CMDIChildWnd *> added, activated, removed;
};

// The main window's document area: the MDI area inside it, the signals for
// document windows that come, become active and go, and a layout that
// something else takes over.
class TestDocumentArea : public QObject
{
    Q_OBJECT
private slots:
    void windowsComeActivateAndGo();
    void layoutTakenOver();
    void frameHoldsArea();
    void manyWindowsOpenWithOneActivation_data();
    void manyWindowsOpenWithOneActivation();
};

void TestDocumentArea::windowsComeActivateAndGo()
{
    CDocumentArea area;
    area.resize(400, 300);
    area.show();
    CAreaRecord record(&area);

    auto *first = new CMDIChildWnd;
    area.AddDocumentWindow(first);
    QCOMPARE(record.added, QList<CMDIChildWnd *>{first});
    QVERIFY(area.MdiArea()->subWindowList().contains(first));
    first->show();
    auto *second = new CMDIChildWnd;
    area.AddDocumentWindow(second);
    second->show();
    area.MdiArea()->setActiveSubWindow(second);
    QCOMPARE(record.activated.last(), second);
    area.MdiArea()->setActiveSubWindow(first);
    QCOMPARE(record.activated.last(), first);

    // Still listed while it goes; the last one going leaves nothing active.
    int listedWhenRemoved = 0;
    connect(&area, &CDocumentArea::documentWindowRemoved, this,
            [&](CMDIChildWnd *) { listedWhenRemoved = int(area.MdiArea()->subWindowList().size()); });
    delete second;
    QCOMPARE(record.removed, QList<CMDIChildWnd *>{second});
    QCOMPARE(listedWhenRemoved, 2);
    first->close(); // deletes itself
    QTRY_COMPARE(record.removed.size(), 2);
    QCOMPARE(record.removed.last(), first);
    QVERIFY(area.MdiArea()->subWindowList().isEmpty());
    QCOMPARE(record.activated.last(), nullptr);
    QCOMPARE(record.added, (QList<CMDIChildWnd *>{first, second}));
}

void TestDocumentArea::layoutTakenOver()
{
    CDocumentArea area;
    area.resize(400, 300);
    area.show();
    QTRY_COMPARE(area.MdiArea()->geometry(), QRect(0, 0, 400, 300));

    // A strip to the left of the MDI area, as a bar beside the documents would be.
    auto *strip = new QLabel(QStringLiteral("strip"), &area);
    strip->setFixedWidth(50);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(area.MdiArea());
    area.SetLayout(layout);
    QCOMPARE(area.layout(), layout);
    QTRY_COMPARE(area.MdiArea()->geometry(), QRect(50, 0, 350, 300));
    QCOMPARE(area.MdiArea()->parentWidget(), &area);

    area.SetLayout(nullptr); // refused
    QCOMPARE(area.layout(), layout);
}

void TestDocumentArea::frameHoldsArea()
{
    CMDIFrameWnd frame;
    QCOMPARE(frame.centralWidget(), frame.DocumentArea());
    QCOMPARE(frame.MdiArea(), frame.DocumentArea()->MdiArea());
    QCOMPARE(frame.MdiArea()->objectName(), QStringLiteral("mdiClient"));
    // Closing every document window goes through the area too.
    CAreaRecord record(frame.DocumentArea());
    frame.DocumentArea()->AddDocumentWindow(new CMDIChildWnd);
    frame.DocumentArea()->AddDocumentWindow(new CMDIChildWnd);
    frame.CloseAllDocuments();
    QCOMPARE(record.removed.size(), 2);
    QVERIFY(frame.ChildFrames().isEmpty());
}

QTEST_MAIN(TestDocumentArea)
#include "tst_documentarea.moc"

void TestDocumentArea::manyWindowsOpenWithOneActivation_data()
{
    QTest::addColumn<int>("count");
    QTest::addRow("one window") << 1;
    QTest::addRow("three windows") << 3;
    QTest::addRow("forty windows") << 40;
}

// Every activation of a document window visits all the others, and a window
// that comes into view activates itself: windows opened together, and shown
// with the main window, must be activated once, not once or twice each. They
// end as activating them one after another would leave them: the last one
// active, maximised, on top, its buttons in the menu bar, the others restored.
void TestDocumentArea::manyWindowsOpenWithOneActivation()
{
    QFETCH(int, count);
    CMDIFrameWnd frame;
    frame.menuBar()->addMenu(QStringLiteral("File"));
    frame.resize(640, 480);
    CDocumentArea *area = frame.DocumentArea();
    int activations = 0;
    QList<CMDIChildWnd *> windows;
    {
        const CDocumentArea::ActivationHold hold(area);
        for (int i = 0; i < count; ++i) {
            auto *child = new CMDIChildWnd;
            child->setWidget(new QLabel(QStringLiteral("window %1").arg(i)));
            child->setWindowTitle(QStringLiteral("w%1").arg(i));
            connect(child, &QMdiSubWindow::aboutToActivate, this, [&activations] { ++activations; });
            area->AddDocumentWindow(child);
            child->ActivateFrame();
            windows.append(child);
        }
    }
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    CMDIChildWnd *last = windows.constLast();
    const auto checkWindows = [&] {
        QCOMPARE(area->MdiArea()->activeSubWindow(), last);
        QVERIFY(last->isMaximized());
        QCOMPARE(frame.menuBar()->cornerWidget(Qt::TopRightCorner), last->maximizedButtonsWidget());
        QCOMPARE(area->MdiArea()->viewport()->childAt(area->MdiArea()->viewport()->rect().center())->window(), &frame);
        QVERIFY(last->isAncestorOf(area->MdiArea()->viewport()->childAt(area->MdiArea()->viewport()->rect().center())));
        const QRect room = area->MdiArea()->viewport()->rect();
        for (CMDIChildWnd *w : std::as_const(windows)) {
            QVERIFY2(w->isEnabled() && w->isVisible(), qPrintable(w->windowTitle()));
            if (w == last)
                continue;
            QVERIFY2(!w->isMaximized(), qPrintable(w->windowTitle()));
            QVERIFY2(w->height() >= room.height() / 2 && room.contains(w->geometry()), qPrintable(w->windowTitle()));
        }
    };
    checkWindows();
    QCOMPARE(activations, 1);

    // Shown again (back from the tray), they come back as they were, with at
    // most the active one activated again.
    frame.hide();
    activations = 0;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    checkWindows();
    QVERIFY(activations <= 1);
}
