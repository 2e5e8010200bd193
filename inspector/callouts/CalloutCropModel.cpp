#include "inspector/callouts/CalloutCropModel.h"

#include "canvas/CalloutCropTracker.h"

#include <algorithm>

namespace {

int reducedQuarterTurns(int turns)
{
    return turns & 3;
}

} // namespace

QRectF CalloutCropModel::sourceToDisplay(const QRectF &source, int quarterTurns)
{
    QRectF r = source;
    for (int i = 0; i < reducedQuarterTurns(quarterTurns); ++i)
        r = QRectF(r.y(), 1 - (r.x() + r.width()), r.height(), r.width());
    return r;
}

QRectF CalloutCropModel::displayToSource(const QRectF &display, int quarterTurns)
{
    QRectF r = display;
    for (int i = 0; i < reducedQuarterTurns(quarterTurns); ++i)
        r = QRectF(1 - (r.y() + r.height()), r.x(), r.height(), r.width());
    return r;
}

QRectF CalloutCropModel::seededSelection(
    const std::optional<VXCallout> &existing, int quarterTurns, const QRectF &imageDisplayRect)
{
    const QRectF display = sourceToDisplay(existing ? existing->sourceRect : newCalloutRegion, quarterTurns);
    return QRectF(display.x() * imageDisplayRect.width() + imageDisplayRect.x(),
        display.y() * imageDisplayRect.height() + imageDisplayRect.y(), display.width() * imageDisplayRect.width(),
        display.height() * imageDisplayRect.height());
}

QRectF CalloutCropModel::sourceRegion(const QRectF &selection, const QRectF &imageDisplayRect, int quarterTurns)
{
    const double x = std::clamp((selection.x() - imageDisplayRect.x()) / imageDisplayRect.width(), 0.0, 1.0);
    const double y = std::clamp((selection.y() - imageDisplayRect.y()) / imageDisplayRect.height(), 0.0, 1.0);
    const double w = std::max(std::min(selection.width() / imageDisplayRect.width(), 1 - x), 0.01);
    const double h = std::max(std::min(selection.height() / imageDisplayRect.height(), 1 - y), 0.01);
    return displayToSource(QRectF(x, y, w, h), quarterTurns);
}

std::optional<VXCallout> CalloutCropModel::confirm(const QUrl &screenImage, const QRectF &selection,
    const QRectF &imageDisplayRect, int quarterTurns, const std::optional<VXCallout> &existing)
{
    if (imageDisplayRect.width() <= 0 || imageDisplayRect.height() <= 0 || selection.isEmpty())
        return std::nullopt;
    const QRectF source = sourceRegion(selection, imageDisplayRect, quarterTurns);
    const auto file = CalloutCropTracker::writeCalloutImage(screenImage, source);
    // A crop that was not written gives no callout: the sheet stays open.
    if (!file)
        return std::nullopt;
    VXCallout callout = existing.value_or(VXCallout {});
    if (!existing)
        callout.id = QUuid::createUuid();
    callout.sourceRect = source;
    callout.imageURL = *file;
    return callout;
}
