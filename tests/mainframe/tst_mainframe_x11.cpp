// The main window on a real X server with a window manager.
#include "framefixture.h"

#include "dialogs/dlgfind.h"
#include "modaldriver.h"
#include "tailview/kavrixview.h"

#include <QAction>
#include <QProcess>

namespace {

const QString kWindow = QStringLiteral("윈도우");

// The window's _NET_WM_STATE as the window manager sees it.
QString NetWmState(const QWidget *window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QStringLiteral("_NET_WM_STATE")});
    if (!xprop.waitForFinished(10000))
        return QStringLiteral("<xprop failed>");
    return QString::fromLatin1(xprop.readAllStandardOutput());
}

bool PressKey(const QString &key)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}) == 0;
}

// What another program pastes from the X selection ("primary", "clipboard");
// the event loop runs meanwhile, so that this process can hand it over.
QByteArray Pasted(const QString &selection)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), selection});
    if (!QTest::qWaitFor([&xclip] { return xclip.state() == QProcess::NotRunning; }, 10000)) {
        xclip.kill();
        xclip.waitForFinished();
        return "<xclip hung>";
    }
    return xclip.readAllStandardOutput();
}

// Starts the program, opens a file of these bytes and gives its display the
// keyboard focus in the active main window; null when any step fails.
CScintillaWnd *ShowFocused(CFrameFixture &fixture, const QString &name, const QByteArray &bytes)
{
    CKavrixApp &app = fixture.Start();
    CMainFrame *frame = app.MainFrame();
    if (!QTest::qWaitForWindowExposed(frame))
        return nullptr;
    app.OpenDocumentFile(fixture.MakeFile(name, bytes));
    auto *view = qobject_cast<CKavrixView *>(frame->GetActiveView());
    if (!view)
        return nullptr;
    CScintillaWnd &edit = view->GetEditCtrl();
    frame->activateWindow();
    if (!QTest::qWaitForWindowActive(frame))
        return nullptr;
    edit.setFocus();
    return QTest::qWaitFor([&edit] { return QApplication::focusWidget() == &edit; }) ? &edit : nullptr;
}

} // namespace

class TestMainFrameX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void placementSurvivesRestart();
    void alwaysOnTopSetsAbove();
    void storedAlwaysOnTopAppliesAtStart();
    void capsLockIndicator();
    void findWithKeyboard();
    void copyToOtherPrograms();
};

void TestMainFrameX11::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
}

void TestMainFrameX11::placementSurvivesRestart()
{
    CFrameFixture fixture;
    CMainFrame *frame = fixture.Start().MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    frame->move(140, 90);
    frame->resize(700, 500);
    QTRY_COMPARE(frame->pos(), QPoint(140, 90));
    QTRY_COMPARE(frame->size(), QSize(700, 500));
    fixture.Quit();

    frame = fixture.Start().MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QTRY_COMPARE(frame->pos(), QPoint(140, 90));
    QTRY_COMPARE(frame->size(), QSize(700, 500));
    // The window manager framed it, and it still did not grow or move.
    QTRY_VERIFY(frame->frameGeometry() != frame->geometry());
    QCOMPARE(frame->pos(), QPoint(140, 90));
    QCOMPARE(frame->size(), QSize(700, 500));
}

void TestMainFrameX11::alwaysOnTopSetsAbove()
{
    CFrameFixture fixture;
    fixture.Store(kWindow, QStringLiteral("LEFT"), 100);
    fixture.Store(kWindow, QStringLiteral("TOP"), 100);
    fixture.Store(kWindow, QStringLiteral("RIGHT"), 800);
    fixture.Store(kWindow, QStringLiteral("BOTTOM"), 600);
    CMainFrame *frame = fixture.Start().MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QTRY_VERIFY(frame->frameGeometry() != frame->geometry());
    QVERIFY(!NetWmState(frame).contains(QLatin1String("_NET_WM_STATE_ABOVE")));
    const QRect frameRect = frame->frameGeometry();
    const QRect client = frame->geometry();
    QAction *toggle = frame->CommandAction(ID_ALWAYS_ON_TOP);

    for (bool on : {true, false, true}) {
        toggle->trigger();
        QTRY_COMPARE(NetWmState(frame).contains(QLatin1String("_NET_WM_STATE_ABOVE")), on);
        // Let the window manager's answer come in before looking at the geometry.
        QTRY_COMPARE(frame->frameGeometry(), frameRect);
        QCOMPARE(frame->geometry(), client);
        QVERIFY(frame->isVisible());
    }
}

void TestMainFrameX11::storedAlwaysOnTopAppliesAtStart()
{
    CFrameFixture fixture;
    fixture.Store(kWindow, QStringLiteral("Always on Top"), 1);
    CMainFrame *frame = fixture.Start().MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QTRY_VERIFY(NetWmState(frame).contains(QLatin1String("_NET_WM_STATE_ABOVE")));
}

void TestMainFrameX11::capsLockIndicator()
{
    CFrameFixture fixture;
    CMainFrame *frame = fixture.Start().MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    CControlStatusBar *bar = frame->StatusBar();
    const int caps = bar->CommandToIndex(ID_INDICATOR_CAPS);
    const bool wasOn = !(bar->GetPaneStyle(caps) & SBPS_DISABLED);

    // The lock follows the server's state whichever window has the focus.
    QVERIFY(PressKey(QStringLiteral("Caps_Lock")));
    QTRY_COMPARE(AccessiblePaneText(bar, ID_INDICATOR_CAPS), wasOn ? QString() : QStringLiteral("CAP"));
    QVERIFY(PressKey(QStringLiteral("Caps_Lock")));
    QTRY_COMPARE(AccessiblePaneText(bar, ID_INDICATOR_CAPS), wasOn ? QStringLiteral("CAP") : QString());
    QCOMPARE(AccessiblePaneText(bar, ID_INDICATOR_NUM).isEmpty(),
             bool(bar->GetPaneStyle(bar->CommandToIndex(ID_INDICATOR_NUM)) & SBPS_DISABLED));
}

void TestMainFrameX11::findWithKeyboard()
{
    CFrameFixture fixture;
    CScintillaWnd *display = ShowFocused(fixture, QStringLiteral("keys.log"), "first line\na needle here\nlast line\n");
    QVERIFY(display);
    CScintillaWnd &edit = *display;
    CMainFrame *frame = fixture.Frame();

    // Keys from the server: Ctrl+F opens the search, the word is typed into
    // it and Return searches.
    bool dialogActive = false;
    CModalDriver driver;
    driver.When<CDlgFind>([&](CDlgFind *dlg) {
        QWidget *field = dlg->GetDlgItem(CDlgFind::IDC_FIND_TEXT);
        dialogActive = QTest::qWaitForWindowActive(dlg) && QTest::qWaitFor([field] { return field->hasFocus(); });
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("needle")});
        PressKey(QStringLiteral("Return"));
    });
    QVERIFY(PressKey(QStringLiteral("ctrl+f")));
    QTRY_COMPARE(driver.Pending(), 0);
    QTRY_COMPARE(edit.GetSelectedText(), QStringLiteral("needle"));
    QVERIFY(dialogActive);
    // The main window is active again, with the focus in the display.
    QTRY_COMPARE(QApplication::activeWindow(), frame);
    QTRY_COMPARE(QApplication::focusWidget(), &edit);

    // F3 searches on from the match, wraps to the top, and finds it again.
    qint64 start = 0;
    qint64 end = 0;
    edit.GetSelection(start, end);
    edit.SetSelection(end, end);
    QVERIFY(PressKey(QStringLiteral("F3")));
    QTRY_COMPARE(edit.GetSelectedText(), QStringLiteral("needle"));
    qint64 again = 0;
    edit.GetSelection(again, end);
    QCOMPARE(again, start);
}

// Selected, and copied, the file's bytes reach other programs as they are:
// Hangul, a zero byte, and a line broken on screen for its length, whole.
void TestMainFrameX11::copyToOtherPrograms()
{
    CFrameFixture fixture;
    CProfile(fixture.IniPath()).WriteProfileString(QStringLiteral("SETUP"), QStringLiteral("ENCODING"),
                                                   QStringLiteral("UTF-8"));
    const QByteArray text = "첫 줄 한글\n" + QByteArray(1200, 'y') + " 끝\nzero " + QByteArray(1, '\0') + " byte\nlast\n";
    CScintillaWnd *edit = ShowFocused(fixture, QStringLiteral("copy.log"), text);
    QVERIFY(edit);

    QVERIFY(PressKey(QStringLiteral("ctrl+a")));
    // Scintilla's own copy of a selection has a blank for a zero byte.
    const QByteArray primary = QByteArray(text).replace('\0', ' ');
    QTRY_COMPARE(Pasted(QStringLiteral("primary")), primary);
    // Text that comes in behind the selection leaves it as it was.
    edit->AppendText("more\n", 5);
    QCOMPARE(Pasted(QStringLiteral("primary")), primary);
    QVERIFY(PressKey(QStringLiteral("ctrl+c")));
    QTRY_COMPARE(Pasted(QStringLiteral("clipboard")), text);
    // Both outlive the display's text.
    edit->ClearAll();
    QCOMPARE(Pasted(QStringLiteral("primary")), primary);
    QCOMPARE(Pasted(QStringLiteral("clipboard")), text);

    // A selection made by Scintilla's own keys.
    edit->AppendText(text.constData(), text.size());
    QVERIFY(PressKey(QStringLiteral("ctrl+shift+Home")));
    QTRY_COMPARE(Pasted(QStringLiteral("primary")), primary);
    // Lines over the cap leave the selection, and the primary selection.
    QVERIFY(PressKey(QStringLiteral("ctrl+a")));
    edit->SetMaxLines(2);
    QTRY_COMPARE(Pasted(QStringLiteral("primary")), QByteArray("zero   byte\nlast\n"));
}

QTEST_MAIN(TestMainFrameX11)
#include "tst_mainframe_x11.moc"
