#pragma once

#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "render/engine/RenderEngine.h"
#include "render/export/VXLiveExportPipeline.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class GlimmetDocument;
struct ArtboardSizePreset;

namespace ReferencePictureSupport {

// Scene units to export pixels at full size.
constexpr double exportPixelsPerMeter = 800;

// An artboard's size in export pixels at full size.
QSize fullSize(const VXArtboard &artboard);
// Pixels of `picture` inside `box` that differ from the colour at its top-left corner.
int inkInside(const QImage &picture, const QRect &box);
// Pixels of a devices-only picture inside `box` that a device covers.
int devicePixelsInside(const QImage &devices, const QRect &box);
// The box the devices of a devices-only picture cover; null when none is drawn.
QRect deviceBounds(const QImage &devices);
// Where a block's text lands in a picture of `pixels`.
QRect drawnBox(const VXArtboard &artboard, const VXTextBlock &block, QSize pixels);
// A screenshot of the preset as the user adds one, with its starter device and texts.
std::shared_ptr<VXArtboard> newScreenshot(GlimmetDocument &document, const ArtboardSizePreset &preset);
// Lower case with every run of other characters one dash: "App Store iPhone" is "app-store-iphone".
QString slug(QString name);
// Every text of the artboard lies on it and none is printed across another.
void expectTextsApartAndOnTheBoard(const VXArtboard &artboard);

// A render engine of its own, and the boards' pictures through the real export path.
class ReferencePictures : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The boards' exported pictures, in the order given.
    QList<QImage> exportBoards(
        const VXLiveExportPipeline::Artboards &boards, VXLiveExportPipeline::ExportOptions options = {});
    // The boards' devices alone, on nothing, at half size: the export without background and texts.
    QList<QImage> exportDevices(const VXLiveExportPipeline::Artboards &boards);
    // The board's picture as the canvas shows it: what the engine composites into the
    // document's image store, once the text in `titleBox` (of a picture of `pixels`) is drawn.
    QImage canvasPicture(const std::shared_ptr<VXArtboard> &artboard, QSize pixels, const QRect &titleBox);

    QTemporaryDir folder;
    std::shared_ptr<RenderEngine> engine;

private:
    int m_runs = 0;
};

} // namespace ReferencePictureSupport
