// Find in all windows in the running program, offscreen: F3 and Shift+F3
// typed into the panel step through the results over the windows, and the
// panel's height comes back at the next start.
// Before the fixture, whose headers bring in Xlib's names.
#include "findall/findallcontroller.h"
#include "findall/findallpanel.h"

#include "framefixture.h"

#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeView>

namespace {

// Where the selection of view starts: its line, and the selected text.
struct Selection
{
    CKavrixView *view;
    long line;
    QByteArray text;
    bool operator==(const Selection &) const = default;
};

char *toString(const Selection &s)
{
    return qstrdup(QByteArray("line " + QByteArray::number(qlonglong(s.line)) + " '" + s.text + "' in "
                              + (s.view ? s.view->GetDocument()->GetTitle().toUtf8() : QByteArray("none")))
                       .constData());
}

Selection ActiveSelection(CMainFrame *frame)
{
    CMDIChildWnd *child = frame->MDIGetActive();
    auto *view = child ? qobject_cast<CKavrixView *>(child->GetActiveView()) : nullptr;
    if (!view)
        return {nullptr, -1, {}};
    CScintillaWnd &edit = view->GetEditCtrl();
    const long start = long(edit.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    return {view, long(edit.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start)),
            edit.GetSelectedFileText()};
}

} // namespace

class TestFindAllFrame : public QObject
{
    Q_OBJECT
private slots:
    void keysStepOverWindows();
    void heightComesBack_data();
    void heightComesBack();
};

void TestFindAllFrame::keysStepOverWindows()
{
    CFrameFixture fixture;
    const QString a = fixture.MakeFile(QStringLiteral("a.log"), "needle one\nx\nneedle three\n");
    const QString b = fixture.MakeFile(QStringLiteral("b.log"), "y\nneedle in b\n");
    fixture.Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 10000);
    CMainFrame *frame = fixture.Start({a, b}).MainFrame();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    CKavrixView *first = ViewOf(frame, a);
    CKavrixView *second = ViewOf(frame, b);
    QVERIFY(first && second);
    for (CKavrixView *view : {first, second})
        QTRY_VERIFY(view->GetEditCtrl().SendScintilla(QsciScintillaBase::SCI_GETLENGTH) > 0);

    // Ctrl+Shift+F opens the panel with the focus in its text; Enter finds.
    CFindAllController *findAll = frame->FindAll();
    QTest::keyClick(frame, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(findAll->Dock()->isVisible());
    QLineEdit *text = findAll->Panel()->TextEdit();
    QTRY_VERIFY(text->hasFocus());
    QTest::keyClicks(text, QStringLiteral("needle"));
    QSignalSpy finished(findAll, &CFindAllController::searchFinished);
    QTest::keyClick(text, Qt::Key_Return);
    QVERIFY(finished.size() > 0 || finished.wait(10000));
    QCOMPARE(findAll->Model()->ResultCount(), 3);

    // Each key from wherever the focus is in the panel: the text field first,
    // then the result list that the step leaves it in.
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        Selection expected;
    } steps[] = {
        {Qt::NoModifier, {first, 0, "needle"}},
        {Qt::NoModifier, {first, 2, "needle"}},
        {Qt::NoModifier, {second, 1, "needle"}},
        {Qt::NoModifier, {first, 0, "needle"}},
        {Qt::ShiftModifier, {second, 1, "needle"}},
        {Qt::ShiftModifier, {first, 2, "needle"}},
    };
    for (const auto &step : steps) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && findAll->Panel()->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_F3, step.modifiers);
        QCOMPARE(ActiveSelection(frame), step.expected);
    }
    fixture.Quit();
}

void TestFindAllFrame::heightComesBack_data()
{
    QTest::addColumn<int>("height");
    QTest::addRow("low") << 170;
    QTest::addRow("tall") << 300;
}

void TestFindAllFrame::heightComesBack()
{
    QFETCH(int, height);
    CFrameFixture fixture;
    const QString section = QStringLiteral("윈도우");
    fixture.Store(section, QStringLiteral("LEFT"), 20);
    fixture.Store(section, QStringLiteral("TOP"), 20);
    fixture.Store(section, QStringLiteral("RIGHT"), 720);
    fixture.Store(section, QStringLiteral("BOTTOM"), 580);
    CMainFrame *frame = fixture.Start().MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    frame->CommandAction(ID_FIND_ALL)->trigger();
    QDockWidget *dock = frame->FindAll()->Dock();
    QTRY_VERIFY(dock->isVisible());
    frame->resizeDocks({dock}, {height}, Qt::Vertical);
    QTRY_COMPARE(dock->height(), height);
    fixture.Quit();
    QCOMPARE(fixture.Stored(QStringLiteral("FINDALL"), QStringLiteral("Height")), height);

    // Twice: a height that comes back a little off walks at every start.
    for (int start = 0; start < 2; ++start) {
        frame = fixture.Start().MainFrame();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        dock = frame->FindAll()->Dock();
        QTRY_VERIFY(dock->isVisible());
        QTRY_COMPARE(dock->height(), height);
        fixture.Quit();
        QCOMPARE(fixture.Stored(QStringLiteral("FINDALL"), QStringLiteral("Height")), height);
    }
}

QTEST_MAIN(TestFindAllFrame)
#include "tst_findall_frame.moc"
