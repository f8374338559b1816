#include "res/fonts.h"

#include <QFont>
#include <QFontDatabase>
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

void InstallFontSubstitutions()
{
    const std::pair<QString, QString> substitutions[] = {{QStringLiteral("굴림체"), KoreanFixedFamily()},
                                                         {QStringLiteral("MS Shell Dlg"), KoreanDialogFamily()}};
    for (const auto &[name, family] : substitutions) {
        if (!family.isEmpty() && !QFont::substitutes(name).contains(family, Qt::CaseInsensitive))
            QFont::insertSubstitution(name, family);
    }
}
