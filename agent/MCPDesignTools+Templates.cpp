/*
 * Lists, describes, previews and applies design templates for agents. Each tool loads the library
 * afresh through loadTemplates, which sorts it, so the listing and the first-match lookups share
 * one order. The library then stays in the tool's coroutine frame, because the lookup results and
 * the set index are pointers into it. Applying resolves the document and artboard only after the
 * load, searches the library before the presets, and makes its checks before the undo step opens.
 * The edit is published once that step has closed.
 */
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPDesignTools+Templates.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/WholeArtboardSnapshots.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "model/templates/VXArtboardPreset.h"
#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateSet.h"
#include "platform/CallbackAwaiter.h"
#include "platform/TextOrder.h"
#include "render/engine/RenderEngineAPI.h"

#include <QBuffer>
#include <algorithm>

namespace MCPDesignTools {

namespace {

const QString applyTemplateAction = QStringLiteral("Apply Template");

// Without a templates service the library stays empty: the list tool then answers an empty array,
// and a lookup answers that the template was not found.
QCoro::Task<TemplateLibrary> loadTemplates()
{
    TemplateLibrary library;
    // The loader is copied out of the shared services and again into the lambda, so the callable
    // being run does not depend on the services entry staying the same while this coroutine is
    // suspended.
    if (const auto load = Services::shared().templates) {
        // Named: GCC 12 destroys temporaries of a co_await expression twice.
        CallbackAwaiter<TemplateLibrary> loading([load](auto deliver) { load(std::move(deliver)); });
        library = co_await std::move(loading);
    }
    // Only the templates are sorted. The sets keep the order they were delivered in, which decides
    // the set a template is shown under.
    sortTemplates(library.templates);
    co_return library;
}

// A missing thumbnail service reads the same as a missing thumbnail: false.
bool hasPreview(const QString &templateID)
{
    const auto &has = Services::shared().hasTemplateThumbnail;
    return has && has(templateID);
}

nlohmann::json stringArray(const QStringList &list)
{
    // Starts as an explicit array, since a default json value is null and an empty list would then
    // be written as null instead of [].
    auto array = nlohmann::json::array();
    for (const QString &item : list)
        array.push_back(utf8(item));
    return array;
}

// A template rewrites the whole artboard, which no typed step describes: one step by
// snapshots of that artboard and its variants.
void applyUndoably(
    GlimmetDocument &document, const VXArtboard &artboard, const std::function<void(VXCanvasViewModel &)> &edit)
{
    // The step is opened before the edit is registered and closes when this function returns. The
    // callers' lambdas capture their locals by reference, so the edit has to run before then and
    // must not be kept for later.
    UndoCoordinator &coordinator = *document.viewModel()->undoCoordinator();
    const UndoCoordinator::SeparateStep step(coordinator, applyTemplateAction);
    WholeArtboardSnapshots(coordinator).registerArtboardEdit(applyTemplateAction, { artboard.id() }, edit);
}

} // namespace

// "Card 2" comes before "Card 10". Templates equal in both label and id keep their load order, and
// that decides which of them a lookup by id finds.
void sortTemplates(std::vector<VXTemplate> &templates)
{
    std::ranges::stable_sort(templates, [](const VXTemplate &a, const VXTemplate &b) {
        const int order = TextOrder::localizedStandardCompare(a.label, b.label);
        return order != 0 ? order < 0 : a.id < b.id;
    });
}

// The values point into the given vector, which must outlive the index and not be resized
// meanwhile.
QHash<QString, const VXTemplateSet *> templateSetsByTemplateID(const std::vector<VXTemplateSet> &sets)
{
    QHash<QString, const VXTemplateSet *> index;
    for (const VXTemplateSet &set : sets) {
        // The contains check keeps the first set, as insert would replace it. With set A holding
        // t1 and t2 and set B holding t2 and t3, t2 maps to A.
        for (const VXSetItem &item : set.items) {
            if (!index.contains(item.presetRef))
                index.insert(item.presetRef, &set);
        }
    }
    return index;
}

nlohmann::json templateSummary(const VXTemplate &templ, const QHash<QString, const VXTemplateSet *> &setsByTemplateID)
{
    // A template without size presets is treated like one with an empty list.
    const QStringList presets = templ.sizePresetIDs.value_or(QStringList {});
    QString purpose = QStringLiteral("unclassified");
    // A stored purpose wins and is passed on as it is written. Otherwise the first size preset
    // alone decides, and "unclassified" remains when nothing can be inferred.
    if (templ.assetPurpose)
        purpose = *templ.assetPurpose;
    else if (const auto inferred
        = AssetPurpose::inferred(presets.isEmpty() ? std::nullopt : std::optional(presets.front())))
        purpose = inferred->rawValue();
    nlohmann::json summary {
        { "id", utf8(templ.id) },
        { "label", utf8(templ.label) },
        { "modelCount", templ.models.size() },
        { "hasPreview", hasPreview(templ.id) },
        { "assetPurpose", utf8(purpose) },
    };
    // Tags, size presets and the set label are left out when there are none, so a reader must not
    // expect these keys in every summary.
    if (templ.tags && !templ.tags->isEmpty())
        summary["tags"] = stringArray(*templ.tags);
    if (!presets.isEmpty())
        summary["sizePresetIds"] = stringArray(presets);
    // value gives a null pointer for a template that is in no set.
    if (const auto *set = setsByTemplateID.value(templ.id))
        summary["setLabel"] = utf8(set->label);
    return summary;
}

// On success the pointer refers to an element of the given vector, so the caller has to keep that
// vector alive and unchanged while using it.
TemplateLookup lookupTemplate(const nlohmann::json &arguments, const std::vector<VXTemplate> &templates)
{
    MCPArguments args(arguments);
    const auto id = args.string("templateId");
    // Rejected arguments are answered first, so the check below is left with an id that was not
    // given.
    if (auto failed = args.failureResult())
        return *failed;
    if (!id)
        return failure(QStringLiteral("Missing required parameter: templateId"));
    const auto found = std::ranges::find(templates, *id, &VXTemplate::id);
    if (found == templates.end())
        return failure(QStringLiteral("Template not found: ") + *id
            + QStringLiteral(". Use design_list_templates to see templates."));
    return &*found;
}

std::optional<QByteArray> pngData(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    // The buffer writes straight into bytes. Being declared after it, the buffer is also destroyed
    // before it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

QCoro::Task<MCPToolResult> designListTemplates(MCPToolCall call)
{
    MCPArguments args(call.arguments);
    const auto presetID = args.string("sizePresetId");
    // Checked before the load, so a bad argument costs no library read.
    if (auto failed = args.failureResult())
        co_return *failed;
    auto loading = loadTemplates();
    const TemplateLibrary library = co_await loading;
    const auto sets = templateSetsByTemplateID(library.sets);
    auto summaries = nlohmann::json::array();
    for (const VXTemplate &templ : library.templates) {
        // With a filter, a template that names no size presets is left out. A preset id that no
        // template names gives an empty array, not an error.
        if (presetID && !templ.sizePresetIDs.value_or(QStringList {}).contains(*presetID))
            continue;
        summaries.push_back(templateSummary(templ, sets));
    }
    co_return jsonContentResult(summaries, true);
}

QCoro::Task<MCPToolResult> designGetTemplate(MCPToolCall call)
{
    auto loading = loadTemplates();
    const TemplateLibrary library = co_await loading;
    const auto lookup = lookupTemplate(call.arguments, library.templates);
    if (const auto *failed = std::get_if<MCPToolResult>(&lookup))
        co_return *failed;
    const VXTemplate &templ = *std::get<const VXTemplate *>(lookup);
    nlohmann::json recipe;
    // The trip through text yields what a reader of the written JSON would get; a NaN, for
    // example, comes back as null. dump throws on invalid UTF-8, and the catch turns that into a
    // null recipe for the check below.
    try {
        recipe = nlohmann::json::parse(nlohmann::json(templ).dump());
    } catch (const std::exception &) {
        recipe = nullptr;
    }
    // Has to come before the keys are added: indexing a null json value by key turns it into an
    // object, so a failed recipe would go out holding little more than hasPreview.
    if (!recipe.is_object())
        co_return failure(QStringLiteral("Failed to serialize template ") + templ.id + QLatin1Char('.'));
    recipe["hasPreview"] = hasPreview(templ.id);
    if (const auto *set = templateSetsByTemplateID(library.sets).value(templ.id)) {
        recipe["setId"] = utf8(set->id);
        recipe["setLabel"] = utf8(set->label);
    }
    co_return jsonContentResult(recipe);
}

QCoro::Task<MCPToolResult> designGetTemplatePreview(MCPToolCall call)
{
    auto loading = loadTemplates();
    const TemplateLibrary library = co_await loading;
    const auto lookup = lookupTemplate(call.arguments, library.templates);
    if (const auto *failed = std::get_if<MCPToolResult>(&lookup))
        co_return *failed;
    const VXTemplate &templ = *std::get<const VXTemplate *>(lookup);
    const auto &thumbnail = Services::shared().templateThumbnail;
    // No thumbnail service gives a null image, which pngData answers with none, so both cases end
    // in the failure below.
    const QImage image = thumbnail ? thumbnail(templ.id) : QImage();
    const auto png = pngData(image);
    if (!png)
        co_return failure(QStringLiteral("No preview is available for template '") + templ.label + QStringLiteral("' (")
            + templ.id + QStringLiteral("). Apply it to an artboard and use design_export_preview to see it."));
    MCPToolResult result;
    // The size given is that of the thumbnail image, not of an artboard the template would be
    // applied to.
    result.content.push_back({ { "type", "text" },
        { "text",
            utf8(QStringLiteral("Preview of template '%1' (%2), %3x%4 px.")
                     .arg(templ.label, templ.id)
                     .arg(image.width())
                     .arg(image.height())) } });
    result.content.push_back(
        { { "type", "image" }, { "data", png->toBase64().toStdString() }, { "mimeType", "image/png" } });
    co_return result;
}

QCoro::Task<MCPToolResult> designApplyTemplate(MCPToolCall call)
{
    // Before the target: a document may close while the templates load.
    auto loading = loadTemplates();
    const TemplateLibrary library = co_await loading;
    const auto target = lookupTarget(call, true);
    if (target.failure)
        co_return *target.failure;
    // Arguments that are not an object yield end(), so they are answered like an absent id. The
    // type check must precede get, which throws on a value that is not a string.
    const auto idValue = call.arguments.is_object() ? call.arguments.find("templateId") : call.arguments.end();
    if (idValue == call.arguments.end() || !idValue->is_string())
        co_return failure(QStringLiteral("Missing required parameter: templateId"));
    const QString id = QString::fromStdString(idValue->get<std::string>());
    const auto artboard = target.artboard;
    const auto engine = target.document->engine();

    // The library is searched first, so a template hides a preset with the same id.
    if (const auto found = std::ranges::find(library.templates, id, &VXTemplate::id);
        found != library.templates.end()) {
        // Both refusals return before applyUndoably, so they leave no undo step and the message
        // that the artboard was not changed holds.
        if (!found->fits(*artboard))
            co_return failure(QStringLiteral("This template is for a different output or size. Choose a compatible "
                                             "template; the artboard was not changed."));
        // A file an agent names must lie in the agent folders; one a template brings must lie in its package.
        if (!found->bringsOnlyItsOwnFiles())
            co_return failure(QStringLiteral("The template '") + found->label
                + QStringLiteral("' holds links or other files that are not its own images, so it was not applied; "
                                 "the artboard was not changed."));
        applyUndoably(*target.document, *artboard,
            [&](VXCanvasViewModel &) { found->apply(artboard, engine.get(), true, false); });
        // Runs after applyUndoably has returned, when the undo step is closed.
        publishArtboardEdit(*artboard, *target.document);
        co_return textResult(QStringLiteral("Template '") + found->label + QStringLiteral("' applied to artboard '")
            + artboard->name() + QStringLiteral("'."));
    }
    if (const auto preset = VXArtboardPreset::find(id)) {
        // Presets go only onto artboards whose effective purpose is screenshot. That purpose is
        // worked out from the size preset and the stored purpose together.
        if (AssetPurpose::effective(artboard->sizePresetID(), artboard->assetPurpose()) != AssetPurpose::screenshot)
            co_return failure(QStringLiteral("Legacy screenshot presets cannot be applied to creative artwork."));
        applyUndoably(*target.document, *artboard,
            [&](VXCanvasViewModel &) { preset->apply(artboard, engine.get(), true, false); });
        publishArtboardEdit(*artboard, *target.document);
        co_return textResult(QStringLiteral("Preset '") + preset->label + QStringLiteral("' applied to artboard '")
            + artboard->name() + QStringLiteral("'."));
    }
    co_return failure(QStringLiteral("Template not found: ") + id);
}

} // namespace MCPDesignTools
