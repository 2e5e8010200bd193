#include "ToolTestSupport.h"

#include "agent/MCPAgentFiles.h"

#include <QDir>

QString ToolTest::stagedPicture(const QString &name, QSize size)
{
    const QString path = QDir(MCPAgentFiles::stagingFolder().value_or(QString())).filePath(name);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}
