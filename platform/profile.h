#pragma once

#include "platform/bytepath.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// The per-user settings store: sections of named integer and string values,
// kept in one INI file. It behaves like the registry the settings were designed
// for: value names match without regard to letter case, and any character may
// appear in a section or value name. A write outside a Batch is on disk when
// the call returns; a Batch stores all of its writes in one pass at its end.
// An unreadable file reads as defaults; a failed write keeps the file as it
// was, and is said once (see Batch).
//
// The file is read for what it holds within bounds: a line longer than
// IniCodec::kMaxLineLength, and whatever lies beyond IniCodec::kMaxReadSize,
// is skipped (a warning on standard error names the file once), and the next
// write leaves it out. Nothing the program stores comes near either bound:
// names and values longer than kMaxNameLength and kMaxValueLength are refused.
//
// Names QSettings can hold as they are (letters, digits, inner blanks, Korean)
// are stored as plain QSettings stores them, so the file stays editable by hand;
// only names that need it are encoded.
class CProfile
{
public:
    // The registry's limit for value names.
    static constexpr qsizetype kMaxNameLength = 16383;
    // More than any path (PATH_MAX is 4096 bytes) and than a line edit holds.
    static constexpr qsizetype kMaxValueLength = 32767;

    enum class SaveError {
        None,
        NotWritable, // the file or its folder cannot be written, or is not a file
        WriteFailed, // writing the new file failed (the disk may be full)
    };

    // Holds the profile's writes while it lives and stores them in one pass
    // (atomically, and not at all when no value changed) when it ends.
    // Batches nest; the outermost one writes. A failure is said once on
    // standard error, or, with Report::ByCaller, left to the caller, who
    // asks Commit() and shows it to the user.
    class Batch
    {
    public:
        enum class Report { OnStandardError, ByCaller };
        explicit Batch(CProfile *profile, Report report = Report::OnStandardError);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        // Ends the batch; true when every write in it (and, for the outermost
        // batch, the file) was stored. A null profile stores nothing and fails.
        bool Commit();

    private:
        CProfile *m_pProfile;
        Report m_report;
        bool m_bOpen = true;
    };

    // The profile of the organisation and application under the user's
    // configuration folder: $XDG_CONFIG_HOME/<organization>/<application>.ini.
    CProfile(const QString &organization, const QString &application);
    // A profile kept in the given INI file (tests, tools).
    explicit CProfile(const QString &iniPath);
    ~CProfile();

    CProfile(const CProfile &) = delete;
    CProfile &operator=(const CProfile &) = delete;

    QString FileName() const;
    // False when the store exists but cannot be read (every read then gives
    // its default); a store that does not exist yet reads as empty and counts
    // as readable.
    bool IsReadable() const;
    // Why the last failed write failed; None once a write succeeds again.
    SaveError LastSaveError() const;

    int GetProfileInt(const QString &section, const QString &entry, int defaultValue) const;
    QString GetProfileString(const QString &section, const QString &entry,
                             const QString &defaultValue = QString()) const;
    // Both return false when the value could not be stored (or, in a batch,
    // will not be: the file cannot be written, or the name or value is too
    // long); callers may ignore it. A value equal to the stored one writes
    // nothing.
    bool WriteProfileInt(const QString &section, const QString &entry, int value);
    bool WriteProfileString(const QString &section, const QString &entry, const QString &value);
    // A file name, every byte kept: written as text when it is valid UTF-8,
    // as its bytes otherwise (see WriteProfileString); empty when absent.
    CBytePath GetProfilePath(const QString &section, const QString &entry) const;
    bool WriteProfilePath(const QString &section, const QString &entry, const CBytePath &path);

    // Registry-style access to one section as a key.
    // Opening fails while the section holds no value.
    class Key
    {
    public:
        bool IsOpen() const { return m_pProfile != nullptr; }
        // Number of values in the section, read afresh from the file.
        int ValueCount() const;
        // Name of the value at index (0-based, in a stable order), empty
        // string and false when index is out of range.
        bool EnumValue(int index, QString &name) const;
        QString QueryString(const QString &name, const QString &defaultValue = QString()) const;
        // Deletes the value; false when it does not exist or cannot be deleted.
        bool DeleteValue(const QString &name);
        void Close() { m_pProfile = nullptr; }

    private:
        friend class CProfile;
        CProfile *m_pProfile = nullptr;
        QString m_strSection;
    };
    Key OpenSection(const QString &section);

    // Every value name of a section as stored (original letter case).
    QStringList ValueNames(const QString &section) const;
    // a and b name the same value: they are equal without regard to case.
    static bool SameValueName(const QString &a, const QString &b);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
