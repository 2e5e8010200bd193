#include "ui/UiServices.h"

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
    return !QApplication::isEffectEnabled(Qt::UI_AnimateTooltip);
}

QPoint UiServices::currentPointerPosition()
{
    if (const auto &reader = current().pointerPosition)
        return reader();
    return QCursor::pos();
}
