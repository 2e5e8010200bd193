#pragma once

#include <QMap>
#include <QString>

#include <functional>

// Product-analytics events, callable from every area. They go to the recorder in
// PlatformServices, which the application installs to honour the user's choice and
// send them; with none installed capture() does nothing.
class AppAnalytics
{
public:
    using Properties = QMap<QString, QString>;
    using Recorder = std::function<void(const QString &event, const Properties &properties)>;

    static void capture(const QString &event, const Properties &properties = {});
};
