#include "platform/profile.h"

#include "platform/inicodec.h"
#include "platform/pathname.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <optional>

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
// QSettings keeps one parsed copy of the file per process and path. Every read
// outside a batch asks it to sync first: that costs one stat() while the file
// is unchanged and re-reads it when its size or time stamp changed, so a value
// written by another Lumvue is seen. A write outside a batch syncs at once; a
// batch syncs once at its end. QSettings takes a lock file, re-reads the file
// if it changed, merges this process's changes and replaces the file
// atomically, so two processes writing different values lose neither.
// (QSettings cannot see a change that keeps the file's size and falls into the
// same time-stamp tick as the previous write; settings are written far too
// rarely for that to matter.)
//
// The file's text is read and written by IniCodec (through a format registered
// with QSettings), not by QSettings' own INI code: that one takes a ';' inside a
// value for the start of a comment, and would drop the rest of a hand-written
// value and then write the shortened value back.
//
// Failures
// --------
// A file that cannot be read reads as nothing: every read gives its default.
// A write is only handed to QSettings when the file (or the folder that will
// hold it) can be written, because QSettings keeps a change that it failed to
// store in memory and writes it out with some later, successful write, over
// whatever another process stored meanwhile. A corrupt but writable file is
// rewritten with what could be parsed from it.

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
    // Bytes are a path that is not valid UTF-8 (see WriteProfileString).
    if (value.typeId() == QMetaType::QByteArray)
        return PathFromBytes(value.toByteArray());
    return value.toString();
}

// The file format: IniCodec's reading and writing under QSettings' locking,
// merging and atomic replacement.
bool ReadIni(QIODevice &device, QSettings::SettingsMap &map)
{
    IniCodec::Stats stats;
    map = IniCodec::Read(device.read(IniCodec::kMaxReadSize + 1), &stats);
    if (stats.nLongLines > 0 || stats.bCutShort) {
        // Once per file and process: the file is read at every change.
        static QMutex mutex;
        static QSet<QString> said;
        const auto *file = qobject_cast<const QFile *>(&device);
        const QString name = file ? file->fileName() : QString();
        const QMutexLocker lock(&mutex);
        if (!said.contains(name)) {
            said.insert(name);
            qWarning().noquote() << QStringLiteral("The settings file %1 holds %2: that part is not read, and the "
                                                   "next change of a setting leaves it out.")
                                        .arg(PathForDisplay(name),
                                             stats.bCutShort ? QStringLiteral("more than %1 bytes")
                                                                   .arg(IniCodec::kMaxReadSize)
                                                             : QStringLiteral("%1 lines longer than %2 bytes")
                                                                   .arg(stats.nLongLines)
                                                                   .arg(IniCodec::kMaxLineLength));
        }
    }
    return true;
}

bool WriteIni(QIODevice &device, const QSettings::SettingsMap &map)
{
    const QByteArray text = IniCodec::Write(map);
    return device.write(text) == text.size();
}

QSettings::Format IniFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), ReadIni, WriteIni, Qt::CaseSensitive);
    return format;
}

QString SaveErrorText(CProfile::SaveError error)
{
    return error == CProfile::SaveError::NotWritable
               ? QStringLiteral("the file or its folder cannot be written")
               : QStringLiteral("writing it failed (is the disk full?)");
}

} // namespace

struct CProfile::Impl
{
    QString m_strPath;
    // Kept for the life of the profile so that Qt's parsed copy of the file
    // stays in memory between calls; made again after a failed sync, since
    // QSettings::status() keeps the first error for the object's whole life.
    std::unique_ptr<QSettings> m_pSettings;
    int m_nBatchDepth = 0;
    bool m_bBatchFailed = false;   // a write of the open batch failed
    bool m_bBatchReportsSelf = true; // the outermost batch reports on stderr
    SaveError m_lastError = SaveError::None;
    bool m_bErrorSaid = false; // cleared by a successful write

    // While a batch is open the settings object is not synced, so only this
    // profile changes its names: they are listed once per batch, in this
    // index kept up to date, instead of at every write.
    struct NameIndex
    {
        QHash<QString, QStringList> groups; // case-folded section name -> stored groups
        QHash<QString, QHash<QString, QStringList>> keys; // stored group -> case-folded name -> stored keys
    };
    std::optional<NameIndex> m_index;

    static void InsertSorted(QStringList &list, const QString &name)
    {
        list.insert(std::lower_bound(list.begin(), list.end(), name), name);
    }
    // list with exact moved to its front, as Matching() orders.
    static QStringList ExactFirst(QStringList list, const QString &exact)
    {
        const qsizetype at = list.indexOf(exact);
        if (at > 0)
            list.move(at, 0);
        return list;
    }

    NameIndex &Index(QSettings &settings)
    {
        if (!m_index) {
            NameIndex index;
            for (const QString &group : settings.childGroups()) {
                index.groups[Folded(DecodeName(group))].append(group);
                settings.beginGroup(group);
                QHash<QString, QStringList> &keys = index.keys[group];
                for (const QString &key : settings.childKeys())
                    keys[Folded(DecodeName(key))].append(key);
                settings.endGroup();
            }
            m_index = std::move(index);
        }
        return *m_index;
    }

    QStringList Groups(QSettings &settings, const QString &section)
    {
        if (m_nBatchDepth == 0)
            return MatchingGroups(settings, section);
        return ExactFirst(Index(settings).groups.value(Folded(section)), EncodeName(section, NameKind::Section));
    }

    QStringList Keys(QSettings &settings, const QString &group, const QString &entry)
    {
        if (m_nBatchDepth == 0)
            return MatchingKeys(settings, group, entry);
        return ExactFirst(Index(settings).keys.value(group).value(Folded(entry)), EncodeName(entry, NameKind::Value));
    }

    void SetValue(QSettings &settings, const QString &group, const QString &key, const QVariant &value)
    {
        settings.setValue(Join(group, key), value);
        if (!m_index)
            return;
        auto groupKeys = m_index->keys.find(group);
        if (groupKeys == m_index->keys.end() || groupKeys->isEmpty()) {
            InsertSorted(m_index->groups[Folded(DecodeName(group))], group);
            groupKeys = m_index->keys.insert(group, {});
        }
        QStringList &spellings = (*groupKeys)[Folded(DecodeName(key))];
        if (!spellings.contains(key))
            InsertSorted(spellings, key);
    }

    void Remove(QSettings &settings, const QString &group, const QString &key)
    {
        settings.remove(Join(group, key));
        if (!m_index)
            return;
        auto groupKeys = m_index->keys.find(group);
        if (groupKeys == m_index->keys.end())
            return;
        const QString folded = Folded(DecodeName(key));
        auto spellings = groupKeys->find(folded);
        if (spellings != groupKeys->end()) {
            spellings->removeAll(key);
            if (spellings->isEmpty())
                groupKeys->erase(spellings);
        }
        if (groupKeys->isEmpty()) {
            m_index->keys.erase(groupKeys);
            const QString foldedGroup = Folded(DecodeName(group));
            QStringList &groups = m_index->groups[foldedGroup];
            groups.removeAll(group);
            if (groups.isEmpty())
                m_index->groups.remove(foldedGroup);
        }
    }

    // A settings object that met an error (a directory in place of the file,
    // say) goes: it would report that error at every later sync.
    void DropIfFailed()
    {
        if (m_pSettings && m_pSettings->status() != QSettings::NoError) {
            m_pSettings.reset();
            m_index.reset();
        }
    }

    QSettings &Settings()
    {
        if (m_nBatchDepth == 0)
            DropIfFailed();
        if (!m_pSettings)
            m_pSettings = std::make_unique<QSettings>(m_strPath, IniFormat());
        else if (m_nBatchDepth == 0)
            m_pSettings->sync();
        return *m_pSettings;
    }

    void Failed(SaveError error, bool reportsSelf)
    {
        m_lastError = error;
        if (m_nBatchDepth > 0) {
            m_bBatchFailed = true;
            return;
        }
        if (reportsSelf && !m_bErrorSaid) {
            m_bErrorSaid = true;
            qWarning().noquote() << QStringLiteral("lumvue: the settings could not be saved to %1: %2.")
                                        .arg(PathForDisplay(m_strPath), SaveErrorText(error));
        }
    }

    void Succeeded()
    {
        m_lastError = SaveError::None;
        m_bErrorSaid = false;
    }

    // Stores what the settings object holds; false when that failed. A
    // success says that writing works again unless some write was refused.
    bool Sync(bool reportsSelf, bool allWritten = true)
    {
        if (!m_pSettings)
            return allWritten;
        m_pSettings->sync();
        if (m_pSettings->status() == QSettings::NoError) {
            if (allWritten)
                Succeeded();
            return allWritten;
        }
        m_pSettings.reset();
        m_index.reset();
        Failed(CanWrite(m_strPath) ? SaveError::WriteFailed : SaveError::NotWritable, reportsSelf);
        return false;
    }

    // The stored value for the section and entry, or an invalid variant.
    QVariant Find(const QString &section, const QString &entry)
    {
        QSettings &settings = Settings();
        QVariant value =
            settings.value(Join(EncodeName(section, NameKind::Section), EncodeName(entry, NameKind::Value)));
        if (!value.isValid()) {
            for (const QString &group : Groups(settings, section)) {
                const QStringList keys = Keys(settings, group, entry);
                if (!keys.isEmpty()) {
                    value = settings.value(Join(group, keys.first()));
                    break;
                }
            }
        }
        // A value in a form the reader keeps without understanding is no value.
        if (value.metaType() == QMetaType::fromType<CIniRawValue>())
            return QVariant();
        return value;
    }

    bool Write(const QString &section, const QString &entry, const QVariant &value)
    {
        if (section.size() > kMaxNameLength || entry.size() > kMaxNameLength
            || (value.typeId() == QMetaType::QString && value.toString().size() > kMaxValueLength)
            || (value.typeId() == QMetaType::QByteArray && value.toByteArray().size() > kMaxValueLength))
            return false;
        if (!CanWrite(m_strPath)) {
            Failed(SaveError::NotWritable, true);
            return false;
        }
        QSettings &settings = Settings();
        // The value keeps the first spelling found, in the first spelling of the
        // section. Only a hand-edited file holds more than one spelling of a
        // name: the others go, so that every lookup finds this value.
        QString targetGroup, targetKey;
        bool changed = false;
        const QStringList groups = Groups(settings, section);
        for (const QString &group : groups) {
            for (const QString &key : Keys(settings, group, entry)) {
                if (targetKey.isEmpty()) {
                    targetGroup = group;
                    targetKey = key;
                } else {
                    Remove(settings, group, key);
                    changed = true;
                }
            }
        }
        if (targetKey.isEmpty()) {
            targetGroup = groups.isEmpty() ? EncodeName(section, NameKind::Section) : groups.first();
            targetKey = EncodeName(entry, NameKind::Value);
            changed = true;
        } else if (!changed) {
            // The same text in the file: nothing to store.
            const QVariant stored = settings.value(Join(targetGroup, targetKey));
            changed = IniCodec::ValueText(stored) != IniCodec::ValueText(value);
        }
        if (!changed)
            return true;
        SetValue(settings, targetGroup, targetKey, value);
        return m_nBatchDepth > 0 || Sync(true);
    }

    bool Delete(const QString &section, const QString &entry)
    {
        if (!CanWrite(m_strPath)) {
            Failed(SaveError::NotWritable, true);
            return false;
        }
        QSettings &settings = Settings();
        bool found = false;
        for (const QString &group : Groups(settings, section)) {
            for (const QString &key : Keys(settings, group, entry)) {
                Remove(settings, group, key);
                found = true;
            }
        }
        if (!found)
            return false;
        return m_nBatchDepth > 0 || Sync(true);
    }

    QStringList Names(const QString &section)
    {
        QSettings &settings = Settings();
        QStringList names;
        QSet<QString> folded; // spellings already listed, in case-folded form
        for (const QString &group : Groups(settings, section)) {
            QStringList keys;
            if (m_nBatchDepth > 0) {
                for (const QStringList &spellings : Index(settings).keys.value(group))
                    keys += spellings;
            } else {
                settings.beginGroup(group);
                keys = settings.childKeys();
                settings.endGroup();
            }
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

CProfile::Batch::Batch(CProfile *profile, Report report)
    : m_pProfile(profile), m_report(report)
{
    if (!m_pProfile)
        return;
    Impl &d = *m_pProfile->d;
    if (d.m_nBatchDepth++ == 0) {
        d.DropIfFailed();
        d.m_bBatchFailed = false;
        d.m_bBatchReportsSelf = report == Report::OnStandardError;
    }
}

CProfile::Batch::~Batch()
{
    Commit();
}

bool CProfile::Batch::Commit()
{
    if (!m_pProfile)
        return false;
    if (!m_bOpen)
        return m_pProfile->d->m_lastError == SaveError::None;
    m_bOpen = false;
    Impl &d = *m_pProfile->d;
    if (--d.m_nBatchDepth > 0)
        return !d.m_bBatchFailed;
    d.m_index.reset();
    const bool reportsSelf = d.m_bBatchReportsSelf;
    const bool allWritten = !d.m_bBatchFailed;
    const bool stored = d.Sync(reportsSelf, allWritten);
    if (!allWritten)
        d.Failed(d.m_lastError == SaveError::None ? SaveError::NotWritable : d.m_lastError, reportsSelf);
    return stored;
}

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
    return file.isFile() && file.isReadable();
}

CProfile::SaveError CProfile::LastSaveError() const
{
    return d->m_lastError;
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

CBytePath CProfile::GetProfilePath(const QString &section, const QString &entry) const
{
    const QVariant value = d->Find(section, entry);
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return CBytePath::FromBytes(value.toByteArray());
    return CBytePath::FromText(value.toString());
}

bool CProfile::WriteProfilePath(const QString &section, const QString &entry, const CBytePath &path)
{
    return WriteProfileString(section, entry, path.ToText());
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

bool CProfile::SameValueName(const QString &a, const QString &b)
{
    return a.size() == b.size() && Folded(a) == Folded(b);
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
