// The main window at the sizes people give it and on the screens they have:
// what the status bar and the toolbars keep in reach, and where a first start
// puts the window.
#include "framefixture.h"

#include "mainframe/filterbar.h"
#include "mainframe/frameplacement.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>

namespace {

const QString kStatusSection = QStringLiteral("상태바");

// Every control of the filter, left to right.
QList<QWidget *> FilterControlsOf(const CMainFrame *frame)
{
    const FilterControls &c = frame->FilterBarControls();
    return {c.m_pFilterCheck.data(), c.m_pFilterEdit.data(), c.m_pCountSpin.data(), c.m_pModeCombo.data()};
}

// The child run of defaultPlacementFitsTheScreen: a first start on a fresh
// profile, then the window's frame and the screen's available area, one
// rectangle a line.
int PrintDefaultPlacement()
{
    CFrameFixture fixture;
    CMainFrame *frame = fixture.Start().MainFrame();
    if (!QTest::qWaitForWindowExposed(frame))
        return 1;
    for (const QRect &rect : {frame->frameGeometry(), frame->screen()->availableGeometry()})
        std::printf("%d %d %d %d\n", rect.x(), rect.y(), rect.width(), rect.height());
    fixture.Quit();
    return 0;
}

} // namespace

class TestFrameWidths : public QObject
{
    Q_OBJECT
private slots:
    void statusBarAndToolBarsFit_data();
    void statusBarAndToolBarsFit();
    void defaultPlacementFitsTheScreen_data();
    void defaultPlacementFitsTheScreen();
};

void TestFrameWidths::statusBarAndToolBarsFit_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("textsWhole"); // the file's panes show their texts uncut

    QTest::addRow("1100 pixels") << QSize(1100, 700) << true;
    QTest::addRow("1000 pixels") << QSize(1000, 700) << true;
    QTest::addRow("420 by 300") << QSize(420, 300) << false;
}

void TestFrameWidths::statusBarAndToolBarsFit()
{
    QFETCH(QSize, size);
    QFETCH(bool, textsWhole);

    CFrameFixture fixture;
    fixture.Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 10000);
    fixture.Store(kStatusSection, QStringLiteral("Filter content count"), 25); // shown as the highest, 20
    CKavrixApp &app = fixture.Start();
    app.OpenDocumentFile(fixture.MakeFile(QStringLiteral("width.log"), QByteArray(123456, 'x') + '\n'));
    CMainFrame *frame = app.MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    frame->resize(size);
    // Nothing holds the window wider or taller than asked.
    QTRY_COMPARE(frame->size(), size);
    CControlStatusBar *bar = frame->StatusBar();
    QTRY_COMPARE(bar->width(), size.width());
    QTRY_VERIFY(frame->FileInfoText().startsWith(QStringLiteral("123457 bytes")));
    QTRY_VERIFY(!frame->FreshnessText().isEmpty());

    // The filter's controls, each whole inside the bar, side by side.
    int right = 0;
    for (QWidget *control : FilterControlsOf(frame)) {
        QVERIFY(control);
        const QString name = control->objectName();
        QVERIFY2(control->isVisible(), qPrintable(name));
        QVERIFY2(control->width() > 0 && bar->rect().contains(control->geometry()), qPrintable(name));
        QVERIFY2(control->x() >= right, qPrintable(name));
        right = control->geometry().right() + 1;
    }
    auto *count = frame->FilterBarControls().m_pCountSpin.data();
    QCOMPARE(count->text(), QStringLiteral("20"));
    const QLineEdit *countBox = count->findChild<QLineEdit *>();
    QVERIFY(countBox->fontMetrics().horizontalAdvance(QStringLiteral("20")) <= countBox->contentsRect().width());
    // Narrowed, the filter text box scrolls rather than refusing text that
    // would fill it at its full width.
    CPaneEdit *edit = frame->FilterBarControls().m_pFilterEdit;
    const QString longText(280 / edit->fontMetrics().horizontalAdvance(QLatin1Char('x')), QLatin1Char('x'));
    QVERIFY(edit->FitsWidth(longText));
    QComboBox *mode = frame->FilterBarControls().m_pModeCombo;
    QVERIFY(mode->width() >= mode->fontMetrics().horizontalAdvance(QStringLiteral("포함")));

    // The file's panes and the lock indicators: inside the bar, their text
    // whole or cut with "…" and the whole of it in the pane's tool tip.
    for (const unsigned id : {ID_PANE_FILEINFO, ID_PANE_FRESHNESS, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                              ID_INDICATOR_SCRL}) {
        const int index = bar->CommandToIndex(id);
        const QRect rect = bar->GetItemRect(index);
        const QString text = bar->GetPaneText(index);
        QVERIFY2(rect.left() >= right && bar->rect().contains(rect), qPrintable(text));
        const auto *label = qobject_cast<QLabel *>(bar->PaneWidget(index));
        QVERIFY(label);
        const QString shown = label->text();
        const bool whole = shown == text || (id != ID_PANE_FILEINFO && id != ID_PANE_FRESHNESS && shown.isEmpty());
        QVERIFY2(whole || shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
        QCOMPARE(bar->PaneToolTip(index), whole ? QString() : text);
        if (textsWhole)
            QVERIFY2(whole, qPrintable(text));
    }

    // Every toolbar button is on the window or behind its bar's overflow button.
    for (QToolBar *toolBar : {frame->ToolBar(), frame->FavoritesBar()}) {
        const auto *more = toolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        for (QAction *action : toolBar->actions()) {
            if (action->isSeparator())
                continue;
            const QWidget *button = toolBar->widgetForAction(action);
            const QRect onFrame(button->mapTo(frame, QPoint(0, 0)), button->size());
            const bool shown = button->isVisible() && frame->rect().contains(onFrame);
            QVERIFY2(shown || (more && more->isVisible() && frame->rect().contains(QRect(more->mapTo(frame, QPoint(0, 0)), more->size()))),
                     qPrintable(action->toolTip()));
        }
    }
}

void TestFrameWidths::defaultPlacementFitsTheScreen_data()
{
    QTest::addColumn<QByteArray>("scale");

    QTest::addRow("scale 1") << QByteArray("1");
    QTest::addRow("scale 2") << QByteArray("2");
}

void TestFrameWidths::defaultPlacementFitsTheScreen()
{
    QFETCH(QByteArray, scale);

    // A 1600 by 1000 screen, at the scale factor of the row.
    QTemporaryFile screens;
    QVERIFY(screens.open());
    screens.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1600, "height": 1000}]})");
    screens.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens.fileName());
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print-default-placement")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    QList<QRect> rects;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> n = line.split(' ');
        if (n.size() == 4)
            rects.append(QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()));
    }
    QCOMPARE(rects.size(), 2);
    const QRect window = rects[0];
    const QRect available = rects[1];
    QCOMPARE(available.size(), QSize(1600, 1000) / scale.toInt());

    // Wholly on the screen, and in its middle (give or take its frame).
    QVERIFY2(available.contains(window), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window.x()).arg(window.y())
                                                        .arg(window.width()).arg(window.height())));
    QVERIFY(qAbs(window.center().x() - available.center().x()) <= available.width() / 50);
    QVERIFY(qAbs(window.center().y() - available.center().y()) <= available.height() / 50);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc == 2 && qstrcmp(argv[1], "--print-default-placement") == 0)
        return PrintDefaultPlacement();
    TestFrameWidths test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_framewidths.moc"
