/*
 * Gives an artboard a colour, gradient or image background, spreads one image over a row as a
 * panorama, and lists the built-in panoramas with previews. designSetBackground gathers argument
 * errors, settles the image source, checks the row, imports the file if it is not built in, and
 * only then changes styles, so a refused call leaves them alone. Styles are set first and the undo
 * step is registered afterwards from two maps, keyed by artboard id, of the styles before and
 * after. Because the import is awaited, the styles to restore are read once it has finished.
 */
#include "agent/MCPAgentFiles.h"
#include "agent/MCPDesignTools+Backgrounds.h"
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+ImageImport.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/catalogs/ImageDecoder.h"
#include "model/core/VXArtboard.h"
#include "render/board/PanoramaMath.h"
#include "render/engine/RenderEngineAPI.h"
#include "render/export/VXLiveExportPipeline.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>

namespace MCPDesignTools {

namespace {

// Shared by the two cases in validatedPanoramaRow where there is nothing to span: no usable row,
// or no slice for this artboard.
const QString aloneText = QStringLiteral("This artboard is alone in its row, so a panorama has nothing to span. A "
                                         "row is the artboards of one size, in order. Add another artboard of "
                                         "this size first.");

// An empty result means that no panorama is possible: no row was found, it has fewer than two
// members, or none of their bases could be looked up.
std::vector<std::shared_ptr<VXArtboard>> rowBaseArtboards(const VXArtboard &artboard, const VXCanvasViewModel &vm)
{
    std::vector<std::shared_ptr<VXArtboard>> bases;
    const auto row = PanoramaMath::panoramaRow(artboard, vm.artboards());
    if (!row || row->members.size() < 2)
        return bases;
    // Each member is replaced by its base artboard, the one that carries the panorama. A member
    // whose base is not in the view model is left out.
    for (const auto &member : row->members)
        if (auto base = vm.artboard(PanoramaMath::baseID(*member)))
            bases.push_back(std::move(base));
    return bases;
}

// Only records the change: callers must have set the new styles already. Both maps have to cover
// the same artboards, or an undo would restore a different set from the one that was changed.
void registerBackgroundStep(const std::shared_ptr<VXCanvasViewModel> &viewModel, const QString &action,
    const BackgroundEdits::StyleMap &before, const BackgroundEdits::StyleMap &after)
{
    const auto coordinator = viewModel->undoCoordinator();
    // Without a working coordinator the new style stands, but no step is registered for it.
    if (!coordinator || !coordinator->viewModel())
        return;
    // Held weakly because the coordinator keeps the closure below: a shared pointer in it would
    // make the coordinator keep itself alive. If the coordinator is gone by then, the closure does
    // nothing.
    const std::weak_ptr<UndoCoordinator> weak = coordinator;
    const UndoCoordinator::SeparateStep step(*coordinator, action);
    // The maps are captured by copy, since the callers' own are locals that end long before an
    // undo. after travels along with before so that restoreBackgroundStates knows both sides of
    // the change.
    coordinator->registerUndoStep(action, [weak, before, action, after] {
        if (const auto c = weak.lock())
            BackgroundEdits(*c).restoreBackgroundStates(before, action, after);
    });
}

// One artboard's new style as one step, as the image and panorama backgrounds are.
void setBackgroundAsOneStep(const std::shared_ptr<VXCanvasViewModel> &viewModel, const GlimmetDocument &document,
    VXArtboard &artboard, const VXArtboardBackgroundStyle &style, const QString &action)
{
    // Must be read before setBackgroundStyle, which replaces the value an undo returns to.
    const BackgroundEdits::StyleMap before { { artboard.id(), artboard.backgroundStyle() } };
    artboard.setBackgroundStyle(style);
    publishArtboardEdit(artboard, document);
    // Reads the style back from the artboard: setting a colour it already has is still published
    // but adds no undo step.
    if (!(artboard.backgroundStyle() == before.value(artboard.id())))
        registerBackgroundStep(viewModel, action, before, { { artboard.id(), artboard.backgroundStyle() } });
}

// None when the file can't be decoded or encoded again; the listing then goes without that
// preview.
std::optional<QByteArray> jpegPreview(const QString &path, int maxPixelSize)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a picture saved sideways is read upright and
    // its width and height are the visible ones.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Shrinks but never enlarges: with a limit of 1024, 4000x1000 becomes 1024x256 and 800x600
    // stays as it is.
    const QImage scaled = image.width() > maxPixelSize || image.height() > maxPixelSize
        ? image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : image;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // 80 is the quality on Qt's scale from 0 to 100.
    if (!scaled.save(&buffer, "JPEG", 80))
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QSizeF> imagePixelSize(const QString &path)
{
    // A side of zero counts as unreadable, so callers that get a size can rely on both sides being
    // above zero.
    const auto size = ImageDecoder::storedPixelSize(path);
    if (!size || size->width() <= 0 || size->height() <= 0)
        return std::nullopt;
    return QSizeF(*size);
}

// Refusals explain only the cause; designSetBackground adds that nothing was changed. The artboard
// is checked before the image, so a lone artboard is reported as such whatever the picture's size.
std::variant<std::vector<std::shared_ptr<VXArtboard>>, QString> validatedPanoramaRow(
    const VXArtboard &artboard, const QString &imageLabel, const VXCanvasViewModel &viewModel, QSizeF image)
{
    // Names the base artboard when its id is known, so the agent can repeat the call with it.
    if (artboard.variation())
        return QStringLiteral("panorama works on base artboards. A language variant that links its background "
                              "follows its base, so set the panorama on ")
            + (artboard.parentID() ? QStringLiteral("base artboard ") + uuidText(*artboard.parentID())
                                   : QStringLiteral("its base artboard"))
            + QLatin1Char('.');
    const QSizeF canvas(double(widthPx(artboard)), double(heightPx(artboard)));
    auto row = rowBaseArtboards(artboard, viewModel);
    if (row.empty())
        return aloneText;
    const auto slice = PanoramaMath::slice(artboard, viewModel.artboards(), canvas);
    if (!slice)
        return aloneText;
    // Fractions are cut off here, as the pipeline's test takes whole pixels. It compares the
    // picture with the aspect of the whole row, not of this one artboard.
    const QSize picture(int(image.width()), int(image.height()));
    if (image.width() > 0 && image.height() > 0 && VXLiveExportPipeline::isPanoramaPicture(picture, slice->rowAspect))
        return row;
    // The minimum width is 85 percent of the row's width at the recommended height, rounded up so
    // the stated number never falls short: a rowAspect of 2.5 at 2796 px tall gives 5941.5, so
    // 5942. The factor is written out here, apart from isPanoramaPicture, so the two have to be
    // kept in step.
    const QSizeF giant = slice->plan.giantSizePx;
    return imageLabel + QStringLiteral(" is ") + QString::number(qint64(image.width())) + QLatin1Char('x')
        + QString::number(qint64(image.height())) + QStringLiteral(" px, too narrow to span this row of ")
        + QString::number(slice->plan.total) + QStringLiteral(" artboards. At ")
        + QString::number(std::llround(giant.height())) + QStringLiteral(" px tall it must be at least ")
        + QString::number(qint64(std::ceil(0.85 * slice->rowAspect * giant.height())))
        + QStringLiteral(" px wide. Recommended size: ") + QString::number(std::llround(giant.width()))
        + QLatin1Char('x') + QString::number(std::llround(giant.height())) + QStringLiteral(" px.");
}

MCPToolResult designListPanoramas()
{
    const auto panoramas = builtInPanoramas();
    if (panoramas.empty())
        return failure(QStringLiteral("No built-in panoramas were found in this build of Glimmet."));
    nlohmann::json entries = nlohmann::json::array();
    nlohmann::json previews = nlohmann::json::array();
    for (const auto &panorama : panoramas) {
        // Drops the first 16 characters of the id and shows the rest, so the name depends on ids
        // keeping a prefix of exactly that length.
        const QString name = QStringLiteral("Panorama ") + panorama.id.mid(16);
        nlohmann::json entry { { "id", utf8(panorama.id) }, { "name", utf8(name) } };
        // A panorama whose size can't be read is still listed, without widthPx and heightPx.
        if (const auto size = imagePixelSize(panorama.path)) {
            entry["widthPx"] = qint64(size->width());
            entry["heightPx"] = qint64(size->height());
        }
        entries.push_back(std::move(entry));
        if (const auto jpeg = jpegPreview(panorama.path, 1024)) {
            previews.push_back({ { "type", "text" },
                { "text",
                    utf8(QStringLiteral("Preview of ") + name + QStringLiteral(" (") + panorama.id
                        + QStringLiteral(").")) } });
            previews.push_back(
                { { "type", "image" }, { "data", jpeg->toBase64().toStdString() }, { "mimeType", "image/jpeg" } });
        }
    }
    // The JSON list comes first and the previews follow in catalog order, each image right after
    // the text that names it, which is how a reader can tell the images apart.
    MCPToolResult result = jsonContentResult(entries, false);
    for (auto &item : previews)
        result.content.push_back(std::move(item));
    return result;
}

// Takes the call by value: the coroutine can be suspended during the import, when an object held
// by reference might already be gone.
QCoro::Task<MCPToolResult> designSetBackground(MCPToolCall call)
{
    const auto target = lookupTarget(call, true);
    if (target.failure)
        co_return *target.failure;
    const auto document = target.document;
    const auto artboard = target.artboard;
    const auto viewModel = document->viewModel();

    MCPToolArguments args(call.arguments);
    const auto type = args.choice("type",
        { QStringLiteral("color"), QStringLiteral("gradient"), QStringLiteral("image"), QStringLiteral("dynamic") });
    // Slots follow colorKeys: 0 is colorHex, 1 topHex, 2 bottomHex. The styles built below pick
    // their colours by these positions.
    std::optional<Color> colors[3];
    const char *colorKeys[3] = { "colorHex", "topHex", "bottomHex" };
    for (int i = 0; i < 3; ++i) {
        if (const auto text = args.string(colorKeys[i])) {
            colors[i] = agentHexColor(*text);
            if (!colors[i])
                args.reject(colorKeys[i], QStringLiteral("a hex color such as '#FF5733'"));
        }
    }
    const auto imagePath = args.string("imagePath");
    const auto fill = args.choice("fill", { QStringLiteral("fit"), QStringLiteral("fill"), QStringLiteral("stretch") });
    const auto builtInId = args.string("builtInId");
    const bool panorama = args.boolean("panorama").value_or(false);
    // Asks whether the key was sent, not whether it parsed, so a malformed colour is not reported
    // as missing too.
    if (type == QLatin1String("color") && !args.has("colorHex"))
        args.addLine("colorHex is required for type 'color'.");
    if (type == QLatin1String("gradient") && (!args.has("topHex") || !args.has("bottomHex")))
        args.addLine("topHex and bottomHex are both required for type 'gradient'.");
    if (type && *type != QLatin1String("image") && (builtInId || panorama))
        args.addLine("builtInId and panorama apply to type 'image' only.");
    if (imagePath && builtInId)
        args.addLine("Send imagePath or builtInId, not both.");
    std::optional<BuiltInPanorama> builtIn;
    if (builtInId) {
        builtIn = builtInPanorama(*builtInId);
        if (!builtIn) {
            // The refusal lists each valid id in quotes, so the agent can correct the call without
            // another lookup.
            QStringList ids;
            for (const auto &candidate : builtInPanoramas())
                ids << QLatin1Char('\'') + candidate.id + QLatin1Char('\'');
            args.reject("builtInId", ids.join(QStringLiteral(", ")) + QStringLiteral(" from design_list_panoramas"));
        }
    }
    if (panorama) {
        if (!imagePath && !builtInId)
            args.addLine("panorama needs the image to span: imagePath or builtInId.");
        // An omitted fill is fine, because a panorama is given FillMode::fill further down.
        if (fill && *fill != QLatin1String("fill"))
            args.addLine("fill must be 'fill' or omitted when panorama is true. Only a filled image spans a row.");
    }
    if (auto failed = args.failureResult())
        co_return *failed;

    // Reported only once the other arguments have passed.
    if (!type)
        co_return failure(QStringLiteral("Missing required parameter: type"));
    // "dynamic" is among the accepted choices above, so it gets this explanation instead of being
    // refused as an unknown value.
    if (*type == QLatin1String("dynamic"))
        co_return failure(QStringLiteral("Dynamic Backgrounds are not available in this build of Glimmet."));
    if (*type == QLatin1String("color") || *type == QLatin1String("gradient")) {
        const bool color = *type == QLatin1String("color");
        // Changes the given artboard alone; only a panorama reaches the rest of the row.
        setBackgroundAsOneStep(viewModel, *document, *artboard,
            color ? VXArtboardBackgroundStyle::color(*colors[0])
                  : VXArtboardBackgroundStyle::linearGradient(*colors[1], *colors[2]),
            color ? QStringLiteral("Background Color") : QStringLiteral("Background Gradient"));
        co_return textResult(QStringLiteral("Background updated to ") + *type + QLatin1Char('.'));
    }

    // With fill but no source, the current image is kept and only its mode changes, which requires
    // the background to be an image already. A panorama never gets here, since one without a
    // source was refused above.
    if (!imagePath && !builtIn) {
        const auto *image = artboard->backgroundStyle().asImage();
        if (image && fill) {
            setBackgroundAsOneStep(viewModel, *document, *artboard,
                VXArtboardBackgroundStyle::image(image->ref, *fillModeFromString(*fill)),
                QStringLiteral("Background Image"));
            co_return textResult(QStringLiteral("Background fill mode updated to ") + *fill + QLatin1Char('.'));
        }
        co_return failure(QStringLiteral("Missing required parameter for 'image' type: imagePath or builtInId"));
    }

    // fill is one of the three choices or absent, so fillModeFromString has to know all three:
    // value() throws on an empty result.
    const FillMode fillMode
        = panorama ? FillMode::fill : fillModeFromString(fill.value_or(QStringLiteral("fill"))).value();
    QString source;
    if (builtIn) {
        source = builtIn->path;
    } else {
        const auto resolved = MCPAgentFiles::resolveImagePath(*imagePath);
        if (resolved.failure)
            co_return failure(*resolved.failure);
        source = resolved.path;
    }

    // Holds one artboard unless a panorama swaps in the row's bases, so the edit below serves both
    // cases.
    std::vector<std::shared_ptr<VXArtboard>> targets { artboard };
    if (panorama) {
        // The row is checked before the import, so a picture too narrow for it is refused without
        // being imported.
        const auto size = imagePixelSize(source);
        if (!size)
            co_return failure(QStringLiteral("Could not read the pixel size of ") + QFileInfo(source).fileName()
                + QStringLiteral(". Nothing was changed."));
        const QString label = builtIn ? QStringLiteral("Built-in panorama '") + builtIn->id + QLatin1Char('\'')
                                      : QStringLiteral("The image");
        auto row = validatedPanoramaRow(*artboard, label, *viewModel, *size);
        if (const auto *message = std::get_if<QString>(&row))
            co_return failure(*message + QStringLiteral(" Nothing was changed."));
        targets = std::get<0>(std::move(row));
    }

    // For an imported file this value is only a start: it is replaced by the imported URL below,
    // or the function returns first.
    ImageRef ref = ImageRef::bundle(builtIn ? builtIn->id : QString());
    if (!builtIn) {
        const auto imported = co_await importImage(viewModel, source);
        if (const auto *error = std::get_if<ImageProcessingError>(&imported))
            co_return failure(QStringLiteral("Image import failed: ") + error->errorDescription());
        ref = ImageRef::fromUrl(std::get<QUrl>(imported));
    }

    // Filled after the import, not before: a style changed while the coroutine was suspended must
    // be the one an undo brings back. The separate loop records each old style before the first
    // one is replaced.
    BackgroundEdits::StyleMap before;
    BackgroundEdits::StyleMap after;
    for (const auto &board : targets)
        before.insert(board->id(), board->backgroundStyle());
    for (const auto &board : targets) {
        board->setBackgroundStyle(VXArtboardBackgroundStyle::image(ref, fillMode));
        publishArtboardEdit(*board, *document);
        after.insert(board->id(), board->backgroundStyle());
    }
    // One step covers all targets, so a single undo restores the whole row.
    registerBackgroundStep(viewModel,
        panorama ? QStringLiteral("Panoramic Background") : QStringLiteral("Background Image"), before, after);

    if (!panorama)
        co_return textResult(QStringLiteral("Background updated to image."));
    // A panorama changes artboards the agent did not name, so the reply lists the id of each one.
    nlohmann::json ids = nlohmann::json::array();
    for (const auto &board : targets)
        ids.push_back(utf8(uuidText(board->id())));
    nlohmann::json reply { { "type", "image" }, { "panorama", true }, { "artboardIds", ids } };
    if (builtIn)
        reply["builtInId"] = utf8(builtIn->id);
    co_return jsonContentResult(reply, false);
}

} // namespace MCPDesignTools
