#pragma once

#include "platform/gui/FontSystem.h"
#include "tests/support/SpinUntil.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace FontTests {

// Points an environment variable elsewhere for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QString &value);
    ~ScopedEnv();

private:
    const char *m_name;
    QByteArray m_old;
    bool m_wasSet;
};

// A fresh Caches folder, Application Support folder and resources folder per test.
class FontSandbox
{
public:
    FontSandbox();

    QString cachesFolder() const { return m_dir.path() + QStringLiteral("/cache"); }
    QString appCachesFolder() const { return cachesFolder() + QStringLiteral("/Glimmet"); }
    QString appSupportFolder() const { return m_dir.path() + QStringLiteral("/data/Glimmet"); }
    QString resources() const { return m_dir.path() + QStringLiteral("/resources"); }

    // Copies an installed font file into the resources, under `relativePath`.
    QString addResourceFont(const QString &systemFont, const QString &relativePath) const;
    // Writes `bytes` to a file of the resources.
    QString addResourceFile(const QString &relativePath, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedEnv> m_caches;
    std::unique_ptr<ScopedEnv> m_data;
    std::unique_ptr<ScopedEnv> m_resources;
};

// Processes events until `condition` holds; false after `timeoutMs`.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = int(TestSupport::hangBound.count()));
// Runs the queued main-thread work that is already due, and what it queues in turn.
void drainEvents();

bool writeFile(const QString &path, const QByteArray &bytes);
bool setModificationTime(const QString &path, const QDateTime &time);

FontDescriptor face(const char *family, const char *postScriptName, std::optional<QString> style = {},
    std::optional<double> weight = {}, bool italic = false);

inline const QString dejaVuSans = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
inline const QString dejaVuSansMono = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
inline const QString liberationSerif
    = QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");

} // namespace FontTests
