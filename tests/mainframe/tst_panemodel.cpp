#include "mainframe/panemodel.h"

#include <QHash>
#include <QTest>

using namespace StatusBarMetrics;

namespace {

constexpr unsigned kInfo = 130, kEdit = 131, kCaps = 0xE701, kNum = 0xE702, kNoString = 999;

// Every character 7 pixels wide, a 1000-pixel screen: id 0 panes are 250 wide.
CStatusPaneModel MakeModel()
{
    static const QHash<unsigned, QString> strings = {
        {kInfo, QStringLiteral("파일정보")}, {kEdit, QStringLiteral("EDIT")},
        {kCaps, QStringLiteral("CAP")},      {kNum, QStringLiteral("NUM")}};
    return CStatusPaneModel([](const QString &text) { return int(text.size()) * 7; },
                            [](unsigned id) { return strings.value(id); }, 1000);
}

QList<unsigned> Ids(const CStatusPaneModel &model)
{
    QList<unsigned> ids;
    for (int i = 0; i < model.GetCount(); ++i)
        ids.append(model.GetItemID(i));
    return ids;
}

QList<PaneRecord> Records(const CStatusPaneModel &model)
{
    QList<PaneRecord> records;
    for (int i = 0; i < model.GetCount(); ++i) {
        PaneRecord record;
        model.ReadPane(i, record);
        records.append(record);
    }
    return records;
}

bool Same(const QList<PaneRecord> &a, const QList<PaneRecord> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].nID != b[i].nID || a[i].cxText != b[i].cxText || a[i].nStyle != b[i].nStyle ||
            a[i].strText != b[i].strText)
            return false;
    return true;
}

} // namespace

class TestPaneModel : public QObject
{
    Q_OBJECT
private slots:
    void setIndicators_data();
    void setIndicators();
    void insertKeepsEveryPane();
    void insertPane_data();
    void insertPane();
    void itemRects_data();
    void itemRects();
    void controlRect_data();
    void controlRect();
    void narrowBarShrinksPanes_data();
    void narrowBarShrinksPanes();
};

void TestPaneModel::setIndicators_data()
{
    QTest::addColumn<QList<unsigned>>("ids");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QList<unsigned>>("styles");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QStringList>("texts");

    const unsigned stretch = SBPS_STRETCH | SBPS_NOBORDERS;
    QTest::addRow("frame") << QList<unsigned>{0, kInfo, kCaps} << true << QList<unsigned>{stretch, 0, 0}
                           << QList<int>{250, 28, 21}
                           << QStringList{QString(), QStringLiteral("파일정보"), QStringLiteral("CAP")};
    QTest::addRow("id 0 later does not stretch")
        << QList<unsigned>{kInfo, 0} << true << QList<unsigned>{0, 0} << QList<int>{28, 250}
        << QStringList{QStringLiteral("파일정보"), QString()};
    QTest::addRow("stops at an id without a string")
        << QList<unsigned>{0, kInfo, kNoString, kCaps} << false << QList<unsigned>{stretch, 0}
        << QList<int>{250, 28} << QStringList{QString(), QStringLiteral("파일정보")};
}

void TestPaneModel::setIndicators()
{
    QFETCH(QList<unsigned>, ids);
    QFETCH(bool, complete);
    QFETCH(QList<unsigned>, styles);
    QFETCH(QList<int>, widths);
    QFETCH(QStringList, texts);

    CStatusPaneModel model = MakeModel();
    QCOMPARE(model.SetIndicators(ids), complete);
    QCOMPARE(model.GetCount(), styles.size());
    for (int i = 0; i < model.GetCount(); ++i) {
        unsigned id, style;
        int width;
        model.GetPaneInfo(i, id, style, width);
        QCOMPARE(id, ids[i]);
        QCOMPARE(style, styles[i]);
        QCOMPARE(width, widths[i]);
        QCOMPARE(model.GetPaneText(i), texts[i]);
        QCOMPARE(model.CommandToIndex(ids[i]), i);
    }
    QCOMPARE(model.CommandToIndex(kNum), -1);
}

// Inserting in front of the stretching message pane moves it, its styles, its
// width and its text; panes changed after the set-up keep their changes.
void TestPaneModel::insertKeepsEveryPane()
{
    CStatusPaneModel model = MakeModel();
    model.SetIndicators({0, kInfo, kCaps});
    model.SetPaneText(0, QStringLiteral("기존 문서를 엽니다."));
    model.SetPaneInfo(1, kInfo, SBPS_NORMAL, 80);
    model.SetPaneText(1, QStringLiteral("1234 bytes"));
    model.SetPaneStyle(2, SBPS_DISABLED);

    QVERIFY(model.InsertPane(kEdit, 0));
    QCOMPARE(Ids(model), (QList<unsigned>{kEdit, 0, kInfo, kCaps}));
    const QList<PaneRecord> records = Records(model);
    QCOMPARE(records[0].cxText, 28);
    QCOMPARE(records[0].nStyle, SBPS_NORMAL);
    QCOMPARE(records[0].strText, QStringLiteral("EDIT"));
    QCOMPARE(records[1].nStyle, SBPS_STRETCH | SBPS_NOBORDERS);
    QCOMPARE(records[1].cxText, 250);
    QCOMPARE(records[1].strText, QStringLiteral("기존 문서를 엽니다."));
    QCOMPARE(records[2].cxText, 80);
    QCOMPARE(records[2].strText, QStringLiteral("1234 bytes"));
    QCOMPARE(records[3].nStyle, SBPS_DISABLED);
    QCOMPARE(records[3].strText, QStringLiteral("CAP"));
}

void TestPaneModel::insertPane_data()
{
    QTest::addColumn<unsigned>("id");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<unsigned>>("expected"); // empty: the insertion fails

    QTest::addRow("front") << kEdit << 0 << QList<unsigned>{kEdit, 0, kInfo, kCaps};
    QTest::addRow("middle") << kEdit << 2 << QList<unsigned>{0, kInfo, kEdit, kCaps};
    QTest::addRow("at the count appends") << kNum << 3 << QList<unsigned>{0, kInfo, kCaps, kNum};
    QTest::addRow("index below 0") << kEdit << -1 << QList<unsigned>{};
    QTest::addRow("index beyond the count") << kEdit << 4 << QList<unsigned>{};
    QTest::addRow("duplicate id") << kInfo << 0 << QList<unsigned>{};
    QTest::addRow("duplicate message pane") << 0u << 3 << QList<unsigned>{};
    QTest::addRow("id without a string") << kNoString << 1 << QList<unsigned>{};
}

void TestPaneModel::insertPane()
{
    QFETCH(unsigned, id);
    QFETCH(int, index);
    QFETCH(QList<unsigned>, expected);

    CStatusPaneModel model = MakeModel();
    model.SetIndicators({0, kInfo, kCaps});
    model.SetPaneText(1, QStringLiteral("77 bytes"));
    const QList<PaneRecord> before = Records(model);

    QCOMPARE(model.InsertPane(id, index), !expected.isEmpty());
    if (expected.isEmpty()) {
        QVERIFY(Same(Records(model), before));
        return;
    }
    QCOMPARE(Ids(model), expected);
    QCOMPARE(model.GetPaneText(model.CommandToIndex(kInfo)), QStringLiteral("77 bytes"));
}

// Panes of the frame's bar (message 250, info 28, CAP 21 wide) in a bar 600 by 24.
void TestPaneModel::itemRects_data()
{
    QTest::addColumn<bool>("grip");
    QTest::addColumn<QList<QRect>>("rects");

    // Each pane is its width + 6; 2 between panes; the stretching pane takes the rest.
    QTest::addRow("no grip") << false
                             << QList<QRect>{QRect(0, 2, 535, 22), QRect(537, 2, 34, 22), QRect(573, 2, 27, 22)};
    QTest::addRow("size grip") << true
                               << QList<QRect>{QRect(0, 2, 517, 22), QRect(519, 2, 34, 22), QRect(555, 2, 27, 22)};
}

void TestPaneModel::itemRects()
{
    QFETCH(bool, grip);
    QFETCH(QList<QRect>, rects);

    CStatusPaneModel model = MakeModel();
    model.SetIndicators({0, kInfo, kCaps});
    model.SetClientSize(QSize(600, 24));
    model.SetSizeGrip(grip);
    for (int i = 0; i < model.GetCount(); ++i)
        QCOMPARE(model.GetItemRect(i), rects[i]);
    QCOMPARE(model.GetItemRect(3), QRect());

    // Too narrow for the fixed panes: the stretching pane keeps its own width.
    model.SetClientSize(QSize(100, 24));
    QCOMPARE(model.GetItemRect(0), QRect(0, 2, 256, 22));
}

void TestPaneModel::controlRect_data()
{
    QTest::addColumn<QList<unsigned>>("ids");
    QTest::addColumn<unsigned>("lastStyle");
    QTest::addColumn<bool>("grip");
    QTest::addColumn<unsigned>("pane");
    QTest::addColumn<QRect>("rect");

    const QList<unsigned> frame{0, kInfo, kCaps};
    // Inner pane: its rectangle shrunk by 2 on every side.
    QTest::addRow("inner pane") << frame << 0u << false << kInfo << QRect(539, 4, 30, 18);
    // Borderless pane: by 2 on the sides, by 1 at the top and bottom.
    QTest::addRow("borderless stretching pane") << frame << 0u << false << 0u << QRect(2, 3, 531, 20);
    // Normal last pane: from left + 2 to left + width + 4, grip or not.
    QTest::addRow("normal last pane") << frame << 0u << false << kCaps << QRect(575, 4, 23, 18);
    QTest::addRow("normal last pane, grip") << frame << 0u << true << kCaps << QRect(557, 4, 23, 18);
    // Stretching last pane: ends 4 before the bar's edge, and 16 more with a grip.
    QTest::addRow("stretching last pane") << QList<unsigned>{kInfo, 0} << SBPS_STRETCH << false << 0u
                                          << QRect(38, 4, 558, 18);
    QTest::addRow("stretching last pane, grip") << QList<unsigned>{kInfo, 0} << SBPS_STRETCH << true << 0u
                                                << QRect(38, 4, 542, 18);
    QTest::addRow("borderless stretching last pane")
        << QList<unsigned>{kInfo, 0} << (SBPS_STRETCH | SBPS_NOBORDERS) << true << 0u << QRect(38, 3, 542, 20);
    QTest::addRow("absent pane") << frame << 0u << false << kNum << QRect();
}

void TestPaneModel::controlRect()
{
    QFETCH(QList<unsigned>, ids);
    QFETCH(unsigned, lastStyle);
    QFETCH(bool, grip);
    QFETCH(unsigned, pane);
    QFETCH(QRect, rect);

    CStatusPaneModel model = MakeModel();
    model.SetIndicators(ids);
    const int last = model.GetCount() - 1;
    if (lastStyle) {
        unsigned id, style;
        int width;
        model.GetPaneInfo(last, id, style, width);
        model.SetPaneInfo(last, id, lastStyle, width);
    }
    model.SetClientSize(QSize(600, 24));
    model.SetSizeGrip(grip);
    QCOMPARE(model.ControlRect(pane), rect);
}

// Message (250, may vanish), edit (300, down to 100), info (100, down to 40)
// and CAP (21, never narrower): 703 pixels with padding and gaps.
void TestPaneModel::narrowBarShrinksPanes_data()
{
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<QList<int>>("shown");

    QTest::addRow("room for all") << 701 << QList<int>{250, 300, 100, 21};
    QTest::addRow("the message pane gives way first") << 600 << QList<int>{149, 300, 100, 21};
    // 51 more: edit and info give 200 and 60 at most, so 40 and 11.
    QTest::addRow("then the others, in proportion") << 400 << QList<int>{0, 260, 89, 21};
    QTest::addRow("none below its minimum") << 100 << QList<int>{0, 100, 40, 21};
}

void TestPaneModel::narrowBarShrinksPanes()
{
    QFETCH(int, barWidth);
    QFETCH(QList<int>, shown);

    CStatusPaneModel model = MakeModel();
    model.SetIndicators({0, kInfo, kCaps});
    QVERIFY(model.InsertPane(kEdit, 1));
    model.SetPaneInfo(1, kEdit, 0, 300);
    model.SetPaneInfo(2, kInfo, 0, 100);
    model.SetPaneText(2, QStringLiteral("1234567 bytes"));
    model.SetPaneMinWidth(0, 0);
    model.SetPaneMinWidth(1, 100);
    model.SetPaneMinWidth(2, 40);
    // A pane inserted later keeps the others' minimums.
    QVERIFY(model.InsertPane(kNum, 4));
    QCOMPARE(model.GetPaneMinWidth(2), 40);
    QCOMPARE(model.GetPaneMinWidth(4), -1);
    model.SetClientSize(QSize(barWidth + 21 + kPanePadding + kPaneGap, 24)); // and NUM, 21 wide

    QList<int> widths;
    for (int i = 0; i < 4; ++i)
        widths.append(model.GetShownWidth(i));
    QCOMPARE(widths, shown);
    // The panes lie side by side, their rectangles as wide as shown.
    for (int i = 0; i < model.GetCount(); ++i) {
        const QRect rect = model.GetItemRect(i);
        QCOMPARE(rect.width(), model.GetShownWidth(i) + kPanePadding);
        if (i > 0)
            QCOMPARE(rect.left(), model.GetItemRect(i - 1).right() + 1 + kPaneGap);
    }
    // What was written stays: the bar only shows less of it.
    PaneRecord record;
    QVERIFY(model.ReadPane(2, record));
    QCOMPARE(record.cxText, 100);
    QCOMPARE(record.strText, QStringLiteral("1234567 bytes"));
}

QTEST_GUILESS_MAIN(TestPaneModel)
#include "tst_panemodel.moc"
