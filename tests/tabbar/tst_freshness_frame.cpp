// Freshness and unseen-data marks on the document tabs, their tool tips and
// accessible texts, the status bar's freshness pane and the filter-only tray
// blink, in the program's own main window with real views on real files.
#include "framefixture.h"

#include "tabbar/doctabctrl.h"
#include "tailview/kavrixview.h"
#include "tray/systemtray.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabBar>

namespace {

CKavrixView *ViewOf(CMDIChildWnd *child)
{
    return qobject_cast<CKavrixView *>(child->GetActiveView());
}

QString AccessibleTabText(QTabBar *row, int index, QAccessible::Text what)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(row);
    QAccessibleInterface *tab = iface ? iface->child(index) : nullptr;
    return tab ? tab->text(what) : QStringLiteral("<no tab>");
}

QImage MarkImage(QTabBar *row, int index)
{
    return row->tabIcon(index).pixmap(16).toImage();
}

} // namespace

class TestFreshnessFrame : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<CFrameFixture> m_fixture;

    QStringList StartWith(const QStringList &names) { return m_fixture->StartOnFiles(names); }
    CMainFrame *Frame() const { return m_fixture->Frame(); }
    QTabBar *Row() const { return Frame()->MdiClient().TabCtrl()->TabBar(); }
    CKavrixView *View(int index) const { return ViewOf(Frame()->ChildFrames().at(index)); }

private slots:
    void init()
    {
        m_fixture = std::make_unique<CFrameFixture>();
        QVERIFY(m_fixture->IsValid());
    }
    void cleanup()
    {
        m_fixture.reset();
    }

    void marksAndWordsFollowTheState()
    {
        const QStringList paths = StartWith({QStringLiteral("a.log"), QStringLiteral("b.log")});
        QTRY_COMPARE(Row()->count(), 2);
        QTRY_VERIFY(Row()->tabToolTip(0).endsWith(QStringLiteral("\n추적 중")));
        QVERIFY(Row()->tabToolTip(0).startsWith(paths[0]));
        const QImage following = MarkImage(Row(), 0);
        QVERIFY(!following.isNull());
        QTRY_COMPARE(Frame()->FreshnessText(), QStringLiteral("추적 중"));

        // Growth in the window behind: its tab says so and carries the unseen mark.
        QVERIFY(Append(paths[0], "more\n"));
        View(0)->OnTick();
        QTRY_VERIFY(Row()->tabToolTip(0).contains(QStringLiteral(" 전에 늘어남")));
        QVERIFY(Row()->tabToolTip(0).endsWith(QStringLiteral(" · 새 데이터")));
        // With nothing else going on, the age in the words moves on.
        const QString grewNow = Row()->tabToolTip(0);
        QTRY_VERIFY_WITH_TIMEOUT(Row()->tabToolTip(0) != grewNow, 3000);
        QVERIFY(Row()->tabToolTip(0).contains(QStringLiteral(" 전에 늘어남")));
        const QImage unseen = MarkImage(Row(), 0);
        QVERIFY(unseen != following);
        // The active window's growth is seen as it comes.
        QVERIFY(Append(paths[1], "more\n"));
        View(1)->OnTick();
        QTRY_VERIFY(Frame()->FreshnessText().startsWith(QStringLiteral("추적 중 · ")));
        QVERIFY(!View(1)->Freshness().IsUnseen());

        // The active window's file goes: it waits, and the status bar says so too.
        QVERIFY(QFile::remove(paths[1]));
        View(1)->OnTick();
        const QString waiting = QStringLiteral("%1부터 파일을 기다리는 중")
                                    .arg(View(1)->Freshness().WaitingSince().toLocalTime().toString(QStringLiteral("HH:mm")));
        QTRY_VERIFY(Row()->tabToolTip(1).endsWith(waiting));
        QTRY_COMPARE(Frame()->FreshnessText(), waiting);
        const QImage waitingMark = MarkImage(Row(), 1);

        // Activated, the first window's unseen mark goes; stopped, it says so.
        Frame()->MdiArea()->setActiveSubWindow(Frame()->ChildFrames()[0]);
        QTRY_VERIFY(!Row()->tabToolTip(0).endsWith(QStringLiteral(" · 새 데이터")));
        QCOMPARE(MarkImage(Row(), 0), following);
        Frame()->CommandAction(ID_STOP)->trigger();
        QTRY_VERIFY(Row()->tabToolTip(0).endsWith(QStringLiteral("\n중지됨")));
        QTRY_COMPARE(Frame()->FreshnessText(), QStringLiteral("중지됨"));
        const QImage stopped = MarkImage(Row(), 0);
        // Three marks, each its own.
        QVERIFY(stopped != following && stopped != waitingMark && waitingMark != following);

        // Assistive tools read the file name as the tab's name, the state as its description.
        QCOMPARE(AccessibleTabText(Row(), 0, QAccessible::Name), QStringLiteral("a.log"));
        QVERIFY(AccessibleTabText(Row(), 0, QAccessible::Description).endsWith(QStringLiteral("중지됨")));
        QVERIFY(AccessibleTabText(Row(), 1, QAccessible::Description).endsWith(waiting));

        // The missing file comes back while its window is behind: new data too.
        QVERIFY(Append(paths[1], "back\n"));
        View(1)->OnTick();
        QTRY_VERIFY(Row()->tabToolTip(1).endsWith(QStringLiteral(" · 새 데이터")));
        QVERIFY(Row()->tabToolTip(1).contains(QStringLiteral(" 전에 늘어남")));
    }

    void marksDrawnAgainForANewPalette()
    {
        StartWith({QStringLiteral("a.log"), QStringLiteral("b.log")});
        QTRY_COMPARE(Row()->count(), 2);
        QTRY_VERIFY(!MarkImage(Row(), 0).isNull());
        const QImage light = MarkImage(Row(), 0);
        const QColor lightText = Row()->palette().color(QPalette::WindowText);

        // A dark theme: the outline takes the new text colour at once, without
        // waiting for the state to change.
        const QPalette before = Row()->palette();
        QPalette dark = before;
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
        dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
        Row()->setPalette(dark);
        QCOMPARE(Row()->palette().color(QPalette::WindowText), QColor(0xf0, 0xf0, 0xf0));
        const QImage darkMark = MarkImage(Row(), 0);
        QVERIFY(darkMark != light);
        // The outline is light now: only it differs, and the image holds more light.
        auto lightness = [](const QImage &image) {
            qint64 sum = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    sum += qRed(image.pixel(x, y)) + qGreen(image.pixel(x, y)) + qBlue(image.pixel(x, y));
            return sum;
        };
        QVERIFY(lightness(darkMark) > lightness(light));

        // And back to the light one.
        Row()->setPalette(before);
        QCOMPARE(Row()->palette().color(QPalette::WindowText), lightText);
        QCOMPARE(MarkImage(Row(), 0), light);
    }

    void trayBlinksOnlyForFilteredLinesWhenAsked_data()
    {
        QTest::addColumn<int>("blinkOnFilter");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("blinks");
        QTest::addRow("off, line filtered out") << 0 << QByteArray("debug chatter\n") << true;
        QTest::addRow("on, line filtered out") << 1 << QByteArray("debug chatter\n") << false;
        QTest::addRow("on, line let through") << 1 << QByteArray("ERROR disk\n") << true;
    }
    void trayBlinksOnlyForFilteredLinesWhenAsked()
    {
        QFETCH(int, blinkOnFilter);
        QFETCH(QByteArray, line);
        QFETCH(bool, blinks);
        m_fixture->Store(QStringLiteral("SETUP"), QStringLiteral("BLINKONFILTER"), blinkOnFilter);
        const QStringList paths = StartWith({QStringLiteral("a.log")});
        const FilterControls &filter = Frame()->FilterBarControls();
        filter.m_pFilterEdit->setText(QStringLiteral("ERROR"));
        filter.m_pFilterCheck->click();
        QVERIFY(filter.m_pFilterCheck->isChecked());
        CSystemTray *tray = Frame()->TrayIcon();
        QVERIFY(tray);
        QTRY_VERIFY_WITH_TIMEOUT(!tray->IsAnimating(), 4000);

        QVERIFY(Append(paths[0], line));
        View(0)->OnTick();
        QCOMPARE(tray->IsAnimating(), blinks);
    }
};

QTEST_MAIN(TestFreshnessFrame)
#include "tst_freshness_frame.moc"
