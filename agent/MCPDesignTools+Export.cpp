/*
 * Renders artboards through the live export pipeline of the document's engine, either to PNG files
 * in a folder or to one picture sent back in the answer. An export settles its arguments, the
 * selection and the folder in that order, and a failure in any of them ends the call before
 * rendering starts. The paths the pipeline returns then drive the report: sizes and thumbnails are
 * read back from the written files, not rendered again. The single preview writes no file; a
 * callback catches its image and it is encoded in memory.
 */
#include "agent/MCPAgentFiles.h"
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+Export.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/translation/StaleTranslations.h"
#include "model/catalogs/ImageDecoder.h"
#include "model/core/VXArtboard.h"
#include "platform/CancellationToken.h"
#include "platform/TaskOutcome.h"
#include "platform/png/PngWriter.h"
#include "render/core/LiveExportError.h"
#include "render/engine/RenderEngine.h"
#include "render/export/VXLiveExportPipeline.h"
#include "render/export/VXRenderExporter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

namespace MCPDesignTools {

namespace {

// Bounds how many base64 pictures one answer carries. It limits previews only; the export still
// writes and lists the other files.
constexpr int maxPreviews = 12;

// Null when the document has no engine or one of another type, so callers must test the result
// before using it.
std::shared_ptr<VXLiveExportPipeline> pipelineOf(const GlimmetDocument &document)
{
    const auto engine = std::dynamic_pointer_cast<RenderEngine>(document.engine());
    return engine ? engine->liveExport() : nullptr;
}

// Only the last extension is dropped: a file "Shots.v2.abc" gives "Shots.v2". A document without a
// path uses its display name.
QString exportFolderDocumentName(const GlimmetDocument &document)
{
    if (const auto &path = document.filePath())
        return QFileInfo(*path).completeBaseName();
    return document.displayName();
}

// A copy of the document's whole artboard list. It is handed to the pipeline as context even when
// only some artboards are drawn, and later changes to the view model's list don't reach it.
VXLiveExportPipeline::Artboards contextOf(const VXCanvasViewModel &viewModel)
{
    const auto &all = viewModel.artboards();
    return VXLiveExportPipeline::Artboards(all.begin(), all.end());
}

// The variants drawn before their translation was current, and a sentence saying so.
void addStaleTranslations(nlohmann::json &report, const std::vector<StaleTranslations::Entry> &stale)
{
    nlohmann::json entries = nlohmann::json::array();
    for (const auto &entry : stale) {
        entries.push_back({ { "artboardId", utf8(uuidText(entry.variantID)) },
            { "artboardName", utf8(entry.artboardName) }, { "languageCode", utf8(entry.languageCode) },
            { "outOfDateTexts", entry.outOfDateTexts }, { "translating", entry.translating } });
    }
    // Written only when something was stale, so the presence of these two keys is itself the
    // signal to the agent.
    report["translationsNotCurrent"] = std::move(entries);
    report["warning"]
        = utf8(QStringLiteral("Exported before these translations were current: ") + StaleTranslations::describe(stale)
            + QStringLiteral(". Their images may show source text; export them again once their translation has "
                             "finished."));
}

} // namespace

// The export folder may be one the agent chose, so what lies at a written name is read
// like any outside image.
std::optional<QSize> exportedImagePixelSize(const QString &path)
{
    return ImageDecoder::storedPixelSize(path);
}

// Shrinks but never enlarges: with a limit of 512, a 1290 x 2796 picture becomes about 236 x 512
// and a 400 x 300 one keeps its size. None means the file couldn't be loaded or encoded.
std::optional<QByteArray> thumbnailPNG(const QString &path, int maxPixelSize)
{
    auto loaded = ImageDecoder::loadImage(path);
    if (!loaded)
        return std::nullopt;
    QImage image = std::move(*loaded);
    if (image.width() > maxPixelSize || image.height() > maxPixelSize)
        image = image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Declared before the buffer, which keeps a pointer to it and must be destroyed first.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

QCoro::Task<MCPToolResult> designExportArtboards(MCPToolCall call)
{
    const auto target = lookupTarget(call, false);
    if (target.failure)
        co_return *target.failure;
    const auto document = target.document;
    // Held by the coroutine itself, since it is needed on both sides of the await.
    const auto viewModel = document->viewModel();

    MCPToolArguments args(call.arguments);
    const auto outputDir = args.string("outputDir");
    const auto requested = args.uuidArray("artboardIds");
    const bool includePreviews = args.boolean("includePreviews").value_or(false);
    if (auto failed = args.failureResult())
        co_return *failed;

    VXLiveExportPipeline::Artboards selected;
    const auto &all = viewModel->artboards();
    // An empty list means the same as no list: export the whole document.
    if (!requested || requested->empty()) {
        selected = contextOf(*viewModel);
    } else {
        // Unknown identifiers are collected first and reported together; a single one stops the
        // whole export instead of being skipped.
        QStringList missing;
        for (const QUuid &id : *requested)
            if (!viewModel->artboard(id))
                missing << uuidText(id);
        if (!missing.isEmpty())
            co_return failure(QStringLiteral("Artboards not found: ") + missing.join(QStringLiteral(", "))
                + QStringLiteral(". Use design_list_artboards to see artboards."));
        // Walks the document's list and not the request, so the selection keeps document order and
        // holds no duplicates. A request for C, A, A selects A, C.
        for (const auto &artboard : all)
            if (std::ranges::find(*requested, artboard->id()) != requested->end())
                selected << artboard;
    }

    QString folder;
    if (outputDir) {
        folder = *outputDir;
    } else {
        const auto root = MCPAgentFiles::defaultExportFolder();
        if (!root)
            co_return failure(QStringLiteral("No outputDir was given and there is no default export folder. ")
                + MCPAgentFiles::writeAccessHint());
        folder = QDir(*root).filePath(MCPAgentFiles::exportFolderName(exportFolderDocumentName(*document)));
    }
    // Exports land only inside the agent folders, links resolved.
    std::optional<QString> refusal;
    // The default folder goes through the same two tests as one the agent names. Write access is
    // examined only for a folder that passed the first test; either test leaves its reason in
    // refusal.
    if (!MCPAgentFiles::isInsideAgentFolders(folder))
        refusal = QStringLiteral("outside the Agent Import Folder and the staging directory");
    else
        refusal = MCPAgentFiles::checkWriteAccess(folder);
    if (refusal)
        co_return failure(QStringLiteral("Glimmet can't write to ") + folder + QStringLiteral(" (") + *refusal
            + QStringLiteral("). ") + MCPAgentFiles::writeAccessHint()
            + QStringLiteral(" Omit outputDir to export to the default folder."));

    const auto pipeline = pipelineOf(*document);
    if (!pipeline)
        co_return failure(QStringLiteral("Export failed: ") + LiveExportError::coreUnavailable().description());
    // What the pictures are drawn from: translations not current show other words.
    const auto stale = StaleTranslations(*viewModel).find({ selected.begin(), selected.end() });
    VXLiveExportPipeline::ExportOptions options;
    options.languageCode = viewModel->baseLanguageCode();
    options.context = contextOf(*viewModel);
    options.notifyOnCompletion = true;
    // The pipeline gets the canonical folder, the same form the report gives as outputDir, so the
    // agent sees where the files really lie.
    auto exporting
        = captured([&] { return pipeline->exportArtboards(selected, MCPAgentFiles::canonicalPath(folder), options); });
    QStringList written;
    // A failure arrives here as an exception pointer instead of being thrown, so it can be
    // described in the answer; on success the paths are in written.
    if (const std::exception_ptr error = (co_await exporting).into(written))
        co_return failure(QStringLiteral("Export failed: ") + LiveExportError::describe(error));

    nlohmann::json exported = nlohmann::json::array();
    nlohmann::json files = nlohmann::json::array();
    for (const QString &path : written) {
        exported.push_back(utf8(path));
        nlohmann::json file { { "path", utf8(path) } };
        // If the size can't be read, the file is still listed, just without widthPx and heightPx.
        if (const auto size = exportedImagePixelSize(path)) {
            file["widthPx"] = size->width();
            file["heightPx"] = size->height();
        }
        files.push_back(std::move(file));
    }
    nlohmann::json report { { "outputDir", utf8(MCPAgentFiles::canonicalPath(folder)) }, { "exported", exported },
        { "files", files } };
    // The stale list was taken before the render was awaited. A translation that finished during
    // the render is therefore still reported, as the picture may show its old text.
    if (!stale.empty())
        addStaleTranslations(report, stale);
    MCPToolResult result = jsonContentResult(report, false);
    if (!includePreviews)
        co_return result;
    // The limit counts files, not thumbnails: a file whose thumbnail fails is passed over and no
    // later file takes its place.
    for (qsizetype i = 0; i < std::min<qsizetype>(written.size(), maxPreviews); ++i) {
        if (const auto png = thumbnailPNG(written[i], 512)) {
            // Each picture is preceded by a line with its file name, because the image entry
            // itself carries no name.
            result.content.push_back({ { "type", "text" },
                { "text",
                    utf8(QStringLiteral("Preview of ") + QFileInfo(written[i]).fileName() + QLatin1Char(':')) } });
            result.content.push_back(
                { { "type", "image" }, { "data", png->toBase64().toStdString() }, { "mimeType", "image/png" } });
        }
    }
    // With 12 files nothing is added; with 13 the first 12 are tried and this note accounts for
    // the rest.
    if (written.size() > maxPreviews)
        result.content.push_back({ { "type", "text" },
            { "text",
                utf8(QStringLiteral("Previews stop at %1 files. Use design_export_preview for any other artboard.")
                         .arg(maxPreviews)) } });
    co_return result;
}

QCoro::Task<MCPToolResult> designExportPreview(MCPToolCall call)
{
    const auto target = lookupTarget(call, true);
    if (target.failure)
        co_return *target.failure;
    const auto document = target.document;
    const auto artboard = target.artboard;

    // Half the artboard's longer side, and at least one pixel: 1290 x 2796 gives 1398, while a
    // side of 1 would give 0.5 and is raised to 1.
    const double limit = std::max(1.0, double(std::max(widthPx(*artboard), heightPx(*artboard))) / 2);

    // Filled by the onItem callback through a reference. It lives in the coroutine's frame, so the
    // reference stays valid while the render is awaited, and it must not be read before that await
    // ends.
    std::optional<QImage> picture;
    if (const auto pipeline = pipelineOf(*document)) {
        VXLiveExportPipeline::PreviewOptions options;
        options.context = contextOf(*document->viewModel());
        options.maxPixelSize = limit;
        options.onItem = [&picture](const std::shared_ptr<VXArtboard> &, const std::optional<QImage> &image) {
            if (image)
                picture = *image;
        };
        const VXLiveExportPipeline::Artboards boards { artboard };
        co_await pipeline->renderPreviews(boards, options);
    }
    // One answer for two cases: the document has no pipeline, or the render delivered no image.
    if (!picture)
        co_return failure(QStringLiteral("Preview render produced no output"));
    // Encoded in memory: the picture never lies in a folder another user could read.
    const auto encoded = PngWriter::encode(*picture);
    // The result holds either an error or the bytes, so the error has to be ruled out before the
    // bytes are taken below.
    if (const auto *error = std::get_if<PngWriteError>(&encoded))
        co_return failure(QStringLiteral("Preview failed: ") + description(*error));
    const QByteArray &bytes = std::get<QByteArray>(encoded);
    MCPToolResult result;
    result.content.push_back(
        { { "type", "image" }, { "data", bytes.toBase64().toStdString() }, { "mimeType", "image/png" } });
    co_return result;
}

} // namespace MCPDesignTools
