/*
 * Gives font tests private folders and the file and event helpers around them. A sandbox owns a
 * temporary directory and three environment overrides that point into it, so code that reads those
 * variables is led there while the sandbox lives. Each override saves the old value on
 * construction and restores it on destruction, so nested overrides must end in reverse order.
 */
#include "tests/model/fonts/FontTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace FontTests {

// Keeps the pointer and not a copy of the name, so the name must outlive the object, as a string
// literal does. The old value is read in the initialisers, before the body overwrites it.
ScopedEnv::ScopedEnv(const char *name, const QString &value)
    : m_name(name)
    , m_old(qgetenv(name))
    , m_wasSet(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value.toUtf8());
}

ScopedEnv::~ScopedEnv()
{
    // qgetenv gives empty bytes for an unset variable and for an empty one, so the flag decides
    // between restoring and unsetting.
    if (m_wasSet)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

FontSandbox::FontSandbox()
    : m_dir(QDir::tempPath() + QStringLiteral("/glimmet-fonts-XXXXXX"))
{
    QDir().mkpath(resources());
    // Members are destroyed in reverse order, so the environment is restored before m_dir removes
    // the folders.
    m_caches = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", cachesFolder());
    m_data = std::make_unique<ScopedEnv>("XDG_DATA_HOME", m_dir.path() + QStringLiteral("/data"));
    m_resources = std::make_unique<ScopedEnv>("GLIMMET_RESOURCES", resources());
}

QString FontSandbox::addResourceFont(const QString &systemFont, const QString &relativePath) const
{
    QFile source(systemFont);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    return addResourceFile(relativePath, source.readAll());
}

QString FontSandbox::addResourceFile(const QString &relativePath, const QByteArray &bytes) const
{
    const QString path = resources() + QLatin1Char('/') + relativePath;
    return writeFile(path, bytes) ? path : QString();
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void drainEvents()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A write that stores fewer bytes than given counts as a failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool setModificationTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

FontDescriptor face(const char *family, const char *postScriptName, std::optional<QString> style,
    std::optional<double> weight, bool italic)
{
    FontDescriptor descriptor;
    if (family)
        descriptor.family = QString::fromUtf8(family);
    if (postScriptName)
        descriptor.postScriptName = QString::fromUtf8(postScriptName);
    descriptor.faceName = std::move(style);
    descriptor.weight = weight;
    descriptor.symbolicTraits = italic ? FontDescriptor::italicTrait : 0;
    return descriptor;
}

} // namespace FontTests
