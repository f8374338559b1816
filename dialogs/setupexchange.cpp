/*
 * Turns the settings dialog's texts into numbers with the C library's parsers in the C locale and
 * checks them in a fixed order. ScanFloat and ScanInt cut the text short, convert it to UTF-8 and
 * parse it with strtod_l and strtoll_l. ReadSetupFields uses them, storing each value in the
 * output before its range check. It returns the first failing field together with the message to
 * show.
 */
#include "dialogs/setupexchange.h"

#include <climits>
#include <cstdlib>
#include <locale.h>

namespace {

// The C locale, whatever the program's locale is: "0.5" must read as one half
// for a user whose locale writes "0,5".
locale_t CLocale()
{
    // Created on the first call and shared by every later call; it is never freed.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

QByteArray Head(const QString &text, qsizetype maxChars)
{
    // Characters outside ASCII are never part of a number, so they end the
    // scan wherever they stand.
    return text.left(maxChars).toUtf8();
}

} // namespace

std::optional<double> ScanFloat(const QString &text)
{
    const QByteArray head = Head(text, 399);
    char *end = nullptr;
    const double value = strtod_l(head.constData(), &end, CLocale());
    // Nothing consumed means no number, so "abc" fails while "3s" gives 3.
    if (end == head.constData())
        return std::nullopt;
    return value;
}

std::optional<int> ScanInt(const QString &text)
{
    const QByteArray head = Head(text, 63);
    char *end = nullptr;
    // Base 10 only, so "0x10" reads as 0.
    const long long value = strtoll_l(head.constData(), &end, 10, CLocale());
    if (end == head.constData())
        return std::nullopt;
    // "3000000000" becomes INT_MAX and then fails the buffer range check instead of wrapping into
    // it.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

QString FormatFloat(double value)
{
    return QString::asprintf("%.*g", 6, value);
}

SetupReadResult ReadSetupFields(const SetupFieldTexts &texts, SetupFieldValues &values)
{
    const std::optional<double> period = ScanFloat(texts.refreshPeriod);
    if (!period)
        return {SetupField::RefreshPeriod, QStringLiteral("Please enter a number.")};
    // The value is narrowed to float before the range check and stays stored even when the check
    // fails.
    values.refreshPeriod = float(*period);
    // Written so that "nan" fails as well.
    if (!(values.refreshPeriod >= float(kMinRefreshPeriod) && values.refreshPeriod <= float(kMaxRefreshPeriod)))
        return {SetupField::RefreshPeriod, QStringLiteral("Please enter a number between %1 and %2.")
                                               .arg(FormatFloat(kMinRefreshPeriod), FormatFloat(kMaxRefreshPeriod))};

    const std::optional<int> bufferSize = ScanInt(texts.readBufferSize);
    if (!bufferSize)
        return {SetupField::ReadBufferSize, QStringLiteral("Please enter an integer.")};
    values.readBufferSize = *bufferSize;
    if (values.readBufferSize < kMinReadBufferSize || values.readBufferSize > kMaxReadBufferSize)
        return {SetupField::ReadBufferSize, QStringLiteral("Please enter an integer between %1 and %2.")
                                                .arg(kMinReadBufferSize)
                                                .arg(kMaxReadBufferSize)};

    const std::optional<int> fontPoints = ScanInt(texts.fontPoints);
    if (!fontPoints)
        return {SetupField::FontPoints, QStringLiteral("Please enter an integer.")};
    // The font size has no range check, so any int, including 0 or a negative number, passes.
    values.fontPoints = *fontPoints;

    // The check box states are copied without any check.
    values.msgOnWrapCheck = texts.msgOnWrapCheck;
    values.wordWrap = texts.wordWrapCheck;
    return {};
}
