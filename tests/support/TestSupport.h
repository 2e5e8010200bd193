#pragma once

#include <QString>

namespace TestSupport {

// The folder of the running test program's fixtures (beside its sources).
QString testDataPath(const QString &name = {});
// A fresh temporary home for one test process: XDG folders point inside it.
QString temporaryHome();

} // namespace TestSupport
