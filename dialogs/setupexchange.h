#pragma once

#include <QString>

#include <optional>

// How the settings dialog turns its fields into numbers and back. The rules are
// those of the C library's scanf, so that what a user typed before keeps its
// meaning: leading white space is skipped, anything after the number is ignored.

// The first 399 characters scanned as one floating-point number ("%lf"):
// ".5" is 0.5, "3s" is 3, "" and "abc" are none. Independent of the locale.
std::optional<double> ScanFloat(const QString &text);
// The first 63 characters scanned as one decimal integer ("%d"). A number too
// large for an int saturates at INT_MAX (INT_MIN), so it fails a range check
// instead of wrapping into the range.
std::optional<int> ScanInt(const QString &text);
// "%.*g" with precision 6: 1 is "1", 0.5 is "0.5", 0.7f is "0.7".
QString FormatFloat(double value);

// The limits the dialog enforces.
inline constexpr double kMinRefreshPeriod = 0.5;
inline constexpr double kMaxRefreshPeriod = 10.0;
inline constexpr int kMinReadBufferSize = 1000;
inline constexpr int kMaxReadBufferSize = 1000000;

// What the user typed and ticked, as the controls hold it.
struct SetupFieldTexts
{
    QString refreshPeriod;
    QString readBufferSize;
    QString fontPoints;
    int msgOnWrapCheck = 0;
    int wordWrapCheck = 0;
};

// The dialog's fields that the read direction fills.
struct SetupFieldValues
{
    float refreshPeriod = 0.0f;
    int readBufferSize = 0;
    int fontPoints = 0;
    int msgOnWrapCheck = 0;
    int wordWrap = 0;
};

enum class SetupField { None, RefreshPeriod, ReadBufferSize, FontPoints };

struct SetupReadResult
{
    SetupField failed = SetupField::None; // the edit box to focus
    QString message;                      // what to tell the user
    bool ok() const { return failed == SetupField::None; }
};

// Reads the fields in the dialog's order: period, its range, buffer size, its
// range, font size, the two check boxes. The first failing step ends the read;
// the fields of that step and of every later one keep their values.
SetupReadResult ReadSetupFields(const SetupFieldTexts &texts, SetupFieldValues &values);

// A check box state as the dialog writes it to the control: 0, 1 or 2
// (indeterminate); anything else is 0.
inline int CheckStateForWrite(int value)
{
    return value >= 0 && value <= 2 ? value : 0;
}
