/*
 * Keeps flat key-value settings in one INI file per suite. Each key passes through one mapping on
 * its way into the store, and the key listing undoes it; the typed getters all go through the same
 * untyped lookup and convert its result. A write is skipped when the store already holds the
 * value. Otherwise it is synced before the call returns, as a removal is, so that another process
 * can read it.
 */
#include "platform/UserDefaults.h"

#include "platform/FileLocations.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// QSettings treats "/" as a group separator; keys of the design are flat.
QString storedKey(const QString &key)
{
    // "a/b" is stored as "a\x1fb", and keys() turns it back. A key must therefore not contain
    // U+001F itself, or it would be listed with a slash.
    QString k = key;
    return k.replace(QLatin1Char('/'), QLatin1Char('\x1f'));
}

// Whether storing `value` would put into the file what it holds: the file gives numbers,
// flags and a list of one back as their text.
bool holdsAlready(const QVariant &old, const QVariant &value)
{
    // A value set earlier in this process can still have its own type, so it is compared as it is.
    if (old.metaType() == value.metaType())
        return old == value;
    // Only text can stand for another type: an Int 1 held where a Double 1 is to be stored counts
    // as different and is written.
    if (old.metaType().id() != QMetaType::QString)
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        // A Bool true has the text "true" and a Double 1 the text "1", so a held "1.0" does not
        // match and is written anew.
        return old.toString() == value.toString();
    case QMetaType::QStringList:
        // A held "a" equals the list { "a" }; an empty list or one of two entries never equals a
        // single text.
        return QStringList { old.toString() } == value.toStringList();
    default:
        // Other types, such as byte arrays, are written again: that costs a write but loses no
        // change.
        return false;
    }
}

} // namespace

QString UserDefaults::filePathForSuite(const QString &suite)
{
    if (suite == appGroupSuite)
        return FileLocations::appGroupContainer() + QStringLiteral("/Preferences/") + suite + QStringLiteral(".ini");
    // The unnamed suite is the standard one, so a suite named "Glimmet" would share its file.
    const QString name = suite.isEmpty() ? QStringLiteral("Glimmet") : suite;
    return FileLocations::config() + QStringLiteral("/Glimmet/") + name + QStringLiteral(".ini");
}

UserDefaults::UserDefaults(const QString &suite)
{
    const QString path = filePathForSuite(suite);
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// Defined here because the header only declares QSettings, and unique_ptr needs the complete type
// to delete it.
UserDefaults::~UserDefaults() = default;

UserDefaults &UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

QStringList UserDefaults::keys() const
{
    QStringList keys = m_settings->allKeys();
    for (QString &key : keys)
        key.replace(QLatin1Char('\x1f'), QLatin1Char('/'));
    return keys;
}

bool UserDefaults::contains(const QString &key) const
{
    return m_settings->contains(storedKey(key));
}
QVariant UserDefaults::value(const QString &key) const
{
    return m_settings->value(storedKey(key));
}

bool UserDefaults::boolValue(const QString &key, bool defaultValue) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return defaultValue;
    // The ini format hands Booleans back as text.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("no") || s == QLatin1String("0"))
            return false;
        // Unknown text, such as "maybe", counts like an absent key.
        return defaultValue;
    }
    return v.toBool();
}

double UserDefaults::doubleValue(const QString &key, double defaultValue) const
{
    bool ok = false;
    // An absent key gives an invalid variant, which fails to convert just as "abc" does, so both
    // yield the default; "0.5" yields 0.5.
    const double d = value(key).toDouble(&ok);
    return ok ? d : defaultValue;
}

QString UserDefaults::stringValue(const QString &key) const
{
    return value(key).toString();
}
QByteArray UserDefaults::dataValue(const QString &key) const
{
    return value(key).toByteArray();
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    const QString stored = storedKey(key);
    // Start-up stores many values as they already are; each write would rewrite and sync the file.
    if (m_settings->contains(stored) && holdsAlready(m_settings->value(stored), value))
        return;
    m_settings->setValue(stored, value);
    m_settings->sync();
}

void UserDefaults::remove(const QString &key)
{
    // QSettings also removes the keys grouped below a key. As slashes are never stored, removing
    // "a" leaves "a/b" alone.
    m_settings->remove(storedKey(key));
    m_settings->sync();
}

void UserDefaults::reload()
{
    m_settings->sync();
}
QString UserDefaults::filePath() const
{
    return m_settings->fileName();
}
