#pragma once

#include "model/devices/VXCalloutBorderStyle.h"
#include "model/devices/VXScreenRole.h"
#include "platform/Color.h"
#include "platform/SimdTypes.h"

#include <QRectF>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

// A magnified detail of a device screen, drawn as a card floating above it.
// The member defaults are those of a callout newly cut from a screenshot.
struct VXCallout {
    // The six values that travel between callouts ("Copy Style to All Callouts").
    struct Style {
        float magnification = 0.005f;
        float cornerRadius = 0.08f;
        float scale = 1.11f;
        VXCalloutBorderStyle borderStyle = VXCalloutBorderStyle::glow;
        Color borderColor = Color::white();
        float borderWidth = 0.0018f;
    };

    QUuid id = QUuid::createUuid();
    VXScreenRole screenRole = VXScreenRole::primary;
    // Normalised to the screen image: top-left origin, y downward.
    QRectF sourceRect;
    std::optional<QUrl> imageURL;
    // The card's altitude above the screen plane, in scene units.
    float magnification = 0.005f;
    // Fraction of the card's shorter side.
    float cornerRadius = 0.08f;
    VXCalloutBorderStyle borderStyle = VXCalloutBorderStyle::glow;
    Color borderColor = Color::white();
    float borderWidth = 0.0018f;
    // Card centre relative to the magnified area's centre, in the screen plane.
    Float2 positionOffset;
    float scale = 1.11f;

    // Field by field, colours by their "#RRGGBBAA" form; a NaN equals nothing.
    friend bool operator==(const VXCallout &a, const VXCallout &b);

    // The built-in style of a new callout.
    [[nodiscard]] static Style defaultStyle() { return Style {}; }
    [[nodiscard]] Style style() const;
    // Overwrites the six style values, then raises the altitude to the device's floor.
    void applyStyle(const Style &style, const QString &deviceAssetName);
    void raiseMagnificationToFloor(const QString &deviceAssetName);
    // The lowest altitude a callout may have on a device of this asset.
    [[nodiscard]] static float magnificationFloor(const QString &deviceAssetName);

    // The card's width and height on a screen plane of the given size.
    [[nodiscard]] Float2 cardSize(Float2 screenPlaneSize) const;
    // False when the card would measure 0.001 scene units or less on either side.
    [[nodiscard]] bool isDrawable(Float2 screenPlaneSize) const;

    // The folder of callout pictures ("Callouts" in the private working folder),
    // created private to the user; empty when it cannot be made private.
    [[nodiscard]] static QString imageFolder();
    // A fresh "callout-<identifier>.png" file URL in imageFolder(); absent without the folder.
    [[nodiscard]] static std::optional<QUrl> makeImageURL();
    // The same, named after `name` rather than a new identifier.
    [[nodiscard]] static std::optional<QUrl> makeImageURL(const QUuid &name);
};
