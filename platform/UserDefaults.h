#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSettings;

// One settings store per suite over QSettings. The standard suite and each named
// suite are files of their own; the app-group suite lives in the app-group folder
// so that the bridge program reads the same file.
class UserDefaults
{
public:
    static inline const QString appGroupSuite = QStringLiteral("group.app.glimmet");

    explicit UserDefaults(const QString &suite = {});
    ~UserDefaults();

    static UserDefaults &standard();

    [[nodiscard]] bool contains(const QString &key) const;
    [[nodiscard]] QVariant value(const QString &key) const;
    // A Boolean whose key is absent reads as `defaultValue`.
    [[nodiscard]] bool boolValue(const QString &key, bool defaultValue = false) const;
    [[nodiscard]] double doubleValue(const QString &key, double defaultValue = 0) const;
    [[nodiscard]] QString stringValue(const QString &key) const;
    [[nodiscard]] QByteArray dataValue(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // Every key the store holds.
    [[nodiscard]] QStringList keys() const;
    // Picks up writes that another process made to the same file.
    void reload();

    [[nodiscard]] QString filePath() const;
    static QString filePathForSuite(const QString &suite);

private:
    std::unique_ptr<QSettings> m_settings;
};
