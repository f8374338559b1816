#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// The per-user settings store: sections of named integer and string values,
// kept in one INI file. It behaves like the registry the settings were designed
// for: value names match without regard to letter case, any character may
// appear in a section or value name, a write is on disk when the call returns,
// and nothing here ever fails loudly (an unreadable file reads as defaults, a
// failed write is dropped).
//
// A file larger than kMaxFileSize is neither read nor written: parsing a file
// of many megabytes would hold up the start for seconds, and every write
// parses the whole file again. Every read then gives its default, every write
// fails, IsReadable() is false, and a warning on standard error names the file
// once. The file is left as it is, so nothing in it is lost; once it is
// smaller again (or gone), the profile reads and writes it as usual.
//
// Names QSettings can hold as they are (letters, digits, inner blanks, Korean)
// are stored as plain QSettings stores them, so the file stays editable by hand;
// only names that need it are encoded.
class CProfile
{
public:
    // Far more than any real profile needs (a few kilobytes, even with a long
    // favourites list), and little enough to parse in a fraction of a second
    // whatever its shape.
    static constexpr qint64 kMaxFileSize = 256 * 1024;

    // The profile of the organisation and application under the user's
    // configuration folder: $XDG_CONFIG_HOME/<organization>/<application>.ini.
    CProfile(const QString &organization, const QString &application);
    // A profile kept in the given INI file (tests, tools).
    explicit CProfile(const QString &iniPath);
    ~CProfile();

    CProfile(const CProfile &) = delete;
    CProfile &operator=(const CProfile &) = delete;

    QString FileName() const;
    // False when the store exists but cannot be read or is too large (every
    // read then gives its default); a store that does not exist yet reads as
    // empty and counts as readable.
    bool IsReadable() const;

    int GetProfileInt(const QString &section, const QString &entry, int defaultValue) const;
    QString GetProfileString(const QString &section, const QString &entry,
                             const QString &defaultValue = QString()) const;
    // Both return false when the value could not be stored; callers may ignore it.
    bool WriteProfileInt(const QString &section, const QString &entry, int value);
    bool WriteProfileString(const QString &section, const QString &entry, const QString &value);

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

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
