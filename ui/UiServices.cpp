#include "ui/UiServices.h"

#include "platform/gui/DesktopMotion.h"

#include <QApplication>
#include <QCursor>
#include <utility>

namespace {
UiServices &installed()
{
    static UiServices services;
    return services;
}
} // namespace

const UiServices &UiServices::current()
{
    return installed();
}

UiServices UiServices::install(UiServices services)
{
    return std::exchange(installed(), std::move(services));
}

void UiServices::reset()
{
    installed() = {};
}

std::shared_ptr<Scheduler> UiServices::currentScheduler()
{
    const auto &scheduler = current().scheduler;
    return scheduler ? scheduler : Scheduler::mainThread();
}

bool UiServices::isApplicationActive()
{
    if (const auto &reader = current().applicationIsActive)
        return reader();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool UiServices::isMotionReduced()
{
    if (const auto &reader = current().reduceMotion)
        return reader();
    // Asked once: Qt's own effect flags are off wherever no desktop theme plugin turns them
    // on, which read as reduced motion on nearly every Linux desktop.
    static const bool reduced = !readDesktopAnimationsEnabled().value_or(true);
    return reduced;
}

QPoint UiServices::currentPointerPosition()
{
    if (const auto &reader = current().pointerPosition)
        return reader();
    return QCursor::pos();
}
