#pragma once

#include "canvas/context/CanvasArtboardTitleTarget.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <functional>
#include <vector>

// One drawn control of the canvas as assistive technologies see it: a button with a
// label, a dotted identifier beginning "canvas.", a frame in view coordinates, a press
// and named actions. The canvas widget hands these to the platform's accessibility.
struct CanvasAccessibilityElement {
    struct Action {
        QString name;
        std::function<void()> perform;
    };

    QString identifier;
    QString label;
    QString value;
    QString help;
    QRectF frame;
    std::function<void()> press;
    std::vector<Action> actions;
    // A heading: read, never pressed.
    bool isHeading = false;

    // The elements of the title targets, in their order.
    [[nodiscard]] static std::vector<CanvasAccessibilityElement> titleElements(
        const std::vector<CanvasArtboardTitleTarget> &targets, const std::function<void(const QUuid &, int)> &onMove,
        const std::function<void(const QUuid &)> &onSelect);
    // The shown group's title and resolution as one heading, where the canvas writes them
    // in `font` at its top-left corner.
    [[nodiscard]] static CanvasAccessibilityElement groupHeaderElement(
        const QString &title, const QString &resolutionLabel, const QFont &font);
};
