#include "platform/profile.h"

#include "platform/pathname.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>

// How names are kept in the file
// ------------------------------
// QSettings splits keys at '/' into groups (and documents '\' as a separator
// as well), it cannot hold an empty key, and it writes a group named "general"
// in any letter case as its own [General] section, which reads back as
// "General". Every other character survives its own escaping (Hangul becomes
// %UXXXX, blanks %20 and so on), so a name is stored as it is unless it
//   - is empty,
//   - contains '/' or '\',
//   - starts with the marker "%%", or
//   - is a section name spelt "general" in another letter case than "General".
// Such a name is stored as "%%" followed by the name with '%', '/' and '\'
// written as %25, %2F and %5C. A stored name that starts with the marker is
// always an encoded one, so the mapping is one to one: a name that merely looks
// encoded is itself encoded, and decoding gives it back unchanged.
//
// Letter case
// -----------
// QSettings compares keys case-sensitively on Linux; the registry this store
// replaces does not. Section and value names are therefore looked up by
// comparing the decoded names without regard to case, the exact spelling
// first. A write to a name that exists in another spelling replaces that
// value and keeps its original spelling, as the registry does.
//
// Other processes
// ---------------
// Qt keeps one parsed copy of the file per process and path. Every read asks
// QSettings to sync first: that costs one stat() while the file is unchanged
// and re-reads it when its size or time stamp changed, so a value written by
// another Lumvue is seen. Every write syncs at once; QSettings takes a lock
// file, re-reads the file if it changed, merges the one change and replaces the
// file atomically, so two processes writing different values lose neither.
// (QSettings cannot see a change that keeps the file's size and falls into the
// same time-stamp tick as the previous write; settings are written far too
// rarely for that to matter.)
//
// Failures
// --------
// A file that cannot be read or parsed reads as far as QSettings could parse
// it, which for a directory or an unreadable file is nothing: every read gives
// its default. A write is only handed to QSettings when the file (or the folder
// that will hold it) can be written, because QSettings keeps a change that it
// failed to store in memory and writes it out with some later, successful
// write, over whatever another process stored meanwhile. A corrupt but
// writable file is rewritten with what could be parsed from it. A file over
// kMaxFileSize is never handed to QSettings at all (its size is checked before
// every read and write, one stat() as sync() costs anyway).

namespace {

const QString kMarker = QStringLiteral("%%");

enum class NameKind { Section, Value };

bool NeedsEncoding(const QString &name, NameKind kind)
{
    if (name.isEmpty() || name.startsWith(kMarker) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        return true;
    const QLatin1String general("General");
    return kind == NameKind::Section && name.compare(general, Qt::CaseInsensitive) == 0 && name != general;
}

QString EncodeName(const QString &name, NameKind kind)
{
    if (!NeedsEncoding(name, kind))
        return name;
    QString result = kMarker;
    result.reserve(name.size() + 8);
    for (const QChar ch : name) {
        if (ch == QLatin1Char('%'))
            result += QLatin1String("%25");
        else if (ch == QLatin1Char('/'))
            result += QLatin1String("%2F");
        else if (ch == QLatin1Char('\\'))
            result += QLatin1String("%5C");
        else
            result += ch;
    }
    return result;
}

QString DecodeName(const QString &stored)
{
    if (!stored.startsWith(kMarker))
        return stored;
    QString result;
    result.reserve(stored.size());
    for (qsizetype i = kMarker.size(); i < stored.size(); ++i) {
        const QChar ch = stored.at(i);
        if (ch == QLatin1Char('%') && i + 2 < stored.size()) {
            const QStringView code = QStringView(stored).mid(i + 1, 2);
            // A sequence other than these three can only come from a hand-edited
            // file; it is kept as it stands.
            if (code == QLatin1String("25")) {
                result += QLatin1Char('%');
                i += 2;
                continue;
            }
            if (code == QLatin1String("2F")) {
                result += QLatin1Char('/');
                i += 2;
                continue;
            }
            if (code == QLatin1String("5C")) {
                result += QLatin1Char('\\');
                i += 2;
                continue;
            }
        }
        result += ch;
    }
    return result;
}

// The name with each UTF-16 unit replaced by its simple case folding: two
// names are the same value when their folded forms are equal. Like the
// registry, this works unit by unit, so "ß" and "SS" stay different names and
// characters outside the Basic Multilingual Plane are compared as they are.
QString Folded(const QString &name)
{
    QString result = name;
    for (QChar &ch : result)
        ch = ch.toCaseFolded();
    return result;
}

// The stored names among candidates whose decoded name equals name without
// regard to case; the exact spelling, if present, comes first.
QStringList Matching(const QStringList &candidates, const QString &name, NameKind kind)
{
    const QString stored = EncodeName(name, kind);
    const QString folded = Folded(name);
    QStringList result;
    for (const QString &candidate : candidates) {
        if (candidate == stored)
            result.prepend(candidate);
        else if (Folded(DecodeName(candidate)) == folded)
            result.append(candidate);
    }
    return result;
}

// The stored groups that hold the section, in lookup order.
QStringList MatchingGroups(QSettings &settings, const QString &section)
{
    return Matching(settings.childGroups(), section, NameKind::Section);
}

// The stored keys of one stored group that name the value, in lookup order.
QStringList MatchingKeys(QSettings &settings, const QString &group, const QString &entry)
{
    settings.beginGroup(group);
    const QStringList keys = settings.childKeys();
    settings.endGroup();
    return Matching(keys, entry, NameKind::Value);
}

QString Join(const QString &group, const QString &key)
{
    return group + QLatin1Char('/') + key;
}

// Whether QSettings can store the file: an existing regular file that is
// readable and writable in a writable folder, or a file that does not exist
// yet below a folder that exists (or can be made) and is writable. QSettings
// replaces the file through a temporary file and takes a lock file beside it,
// so the folder must be writable in either case. A file that cannot be read
// is left alone: QSettings would replace it with nothing but the new value.
bool CanWrite(const QString &path)
{
    const QFileInfo file(path);
    if (file.exists() || file.isSymLink()) {
        if (!file.isFile() || !file.isReadable() || !file.isWritable())
            return false;
    }
    QFileInfo dir(file.absolutePath());
    while (!dir.exists()) {
        if (dir.isSymLink())
            return false; // a dangling link: the folder cannot be created
        const QString parent = dir.absolutePath();
        if (parent == dir.absoluteFilePath())
            return false;
        dir = QFileInfo(parent);
    }
    return dir.isDir() && dir.isWritable();
}

QString ToText(const QVariant &value)
{
    // An unquoted value with commas in a hand-edited file comes back as a
    // list; put it together again.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", "));
    // Bytes are a path that is not valid UTF-8 (see WriteProfileString).
    if (value.typeId() == QMetaType::QByteArray)
        return PathFromBytes(value.toByteArray());
    return value.toString();
}

} // namespace

struct CProfile::Impl
{
    QString m_strPath;
    // Kept open for the life of the profile so that Qt's parsed copy of the
    // file stays in memory between calls. Made at the first read of a file
    // that is not too large, since QSettings parses the file when it is made.
    std::unique_ptr<QSettings> m_pSettings;
    // The file was found too large and the warning is out; cleared when it
    // is back within bounds, so that it is said again if it grows again.
    bool m_bTooLargeSaid = false;

    // Whether the file is too large to be touched; says so on standard error
    // the first time.
    bool TooLarge()
    {
        const QFileInfo file(m_strPath);
        const qint64 size = file.isFile() ? file.size() : 0;
        if (size <= kMaxFileSize) {
            m_bTooLargeSaid = false;
            return false;
        }
        if (!m_bTooLargeSaid) {
            m_bTooLargeSaid = true;
            qWarning().noquote() << QStringLiteral(
                                        "The settings file %1 is %2 bytes, more than the %3 it may have: it is "
                                        "neither read nor changed, and the defaults apply until it is smaller.")
                                        .arg(PathForDisplay(m_strPath))
                                        .arg(size)
                                        .arg(kMaxFileSize);
        }
        return true;
    }

    // The parsed file brought up to date, or null while the file is too large.
    QSettings *Settings()
    {
        if (TooLarge())
            return nullptr;
        if (m_pSettings)
            m_pSettings->sync();
        else
            m_pSettings = std::make_unique<QSettings>(m_strPath, QSettings::IniFormat);
        return m_pSettings.get();
    }

    // The stored value for the section and entry, or an invalid variant.
    QVariant Find(const QString &section, const QString &entry)
    {
        QSettings *pSettings = Settings();
        if (!pSettings)
            return QVariant();
        QSettings &settings = *pSettings;
        QVariant value =
            settings.value(Join(EncodeName(section, NameKind::Section), EncodeName(entry, NameKind::Value)));
        if (value.isValid())
            return value;
        for (const QString &group : MatchingGroups(settings, section)) {
            const QStringList keys = MatchingKeys(settings, group, entry);
            if (!keys.isEmpty())
                return settings.value(Join(group, keys.first()));
        }
        return QVariant();
    }

    bool Write(const QString &section, const QString &entry, const QVariant &value)
    {
        if (!CanWrite(m_strPath) || TooLarge())
            return false;
        // A settings object of its own per write: QSettings::status() keeps
        // the first error it met for the object's whole life.
        QSettings settings(m_strPath, QSettings::IniFormat);
        // The value keeps the first spelling found, in the first spelling of the
        // section. Only a hand-edited file holds more than one spelling of a
        // name: the others go, so that every lookup finds this value.
        QString target;
        for (const QString &group : MatchingGroups(settings, section)) {
            for (const QString &key : MatchingKeys(settings, group, entry)) {
                if (target.isEmpty())
                    target = Join(group, key);
                else
                    settings.remove(Join(group, key));
            }
        }
        if (target.isEmpty()) {
            const QStringList groups = MatchingGroups(settings, section);
            target = Join(groups.isEmpty() ? EncodeName(section, NameKind::Section) : groups.first(),
                          EncodeName(entry, NameKind::Value));
        }
        settings.setValue(target, value);
        settings.sync();
        return settings.status() != QSettings::AccessError;
    }

    bool Delete(const QString &section, const QString &entry)
    {
        if (!CanWrite(m_strPath) || TooLarge())
            return false;
        QSettings settings(m_strPath, QSettings::IniFormat);
        bool found = false;
        for (const QString &group : MatchingGroups(settings, section)) {
            for (const QString &key : MatchingKeys(settings, group, entry)) {
                settings.remove(Join(group, key));
                found = true;
            }
        }
        if (!found)
            return false;
        settings.sync();
        return settings.status() != QSettings::AccessError;
    }

    QStringList Names(const QString &section)
    {
        QSettings *pSettings = Settings();
        if (!pSettings)
            return QStringList();
        QSettings &settings = *pSettings;
        QStringList names;
        QSet<QString> folded; // spellings already listed, in case-folded form
        for (const QString &group : MatchingGroups(settings, section)) {
            settings.beginGroup(group);
            const QStringList keys = settings.childKeys();
            settings.endGroup();
            for (const QString &key : keys) {
                QString name = DecodeName(key);
                const qsizetype before = folded.size();
                folded.insert(Folded(name));
                if (folded.size() != before)
                    names.append(std::move(name));
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

CProfile::CProfile(const QString &organization, const QString &application)
    : d(std::make_unique<Impl>())
{
    // The place QSettings(IniFormat, UserScope, organization, application)
    // uses, without its read-only fall-back files.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QLatin1String("/.config");
    d->m_strPath = folder + QLatin1Char('/') + organization + QLatin1Char('/') + application
                   + QLatin1String(".ini");
}

CProfile::CProfile(const QString &iniPath)
    : d(std::make_unique<Impl>())
{
    d->m_strPath = QFileInfo(iniPath).absoluteFilePath();
}

CProfile::~CProfile() = default;

QString CProfile::FileName() const
{
    return d->m_strPath;
}

bool CProfile::IsReadable() const
{
    const QFileInfo file(d->m_strPath);
    if (!file.exists() && !file.isSymLink())
        return true;
    return file.isFile() && file.isReadable() && !d->TooLarge();
}

// Text that is not a whole decimal number in the range of int (blanks around
// it are allowed) reads as the default, as does a missing value: the registry
// gives the default for a value that is not an integer, and nothing here
// guesses at what malformed text meant.
int CProfile::GetProfileInt(const QString &section, const QString &entry, int defaultValue) const
{
    const QVariant value = d->Find(section, entry);
    if (!value.isValid())
        return defaultValue;
    if (value.typeId() == QMetaType::Int)
        return value.toInt();
    bool ok = false;
    const int number = ToText(value).trimmed().toInt(&ok, 10);
    return ok ? number : defaultValue;
}

QString CProfile::GetProfileString(const QString &section, const QString &entry,
                                   const QString &defaultValue) const
{
    const QVariant value = d->Find(section, entry);
    return value.isValid() ? ToText(value) : defaultValue;
}

bool CProfile::WriteProfileInt(const QString &section, const QString &entry, int value)
{
    return d->Write(section, entry, QVariant(value));
}

bool CProfile::WriteProfileString(const QString &section, const QString &entry, const QString &value)
{
    // A file name that is not valid UTF-8 keeps its bytes: the INI file holds
    // text in UTF-8, which would replace them, so such a value goes in as bytes.
    if (PathHasEscapedBytes(value))
        return d->Write(section, entry, QVariant(PathToBytes(value)));
    return d->Write(section, entry, QVariant(value));
}

CProfile::Key CProfile::OpenSection(const QString &section)
{
    Key key;
    if (!d->Names(section).isEmpty()) {
        key.m_pProfile = this;
        key.m_strSection = section;
    }
    return key;
}

QStringList CProfile::ValueNames(const QString &section) const
{
    return d->Names(section);
}

int CProfile::Key::ValueCount() const
{
    return m_pProfile ? int(m_pProfile->d->Names(m_strSection).size()) : 0;
}

bool CProfile::Key::EnumValue(int index, QString &name) const
{
    name.clear();
    if (!m_pProfile || index < 0)
        return false;
    const QStringList names = m_pProfile->d->Names(m_strSection);
    if (index >= names.size())
        return false;
    name = names.at(index);
    return true;
}

QString CProfile::Key::QueryString(const QString &name, const QString &defaultValue) const
{
    return m_pProfile ? m_pProfile->GetProfileString(m_strSection, name, defaultValue) : defaultValue;
}

bool CProfile::Key::DeleteValue(const QString &name)
{
    return m_pProfile && m_pProfile->d->Delete(m_strSection, name);
}
