/*
 * Tests the status-bar pane model on its own. Each model is built from a text-width function, an
 * id-to-string lookup and a screen width. The tests set panes up with SetIndicators, change them
 * with InsertPane and the Set calls, and read them back through GetPaneInfo, ReadPane and the
 * width queries. The helpers turn a model into lists of ids or pane records, so a whole model can
 * be compared before and after a call.
 */
#include "mainframe/panemodel.h"

#include <QHash>
#include <QTest>

namespace {

// kNoString has no entry in the lookup below, so the model gets an empty string for it.
constexpr unsigned kInfo = 130, kEdit = 131, kCaps = 0xE701, kNum = 0xE702, kNoString = 999;

// Every character 7 pixels wide, a 1000-pixel screen: id 0 panes are 250 wide.
CStatusPaneModel MakeModel()
{
    // Static, so the lambda can use it without a capture and it outlives every model made here.
    static const QHash<unsigned, QString> strings = {
        {kInfo, QStringLiteral("파일정보")}, {kEdit, QStringLiteral("EDIT")},
        {kCaps, QStringLiteral("CAP")},      {kNum, QStringLiteral("NUM")}};
    // Width counts QString::size, so the four Hangul syllables of the info string measure 4 × 7 =
    // 28 and "CAP" measures 21.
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

// ReadPane's result is ignored here; callers only pass indexes below GetCount.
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

// Only these four fields count: records match pairwise, in order, and lists of different lengths
// never match.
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
    void paneWidths_data();
    void paneWidths();
};

void TestPaneModel::setIndicators_data()
{
    QTest::addColumn<QList<unsigned>>("ids");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QList<unsigned>>("styles");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QStringList>("texts");

    // Only an id 0 pane in the first place is expected to get this style.
    const unsigned stretch = SBPS_STRETCH | SBPS_NOBORDERS;
    QTest::addRow("frame") << QList<unsigned>{0, kInfo, kCaps} << true << QList<unsigned>{stretch, 0, 0}
                           << QList<int>{250, 28, 21}
                           << QStringList{QString(), QStringLiteral("파일정보"), QStringLiteral("CAP")};
    // Out of first place, id 0 gets no style but still the quarter-screen width of 250.
    QTest::addRow("id 0 later does not stretch")
        << QList<unsigned>{kInfo, 0} << true << QList<unsigned>{0, 0} << QList<int>{28, 250}
        << QStringList{QStringLiteral("파일정보"), QString()};
    // SetIndicators returns false at kNoString and keeps only the panes before it, so kCaps is
    // never added.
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
    // kNum is in none of the rows' ids, so no pane has it.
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
    // The new pane is sized from its string: "EDIT" is 4 × 7 = 28.
    QCOMPARE(records[0].cxText, 28);
    QCOMPARE(records[0].nStyle, SBPS_NORMAL);
    QCOMPARE(records[0].strText, QStringLiteral("EDIT"));
    QCOMPARE(records[1].nStyle, SBPS_STRETCH | SBPS_NOBORDERS);
    QCOMPARE(records[1].cxText, 250);
    QCOMPARE(records[1].strText, QStringLiteral("기존 문서를 엽니다."));
    // The 80 written by SetPaneInfo survives the shift; it is not re-measured from the text.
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
    // Id 0 is already at index 0, so a second message pane is refused even at a valid index.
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
        // A refused insertion leaves every pane as it was, including the text written to pane 1.
        QVERIFY(Same(Records(model), before));
        return;
    }
    QCOMPARE(Ids(model), expected);
    // Looked up by id, since front and middle insertions move kInfo away from index 1.
    QCOMPARE(model.GetPaneText(model.CommandToIndex(kInfo)), QStringLiteral("77 bytes"));
}

// Message (250, may vanish), edit (300, down to 100), info (100, down to 40),
// CAP (21, never narrower) and NUM, inserted last.
void TestPaneModel::paneWidths_data()
{
    QTest::addColumn<unsigned>("id");
    QTest::addColumn<int>("preferred");
    QTest::addColumn<int>("minimum");

    // The stretching pane asks only for what it keeps: it takes what the
    // others leave, and so gives it back first.
    QTest::addRow("message") << 0u << kPanePadding << kPanePadding;
    // Preferred is the written 300 and minimum the set 100, each plus kPanePadding.
    QTest::addRow("edit") << kEdit << 300 + kPanePadding << 100 + kPanePadding;
    // Preferred comes from the written 100, not from the 13 × 7 = 91 of the text.
    QTest::addRow("info") << kInfo << 100 + kPanePadding << 40 + kPanePadding;
    // No minimum is set for CAP, so both widths are its measured 21.
    QTest::addRow("fixed") << kCaps << 21 + kPanePadding << 21 + kPanePadding;
    // NUM is measured on insertion like CAP and gets no minimum of its own.
    QTest::addRow("inserted later") << kNum << 21 + kPanePadding << 21 + kPanePadding;
}

void TestPaneModel::paneWidths()
{
    QFETCH(unsigned, id);
    QFETCH(int, preferred);
    QFETCH(int, minimum);

    CStatusPaneModel model = MakeModel();
    model.SetIndicators({0, kInfo, kCaps});
    // Index 1 puts the edit pane after the message pane: {0, kEdit, kInfo, kCaps}, so indexes 1
    // and 2 below are edit and info.
    QVERIFY(model.InsertPane(kEdit, 1));
    model.SetPaneInfo(1, kEdit, 0, 300);
    model.SetPaneInfo(2, kInfo, 0, 100);
    model.SetPaneText(2, QStringLiteral("1234567 bytes"));
    // A minimum of 0 lets the message pane shrink away entirely.
    model.SetPaneMinWidth(0, 0);
    model.SetPaneMinWidth(1, 100);
    model.SetPaneMinWidth(2, 40);
    // A pane inserted later keeps the others' minimums.
    QVERIFY(model.InsertPane(kNum, 4));

    // Each row finds its pane by id, since kNum was appended at index 4.
    const int index = model.CommandToIndex(id);
    QCOMPARE(model.PreferredWidth(index), preferred);
    QCOMPARE(model.MinimumWidth(index), minimum);
    // What was written stays: the bar only shows less of it.
    PaneRecord record;
    // Index 2 is still the info pane, because appending kNum shifted nothing before it.
    QVERIFY(model.ReadPane(2, record));
    QCOMPARE(record.cxText, 100);
    QCOMPARE(record.strText, QStringLiteral("1234567 bytes"));
}

// The model needs no widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestPaneModel)
#include "tst_panemodel.moc"
