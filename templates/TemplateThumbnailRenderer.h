#pragma once

#include "canvas/export/ExportPipelinePort.h"
#include "model/templates/VXArtboardSnapshot.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <qcoro/qcorofwd.h>
#include <vector>

// The size a template thumbnail renders at: never enlarged, at most `maxPixelSize` on its
// longer side, each side at least 1; none for an artboard without pixels.
struct TemplateThumbnailSize {
    double scale = 1;
    QSize pixels;

    [[nodiscard]] static std::optional<TemplateThumbnailSize> forArtboard(Float2 sceneSize, int maxPixelSize);
};

// The regular files directly inside a template's "Assets" folder, by name
// (VXArtboardSnapshot::packageAssetFiles); empty without one or for a linked one.
[[nodiscard]] SnapshotAssetMap templateAssetFiles(const std::optional<QString> &folder);

// One template's artboard rendered small through the engine's export pipeline, its
// document's other artboards as neighbours for spanning devices. The artboards are
// temporary, under fresh identifiers; none when nothing could be rendered.
[[nodiscard]] QCoro::Task<std::optional<QImage>> renderTemplateThumbnail(VXArtboardSnapshot snapshot,
    std::vector<VXArtboardSnapshot> siblings, std::optional<QString> assetsURL, ExportPipelinePort pipeline,
    int maxPixelSize);
