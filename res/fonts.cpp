/*
 * Picks installed families, once per process, to show Korean text in a fixed-width face and a
 * dialog face, and one family whose backslash is not drawn as a currency sign.
 * InstallFontSubstitutions maps the stored Windows names to the first two. The choices are kept in
 * function statics, so fonts installed later are not seen.
 */
#include "res/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace {

// The first installed of the preferred families; else the first family that
// writes Korean and is (not) fixed width as asked; else any that writes Korean.
QString ChooseKoreanFamily(std::initializer_list<const char16_t *> preferred, bool fixedPitch)
{
    const QStringList families = QFontDatabase::families(QFontDatabase::Korean);
    for (const char16_t *name : preferred) {
        const QString family = QString::fromUtf16(name);
        // Matched without regard to case; the preferred spelling is returned.
        if (families.contains(family, Qt::CaseInsensitive))
            return family;
    }
    for (const QString &family : families)
        if (QFontDatabase::isFixedPitch(family) == fixedPitch)
            return family;
    return families.isEmpty() ? QString() : families.constFirst();
}

} // namespace

QString KoreanFixedFamily()
{
    static const QString family =
        ChooseKoreanFamily({u"NanumGothicCoding", u"D2Coding", u"Noto Sans Mono CJK KR", u"UnDotum"}, true);
    return family;
}

QString KoreanDialogFamily()
{
    static const QString family =
        ChooseKoreanFamily({u"NanumGothic", u"NanumBarunGothic", u"Noto Sans CJK KR", u"UnDotum"}, false);
    return family;
}

bool DrawsBackslash(const QString &family)
{
    QFont font(family);
    font.setPixelSize(32);
    const QRawFont raw = QRawFont::fromFont(font);
    // When the family is not installed, Qt gives another font, and its different name rejects the
    // family.
    if (!raw.isValid() || raw.familyName().compare(family, Qt::CaseInsensitive) != 0)
        return false;
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUtf16(u"\\\u20A9\u00A5"));
    if (glyphs.size() != 3 || glyphs[0] == 0)
        return false;
    const QPainterPath backslash = raw.pathForGlyph(glyphs[0]);
    // Glyph index 0 means the face lacks that sign, which is no clash; a sign that shares the
    // backslash's glyph or outline means the backslash looks like it.
    for (const quint32 other : {glyphs[1], glyphs[2]})
        if (other != 0 && (other == glyphs[0] || raw.pathForGlyph(other) == backslash))
            return false;
    return true;
}

QString BackslashFamily()
{
    static const QString family = [] {
        QStringList candidates{KoreanFixedFamily(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
                               QStringLiteral("DejaVu Sans Mono")};
        // Every other fixed-width family follows, in database order; a name tried twice only costs
        // a second check.
        for (const QString &name : QFontDatabase::families())
            if (QFontDatabase::isFixedPitch(name))
                candidates.append(name);
        for (const QString &name : std::as_const(candidates))
            if (!name.isEmpty() && DrawsBackslash(name))
                return name;
        return QString();
    }();
    return family;
}

void InstallFontSubstitutions()
{
    const std::pair<QString, QString> substitutions[] = {{QStringLiteral("굴림체"), KoreanFixedFamily()},
                                                         {QStringLiteral("MS Shell Dlg"), KoreanDialogFamily()}};
    for (const auto &[name, family] : substitutions) {
        // Skipping an empty family, and one already substituted, keeps a second call from adding
        // it again.
        if (!family.isEmpty() && !QFont::substitutes(name).contains(family, Qt::CaseInsensitive))
            QFont::insertSubstitution(name, family);
    }
}
