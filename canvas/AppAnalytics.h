#pragma once

#include <QMap>
#include <QString>

#include <functional>

// Product-analytics events. The application shell installs the recorder that
// honours the user's choice and sends events; until then capture() does nothing.
class AppAnalytics
{
public:
    using Properties = QMap<QString, QString>;
    using Recorder = std::function<void(const QString &event, const Properties &properties)>;

    static void capture(const QString &event, const Properties &properties = {});
    // Installs a recorder (none: events are dropped); returns the previous one.
    static Recorder setRecorder(Recorder recorder);
};
