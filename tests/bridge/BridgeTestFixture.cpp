/*
 * Writes the files a test prepares, creating missing parent folders and replacing earlier content.
 */
#include "tests/bridge/BridgeTestFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void BridgeTestFixture::writeFile(const std::string &file, const std::string &text, bool executable) const
{
    const QString name = QString::fromStdString(file);
    QDir().mkpath(QFileInfo(name).path());
    QFile out(name);
    // A failure here leaves this function alone; the calling test runs on.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.data(), qint64(text.size()));
    out.close();
    if (executable)
        out.setPermissions(out.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}
