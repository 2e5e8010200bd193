#pragma once

#include "model/catalogs/ImageImportProcessor.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

class VXCanvasViewModel;

namespace MCPDesignTools {

// Copies the file into the imported-images folder and prepares it (at most 4096 pixels a
// side), resuming on the main thread with the file to use or the reason it was refused.
[[nodiscard]] QCoro::Task<ImageImportProcessor::Result> importImage(
    std::shared_ptr<VXCanvasViewModel> viewModel, QString path);

} // namespace MCPDesignTools
