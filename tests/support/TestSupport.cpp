/*
 * Reads the fixture folder and temporary home from environment variables, which main() sets before
 * the tests run.
 */
#include "tests/support/TestSupport.h"

#include <QDir>

namespace TestSupport {

QString testDataPath(const QString &name)
{
    const QString root = qEnvironmentVariable("GLIMMET_TEST_DATA");
    return name.isEmpty() ? root : root + QLatin1Char('/') + name;
}

QString temporaryHome()
{
    return qEnvironmentVariable("GLIMMET_TEST_HOME");
}

} // namespace TestSupport
