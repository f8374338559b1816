/*
 * Maps the "SETUP" section of a CProfile to and from a CSetupSettings value. Load starts from the
 * struct's member defaults and replaces each one with the stored value. The interval, buffer size,
 * line cap, earlier chunk, earlier bound and spool size pass through IntInRange, while font, wrap
 * mode and flags are taken as stored. Save writes every field under the same keys, the encoding as
 * the name EncodingName gives, which EncodingFromName reads back. Clamped applies the same bounds
 * to a value built elsewhere.
 */
#include "platform/setupsettings.h"

#include "platform/profile.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kInterval = QStringLiteral("INTERVAL");
const QString kBufferSize = QStringLiteral("BUFFERSIZE");
const QString kFontName = QStringLiteral("FONTNAME");
const QString kFontSize = QStringLiteral("FONTSIZE");
const QString kMsgWhenFindEnd = QStringLiteral("MSGSHOWWHENFINDEND");
const QString kWrapMode = QStringLiteral("WRAPMODE");
const QString kEncoding = QStringLiteral("ENCODING");
const QString kMaxLines = QStringLiteral("MAXLINES");
const QString kKeepRotated = QStringLiteral("KEEPROTATED");
const QString kRestoreSession = QStringLiteral("RESTORESESSION");
const QString kBlinkOnFilter = QStringLiteral("BLINKONFILTER");
const QString kEarlierChunk = QStringLiteral("EARLIERCHUNK");
const QString kEarlierBound = QStringLiteral("EARLIERBOUND");
const QString kSpoolMegabytes = QStringLiteral("SPOOLMB");

// A number that must lie within [lowest, highest]: brought to the nearest
// bound, and text that is no number at all counts as 0. A number too large for
// any integer ("1e23", twenty digits) is still a large number: it goes to the
// upper bound, not to 0.
int IntInRange(const CProfile &profile, const QString &key, int defaultValue, int lowest, int highest)
{
    // The control-character fallback tells an absent key apart from any stored text, so only an
    // absent key takes the default, which is clamped too.
    const QString absent = QStringLiteral("\x01");
    const QString text = profile.GetProfileString(CSetupSettings::Section(), key, absent);
    if (text == absent)
        return std::clamp(defaultValue, lowest, highest);
    bool ok = false;
    // Whole numbers are parsed as 64-bit first, so "  250 " in [500, 10000] becomes 500 and
    // "99999999999" becomes the upper bound instead of failing as an int parse would.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (ok)
        return int(std::clamp<qlonglong>(value, lowest, highest));
    // Other text gets a floating-point parse: "1e23" clamps to highest, and "7.9" within [1, 1024]
    // truncates to 7 on the int conversion.
    const double number = text.trimmed().toDouble(&ok);
    // Text that is neither kind of number yields lowest. NaN is caught here because it compares
    // false to both bounds and would pass through the clamp unchanged.
    if (!ok || std::isnan(number))
        return lowest;
    return int(std::clamp<double>(number, lowest, highest));
}

} // namespace

QString CSetupSettings::EncodingName(Encoding encoding)
{
    // Cp949 falls out of the switch, so it and any value outside the three enumerators all give
    // "CP949".
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Auto:
        return QStringLiteral("auto");
    case Encoding::Cp949:
        break;
    }
    return QStringLiteral("CP949");
}

CSetupSettings::Encoding CSetupSettings::EncodingFromName(const QString &name)
{
    const QString trimmed = name.trimmed();
    // Only the two non-default names are matched, ignoring case and surrounding spaces: "utf-8 "
    // gives Utf8, while "CP949" or an unknown name gives Cp949.
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Auto})
        if (trimmed.compare(EncodingName(encoding), Qt::CaseInsensitive) == 0)
            return encoding;
    return Encoding::Cp949;
}

QString CSetupSettings::DefaultFontName()
{
    return QStringLiteral("굴림체");
}

QString CSetupSettings::Section()
{
    return QStringLiteral("SETUP");
}

CSetupSettings CSetupSettings::Load(const CProfile *profile)
{
    CSetupSettings settings;
    // The member defaults go through Clamped, so the result keeps the same bounds as a loaded one.
    if (!profile)
        return settings.Clamped();
    const QString section = Section();
    settings.nBufferSize = IntInRange(*profile, kBufferSize, settings.nBufferSize, kMinBufferSize, kMaxBufferSize);
    // Font name, font size and wrap mode are taken as stored, with no range check here or in
    // Clamped.
    settings.strFontName = profile->GetProfileString(section, kFontName, settings.strFontName);
    settings.nFontSize = profile->GetProfileInt(section, kFontSize, settings.nFontSize);
    settings.bMsgWhenFindEnd = profile->GetProfileInt(section, kMsgWhenFindEnd, 0) != 0;
    settings.nWrapMode = profile->GetProfileInt(section, kWrapMode, settings.nWrapMode);
    settings.nIntervalMs = IntInRange(*profile, kInterval, settings.nIntervalMs, kMinIntervalMs, kMaxIntervalMs);
    // The default is passed as its name, so an absent key parses back to Auto.
    settings.encoding = EncodingFromName(profile->GetProfileString(section, kEncoding, EncodingName(settings.encoding)));
    settings.nMaxLines = IntInRange(*profile, kMaxLines, settings.nMaxLines, 0, kMaxMaxLines);
    settings.bKeepRotated = profile->GetProfileInt(section, kKeepRotated, settings.bKeepRotated ? 1 : 0) != 0;
    settings.bRestoreSession = profile->GetProfileInt(section, kRestoreSession, 0) != 0;
    settings.bBlinkOnFilter = profile->GetProfileInt(section, kBlinkOnFilter, 0) != 0;
    settings.nEarlierChunkMb =
        IntInRange(*profile, kEarlierChunk, settings.nEarlierChunkMb, kMinEarlierChunkMb, kMaxEarlierChunkMb);
    settings.nEarlierBoundMb =
        IntInRange(*profile, kEarlierBound, settings.nEarlierBoundMb, kMinEarlierBoundMb, kMaxEarlierBoundMb);
    settings.nSpoolMegabytes =
        IntInRange(*profile, kSpoolMegabytes, settings.nSpoolMegabytes, kMinSpoolMegabytes, kMaxSpoolMegabytes);
    return settings;
}

CSetupSettings CSetupSettings::Clamped() const
{
    // Copying first lets the unbounded fields (font, wrap mode, encoding, flags) pass through
    // unchanged. The line cap's lower bound is 0, which keeps all lines.
    CSetupSettings settings = *this;
    settings.nIntervalMs = std::clamp(nIntervalMs, kMinIntervalMs, kMaxIntervalMs);
    settings.nBufferSize = std::clamp(nBufferSize, kMinBufferSize, kMaxBufferSize);
    settings.nMaxLines = std::clamp(nMaxLines, 0, kMaxMaxLines);
    settings.nEarlierChunkMb = std::clamp(nEarlierChunkMb, kMinEarlierChunkMb, kMaxEarlierChunkMb);
    settings.nEarlierBoundMb = std::clamp(nEarlierBoundMb, kMinEarlierBoundMb, kMaxEarlierBoundMb);
    settings.nSpoolMegabytes = std::clamp(nSpoolMegabytes, kMinSpoolMegabytes, kMaxSpoolMegabytes);
    return settings;
}

void CSetupSettings::Save(CProfile *profile) const
{
    if (!profile)
        return;
    const QString section = Section();
    profile->WriteProfileInt(section, kInterval, nIntervalMs);
    profile->WriteProfileInt(section, kBufferSize, nBufferSize);
    profile->WriteProfileString(section, kFontName, strFontName);
    profile->WriteProfileInt(section, kFontSize, nFontSize);
    profile->WriteProfileInt(section, kMsgWhenFindEnd, bMsgWhenFindEnd ? 1 : 0);
    profile->WriteProfileInt(section, kWrapMode, nWrapMode);
    profile->WriteProfileString(section, kEncoding, EncodingName(encoding));
    profile->WriteProfileInt(section, kMaxLines, nMaxLines);
    profile->WriteProfileInt(section, kKeepRotated, bKeepRotated ? 1 : 0);
    profile->WriteProfileInt(section, kRestoreSession, bRestoreSession ? 1 : 0);
    profile->WriteProfileInt(section, kBlinkOnFilter, bBlinkOnFilter ? 1 : 0);
    profile->WriteProfileInt(section, kEarlierChunk, nEarlierChunkMb);
    profile->WriteProfileInt(section, kEarlierBound, nEarlierBoundMb);
    profile->WriteProfileInt(section, kSpoolMegabytes, nSpoolMegabytes);
}

int CSetupSettings::IntervalMsFromSeconds(float seconds)
{
    // In double: the product of two floats would round 699.99998 up to 700.
    return static_cast<int>(static_cast<double>(seconds) * 1000.0);
}
