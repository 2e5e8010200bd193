/*
 * Carries one simulator value through a notification's user info and takes it out again, with
 * posting and reading sharing a single key.
 */
#include "capture/OpenCaptureWidgetWindow.h"

#include "platform/NotificationCenter.h"

namespace {
const QString objectKey = QStringLiteral("object");
} // namespace

const QString &OpenCaptureWidgetWindow::notificationName()
{
    static const QString name = QStringLiteral("openCaptureWidgetWindow");
    return name;
}

void OpenCaptureWidgetWindow::post(const SimulatorInfo &simulator)
{
    NotificationCenter::defaultCenter().post(
        notificationName(), nullptr, { { objectKey, QVariant::fromValue(simulator) } });
}

std::optional<SimulatorInfo> OpenCaptureWidgetWindow::simulator(const Notification &notification)
{
    const QVariant object = notification.userInfo.value(objectKey);
    // A missing key gives an invalid QVariant, whose type differs too, so this one check covers
    // both cases.
    if (object.metaType() != QMetaType::fromType<SimulatorInfo>())
        return std::nullopt;
    return object.value<SimulatorInfo>();
}
