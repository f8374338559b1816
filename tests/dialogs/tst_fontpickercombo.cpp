#include "dialogs/fontpickercombo.h"
#include "res/fonts.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

namespace {

// A picker over a fixed set of families, in the order an enumeration might
// report them.
class CFakeFontPicker : public CFontPickerCombo
{
public:
    QList<FontFamily> m_fonts{{QStringLiteral("굴림체"), TrueTypeFontType},
                              {QStringLiteral("Courier"), RasterFontType},
                              {QStringLiteral("Arial Black"), TrueTypeFontType},
                              {QStringLiteral("arial"), TrueTypeFontType},
                              {QStringLiteral("DejaVu Sans"), TrueTypeFontType}};

protected:
    QList<FontFamily> EnumFonts() const override { return m_fonts; }
};

QStringList Entries(const QComboBox &combo)
{
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries << combo.itemText(i);
    return entries;
}

// The columns of an entry's picture that differ from its background.
QList<int> InkColumns(const QImage &image, QRect area)
{
    QList<int> columns;
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (image.pixel(x, y) != background) {
                columns << x;
                break;
            }
    return columns;
}

} // namespace

// The font picker: its sorted list with font type bits, selection by name,
// entry fonts and heights per mode, the list's width, how entries are drawn,
// and the Korean fonts that stand in for the stored Windows names.
class TestFontPickerCombo : public QObject
{
    Q_OBJECT
private slots:
    void sortedAndSelected_data();
    void sortedAndSelected();
    void entryFontsAndHeights();
    void widthsPerMode();
    void drawsMarkAndName();
    void sampleShowsHangul();
    void installedFonts();
    void koreanStandIns();
};

void TestFontPickerCombo::sortedAndSelected_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selected");
    QTest::addRow("first is prefix of second") << "Arial" << "Arial Black";
    QTest::addRow("exact, other case") << "courier" << "Courier";
    QTest::addRow("beginning of a name") << "DejaV" << "DejaVu Sans";
    QTest::addRow("Korean") << "굴림체" << "굴림체";
    QTest::addRow("not installed") << "Verdana" << "";
    QTest::addRow("no name") << "" << "";
}

void TestFontPickerCombo::sortedAndSelected()
{
    QFETCH(QString, name);
    QFETCH(QString, selected);
    CFakeFontPicker picker;
    picker.FillFonts(name);
    QCOMPARE(Entries(picker), (QStringList{"arial", "Arial Black", "Courier", "DejaVu Sans", "굴림체"}));
    QCOMPARE(picker.itemData(2, CFontPickerCombo::ItemDataRole).toInt(), CFontPickerCombo::RasterFontType);
    QCOMPARE(picker.itemData(4, CFontPickerCombo::ItemDataRole).toInt(), CFontPickerCombo::TrueTypeFontType);
    QCOMPARE(picker.currentText(), selected);
    QCOMPARE(picker.currentIndex() == -1, selected.isEmpty());

    // A second fill starts afresh.
    picker.m_fonts.removeLast();
    picker.FillFonts(name);
    QCOMPARE(picker.count(), 4);
}

void TestFontPickerCombo::entryFontsAndHeights()
{
    CFakeFontPicker picker;
    QCOMPARE(picker.Mode(), int(NameThenSample));
    QCOMPARE(picker.FontHeight(), 16);
    QCOMPARE(picker.SampleText(), QStringLiteral("abAB가나12"));
    picker.FillFonts();
    QCOMPARE(picker.EntryFont(QStringLiteral("Courier"))->pixelSize(), 16);

    // As the settings dialog sets it up: the height waits for the refill
    // that the mode change does.
    picker.SetFontHeight(14, false);
    QCOMPARE(picker.EntryFont(QStringLiteral("Courier"))->pixelSize(), 16);
    picker.SetMode(NameInFont, true);
    QCOMPARE(picker.count(), 5);
    const QFont *font = picker.EntryFont(QStringLiteral("Courier"));
    QVERIFY(font);
    QCOMPARE(font->pixelSize(), 14);
    QCOMPARE(font->family(), QStringLiteral("Courier"));
    QCOMPARE(font->weight(), QFont::Normal);
    // Every entry is 18 pixels high, whatever font it shows.
    for (int row = 0; row < picker.count(); ++row)
        QCOMPARE(picker.view()->sizeHintForRow(row), 18);

    // Plain names need no entry fonts; a mode set again changes nothing.
    picker.SetMode(NamePlain, true);
    QVERIFY(!picker.EntryFont(QStringLiteral("Courier")));
    picker.FillFonts(QStringLiteral("Courier"));
    picker.SetMode(NamePlain, true);
    QCOMPARE(picker.currentText(), QStringLiteral("Courier"));
}

void TestFontPickerCombo::widthsPerMode()
{
    CFakeFontPicker picker;
    picker.resize(120, 24);
    picker.FillFonts(); // mode 2: names and samples measured
    const int name = picker.MaxNameWidth();
    const int sample = picker.MaxSampleWidth();
    QVERIFY(name >= QFontMetrics(picker.font()).horizontalAdvance(QStringLiteral("Arial Black")));
    QVERIFY(sample > 0);
    const int scrollBar = picker.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QCOMPARE(picker.DroppedWidth(), scrollBar + 15 + name + sample + 20);
    picker.showPopup();
    QCOMPARE(picker.view()->minimumWidth(), picker.DroppedWidth());
    picker.hidePopup();

    picker.SetMode(NameInFont, true);
    QCOMPARE(picker.MaxNameWidth(), 0);
    QCOMPARE(picker.MaxSampleWidth(), 0);
    // The list keeps the control's width.
    picker.showPopup();
    QVERIFY(picker.view()->width() >= picker.width() - 2);
    picker.hidePopup();
}

void TestFontPickerCombo::drawsMarkAndName()
{
    CFakeFontPicker picker;
    picker.SetFontHeight(14, false);
    picker.SetMode(NamePlain, true);
    const auto draw = [&picker](const QString &name) {
        QImage image(200, 18, QImage::Format_RGB32);
        image.fill(picker.palette().color(QPalette::Base));
        QPainter painter(&image);
        picker.DrawItem(painter, image.rect(), picker.findText(name), false, false, false);
        return image;
    };
    const QImage trueType = draw(QStringLiteral("DejaVu Sans"));
    const QImage raster = draw(QStringLiteral("Courier"));
    // The mark lies within (5, 4) to (19, 15), and only outline fonts have it.
    QCOMPARE(InkColumns(trueType, QRect(0, 0, 25, 18)).first(), 5);
    QVERIFY(InkColumns(trueType, QRect(0, 0, 25, 18)).last() <= 19);
    QVERIFY(InkColumns(raster, QRect(0, 0, 25, 18)).isEmpty());
    // Names begin 25 pixels in, with the mark or without.
    QVERIFY(InkColumns(trueType, QRect(20, 0, 180, 18)).first() >= 25);
    QVERIFY(InkColumns(raster, QRect(20, 0, 180, 18)).first() >= 25);
    QVERIFY(InkColumns(raster, QRect(20, 0, 180, 18)).first() <= 28);
    // The closed control draws nothing for no selection (index -1).
    QImage empty(200, 18, QImage::Format_RGB32);
    empty.fill(Qt::white);
    {
        QPainter painter(&empty);
        picker.DrawItem(painter, empty.rect(), -1, true, false, true);
    }
    QVERIFY(InkColumns(empty, empty.rect()).isEmpty());
}

void TestFontPickerCombo::sampleShowsHangul()
{
    // A family without Hangul of its own still shows the sample's Hangul,
    // taken from a Korean font.
    CFontPickerCombo picker;
    picker.FillFonts();
    const QString latinOnly = QStringLiteral("DejaVu Sans Mono");
    if (!QFontDatabase::families().contains(latinOnly))
        QSKIP("DejaVu Sans Mono is not installed");
    QTextLayout layout(picker.SampleText(), *picker.EntryFont(latinOnly));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool hangulShown = false;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        if (!font.supportedWritingSystems().contains(QFontDatabase::Korean))
            continue;
        QVERIFY(!run.glyphIndexes().contains(0));
        hangulShown = run.glyphIndexes().size() >= 2;
    }
    QVERIFY(hangulShown);
}

void TestFontPickerCombo::installedFonts()
{
    CFontPickerCombo picker;
    picker.FillFonts(QStringLiteral("NanumGothicCoding"));
    QCOMPARE(picker.currentText(), QStringLiteral("NanumGothicCoding"));
    QCOMPARE(picker.currentData(CFontPickerCombo::ItemDataRole).toInt(), CFontPickerCombo::TrueTypeFontType);
    QCOMPARE(picker.count(), int(QFontDatabase::families().size()));
    // Sorted without regard to case.
    const QStringList entries = Entries(picker);
    for (int i = 1; i < entries.size(); ++i)
        QVERIFY(QString::compare(entries[i - 1], entries[i], Qt::CaseInsensitive) <= 0);

    // Drawn by us, read by assistive tools as an ordinary combo box.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&picker);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::ComboBox);
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("NanumGothicCoding"));
}

void TestFontPickerCombo::koreanStandIns()
{
    InstallFontSubstitutions();
    if (KoreanFixedFamily().isEmpty())
        QSKIP("no installed font writes Korean");
    const QFont displayFont(QStringLiteral("굴림체"), 9);
    QCOMPARE(QFontInfo(displayFont).family(), KoreanFixedFamily());
    // Fixed width: Latin letters alike, a Hangul syllable two of them.
    const QFontMetrics metrics(displayFont);
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("WWWW")));
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("가")), 2 * metrics.horizontalAdvance(QStringLiteral("a")));
    const QFontInfo dialog(QFont(QStringLiteral("MS Shell Dlg"), 8));
    QCOMPARE(dialog.family(), KoreanDialogFamily());
    QVERIFY(QFontDatabase::writingSystems(dialog.family()).contains(QFontDatabase::Korean));
    // Calling again adds nothing.
    InstallFontSubstitutions();
    QCOMPARE(QFont::substitutes(QStringLiteral("굴림체")), QStringList{KoreanFixedFamily().toLower()});
}

QTEST_MAIN(TestFontPickerCombo)
#include "tst_fontpickercombo.moc"
