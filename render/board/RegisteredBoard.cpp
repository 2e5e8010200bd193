/*
 * Fills a new board record from an artboard, with a scene root and callout renderer of its own;
 * the remaining fields keep their defaults.
 */
#include "render/board/RegisteredBoard.h"

#include "model/core/VXArtboard.h"
#include "platform/scene3d/Scene3DEntity.h"

#include <cmath>

// Starting `animatingUntil` at `now` gives the new board no animation time of its own.
RegisteredBoard::RegisteredBoard(const VXArtboard &artboard, QSize textureSize, double now)
    : animatingUntil(now)
{
    artboardID = artboard.id();
    sizeMeters = artboard.size();
    name = artboard.name();
    // The parameter hides the field of the same name, so without `this->` the record's size would
    // stay unset.
    this->textureSize = textureSize;
    renderRoot = Scene3DEntity::make();
    calloutRenderer = std::make_shared<VXCalloutRenderer>();
    // std::round rounds halves away from zero.
    basePixelSize = QSizeF(double(pixelsFromSceneUnits(sizeMeters.x)), double(pixelsFromSceneUnits(sizeMeters.y)));
    background = artboard.backgroundStyle();
    shadow = artboard.shadowStyle();
    modelInstances = artboard.models();
    textBlocks = artboard.textBlocks();
    imageBlocks = artboard.imageBlocks();
    cameraProjection = artboard.cameraProjection();
    perspectiveFOVDeg = artboard.perspectiveFOVDeg();
    orthoHeight = artboard.orthoHeight();
    isBaseLanguage = !artboard.variation().has_value();
    sequenceIndex = artboard.sequenceIndex();
}
