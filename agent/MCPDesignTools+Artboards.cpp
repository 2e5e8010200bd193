/*
 * Answers the agent's calls to list, describe, create, rename and delete the artboards of a
 * document. Each handler first resolves its target through lookupTarget and hands a lookup failure
 * straight back. Creating and renaming then gather argument errors in one object, so a single
 * reply can name several, and edit only once those checks have passed. Edits go through the view
 * model's undo coordinator while a SeparateStep is alive. An artboard with a variation is a
 * translation of its parent: a rename is passed on to that parent, and a deletion is refused.
 */
#include "agent/MCPDefaultArtboardStyle.h"
#include "agent/MCPDesignTools+Artboards.h"
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/ArtboardOperations.h"
#include "canvas/undo/ArtboardRowOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "render/engine/RenderEngineAPI.h"

#include <QLocale>
#include <QTextBoundaryFinder>

namespace MCPDesignTools {

namespace {

// Counted in grapheme clusters, not UTF-16 units: a flag emoji made of four units uses up one of
// the 100.
constexpr int maxNameLength = 100;

// Each boundary found after the start closes one grapheme, so counting boundaries counts
// graphemes: an "e" followed by a combining accent gives 1. Empty text gives 0, because the first
// call already returns -1.
qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Raises only the first letter and keeps the rest as it stands: "de" becomes "De".
QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString translationCount(size_t count)
{
    return count == 1 ? QStringLiteral("1 translation") : QStringLiteral("%1 translations").arg(count);
}

// The document's base artboard made for that purpose, if any.
std::shared_ptr<VXArtboard> creativeAssetLayout(const VXCanvasViewModel &viewModel, AssetPurpose purpose)
{
    // Translations are passed over, so the id reported to the agent is that of a base artboard.
    // The first match in document order wins.
    for (const auto &artboard : viewModel.artboards()) {
        if (!artboard->variation()
            && AssetPurpose::effective(artboard->sizePresetID(), artboard->assetPurpose()) == purpose)
            return artboard;
    }
    return nullptr;
}

// The caller has already ruled out screenshots, so the default label covers whatever other purpose
// is neither header nor search results.
QString creativeKind(AssetPurpose purpose)
{
    switch (purpose.value()) {
    case AssetPurpose::header:
        return QStringLiteral("Header");
    case AssetPurpose::searchResults:
        return QStringLiteral("Search Results");
    default:
        return QStringLiteral("Shared Header & Search Results");
    }
}

// Right of every base artboard; the row layout then moves it where it belongs.
Float3 provisionalPosition(const VXCanvasViewModel::ArtboardList &artboards)
{
    // Stays empty until a base artboard is met. value_or seeds the maximum with that artboard's
    // own x instead of 0, so bases at -500 and -200 give -200.
    std::optional<float> right;
    for (const auto &artboard : artboards)
        if (!artboard->variation())
            right = std::max(right.value_or(artboard->position().x), artboard->position().x);
    // Adds two widths of the first artboard in the list: a largest x of 1000 and a first width of
    // 400 give 1800. front() is reached only when right is set, which takes at least one artboard;
    // otherwise the result is the origin.
    return right ? Float3 { *right + 2 * artboards.front()->size().x, 0, 0 } : Float3 {};
}

} // namespace

bool containsForbiddenNameCharacter(const QString &text)
{
    // toUcs4 joins surrogate pairs first, so a character beyond the basic plane is judged whole
    // and not by its halves. Tabs, line feeds and carriage returns count as Other_Control.
    // Zero-width joiners belong to another category and pass, so joined emoji stay allowed in
    // names.
    for (const char32_t scalar : text.toUcs4()) {
        switch (QChar::category(scalar)) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            break;
        }
    }
    return false;
}

std::optional<QString> validatedArtboardName(MCPArguments &arguments)
{
    if (!arguments.has("name"))
        return std::nullopt;
    const auto text = arguments.string("name");
    if (!text)
        return std::nullopt;
    // Trimming comes before the checks: a name of spaces is refused as empty, while a line break
    // at either end is simply dropped and only one inside the name is refused.
    const QString name = text->trimmed();
    if (name.isEmpty()) {
        arguments.reject("name", QStringLiteral("at least one visible character"));
        return std::nullopt;
    }
    if (containsForbiddenNameCharacter(name)) {
        arguments.reject("name", QStringLiteral("one line with no line breaks, tabs, or control characters"));
        return std::nullopt;
    }
    // Measured on the trimmed name: 100 graphemes pass, 101 are refused.
    if (graphemeCount(name) > maxNameLength) {
        arguments.reject("name", QStringLiteral("at most %1 characters").arg(maxNameLength));
        return std::nullopt;
    }
    return name;
}

QString translationDescription(const VXArtboard &artboard)
{
    const auto &variation = artboard.variation();
    if (!variation)
        return QStringLiteral("a translation");
    const QString &code = variation->code;
    QString name;
    // Only languages have a display name to look up. For another kind the code itself serves, so
    // "pro" reads as "the Pro (pro) translation".
    if (variation->kind == VXVariationKind::language) {
        name = LanguageDisplayName::capitalisedLanguageName(code);
    } else {
        name = capitalised(code);
    }
    return QStringLiteral("the %1 (%2) translation").arg(name, code);
}

MCPToolResult designListArtboards(const MCPToolCall &call)
{
    // With false only the document is used afterwards; the handlers that go on to read
    // target.artboard pass true.
    const auto target = lookupTarget(call, false);
    if (target.failure)
        return *target.failure;
    nlohmann::json list = nlohmann::json::array();
    // Translations are listed as entries of their own beside their base artboards. A document with
    // no artboards gives an empty array, not a failure.
    for (const auto &artboard : target.document->viewModel()->artboards())
        list.push_back(artboardSummary(*artboard));
    return jsonContentResult(list, false);
}

MCPToolResult designGetArtboard(const MCPToolCall &call)
{
    const auto target = lookupTarget(call, true);
    if (target.failure)
        return *target.failure;
    return jsonContentResult(artboardDescription(*target.artboard, *target.document->viewModel()), false);
}

// Checks the arguments, then inserts, configures, translates and lays out the artboard while one
// undo step is open. Size is optional: with neither a preset nor pixels, configureAgentArtboard
// receives three empty values.
MCPToolResult designCreateArtboard(const MCPToolCall &call)
{
    const auto target = lookupTarget(call, false);
    if (target.failure)
        return *target.failure;
    VXCanvasViewModel &viewModel = *target.document->viewModel();

    MCPToolArguments args(call.arguments);
    const auto name = validatedArtboardName(args);
    const auto presetID = args.string("sizePresetId");
    auto width = args.wholeNumber("widthPx");
    auto height = args.wholeNumber("heightPx");
    if (width && *width < 1)
        args.reject("widthPx", QStringLiteral("a whole number greater than 0"));
    if (height && *height < 1)
        args.reject("heightPx", QStringLiteral("a whole number greater than 0"));
    // Looks at whether a value was sent, not whether it was accepted: sizePresetId together with
    // widthPx 0 reports both the bad width and the conflict. A width without a height ends in the
    // second branch.
    if (presetID && (width || height))
        args.addLine("Send sizePresetId, or widthPx and heightPx for a custom size, not both.");
    else if (!presetID && width.has_value() != height.has_value())
        args.addLine("A custom size needs both widthPx and heightPx.");
    if (auto failed = args.failureResult())
        return *failed;
    // Comes after failureResult so that a refused name is reported with its reason. An absent name
    // records no error and ends here.
    if (!name)
        return emptyFailure();

    // Stays null for a custom or omitted size, and defaultBackground is then called with null. The
    // pointer is used long after the loop, so it relies on all() handing out a lasting catalog.
    const ArtboardSizePreset *preset = nullptr;
    if (presetID) {
        for (const auto &candidate : ArtboardSizePreset::all())
            if (candidate.id == *presetID)
                preset = &candidate;
        if (!preset)
            return failure(QStringLiteral("Unknown sizePresetId: '%1'. Use design_list_size_presets to see valid IDs.")
                               .arg(*presetID));
        // A document may hold many screenshots but one base artboard for each other purpose. A
        // preset without an inferred purpose, or a custom size, is not limited here.
        const auto purpose = AssetPurpose::inferred(preset->id);
        if (purpose && *purpose != AssetPurpose::screenshot)
            if (const auto existing = creativeAssetLayout(viewModel, *purpose))
                return failure(QStringLiteral("This document already has a %1 artboard (id: %2). A document holds "
                                              "one, so edit that artboard instead.")
                                   .arg(creativeKind(*purpose), uuidText(existing->id())));
    }

    const auto background = MCPDefaultArtboardStyle::defaultBackground(preset);
    // Lives until the function returns, so the insertion, the translations and the layout all
    // happen while this step is open.
    const UndoCoordinator::SeparateStep step(*viewModel.undoCoordinator(), QStringLiteral("Add Screenshot"));
    const auto artboard = ArtboardListEdits(*viewModel.undoCoordinator()).addArtboard([&](VXCanvasViewModel &vm) {
        const auto created = ArtboardOperations(vm).insertArtboard(
            *name, background, provisionalPosition(vm.artboards()), [&](VXArtboard &made) {
                // Runs before the purpose test below, which reads the preset and purpose from the
                // artboard itself. The default device needs a preset, so a custom size gets none.
                ArtboardOperations::configureAgentArtboard(made, presetID, width, height);
                if (preset
                    && AssetPurpose::effective(made.sizePresetID(), made.assetPurpose()) == AssetPurpose::screenshot)
                    MCPDefaultArtboardStyle::makeDefaultDevice(made, *preset);
            });
        if (!created)
            return created;
        // In every language of the document, as a language added later would give it.
        ArtboardOperations(vm).addDocumentLanguages(created);
        // Follows addDocumentLanguages so that renumbering and layout see the new translations
        // too. Layout replaces the provisional position given at insertion.
        ArtboardRowOperations rows(vm);
        rows.renumberGroup(AssetPurpose::groupKey(created->sizePresetID(), created->assetPurpose()));
        rows.layoutArtboardRows();
        // A document may have no engine, in which case there is nothing to mark for redrawing.
        if (const auto &engine = target.document->engine())
            engine->markDirty(created->id());
        return created;
    });
    if (!artboard)
        return emptyFailure();
    return textResult(QStringLiteral("Artboard created.\n- id: ") + uuidText(artboard->id())
        + QStringLiteral("\n- name: ") + artboard->name() + QStringLiteral("\n- size: ")
        + QString::number(widthPx(*artboard)) + QLatin1Char('x') + QString::number(heightPx(*artboard)));
}

MCPToolResult designRenameArtboard(const MCPToolCall &call)
{
    const auto target = lookupTarget(call, true);
    if (target.failure)
        return *target.failure;
    VXCanvasViewModel &viewModel = *target.document->viewModel();
    const VXArtboard &given = *target.artboard;

    MCPToolArguments args(call.arguments);
    const auto name = validatedArtboardName(args);
    if (auto failed = args.failureResult())
        return *failed;
    if (!name)
        return emptyFailure();

    // given stays the artboard the agent named, while renamed is the one whose name changes. They
    // differ when the agent names a translation.
    std::shared_ptr<VXArtboard> renamed = target.artboard;
    if (given.variation()) {
        renamed = given.parentID() ? viewModel.artboard(*given.parentID()) : nullptr;
        // A parent that is itself a translation counts as missing, so the rename reaches base
        // artboards only.
        if (!renamed || renamed->variation())
            return failure(QStringLiteral("artboardId is %1, but its source artboard is missing, so it can't be "
                                          "renamed. Nothing was changed.")
                               .arg(translationDescription(given)));
    }
    const QString oldName = renamed->name();
    // Compares with the trimmed name: sending " Home " for "Home" opens no undo step.
    if (oldName == *name)
        return textResult(
            QStringLiteral("The artboard is already named %1. Nothing was changed.").arg(quotedName(*name)));

    {
        // The surrounding braces end the step before the reply is put together.
        const UndoCoordinator::SeparateStep step(*viewModel.undoCoordinator(), QString());
        ArtboardListEdits(*viewModel.undoCoordinator()).renameArtboards({ renamed->id() }, *name);
    }

    // When a translation was named, it is one of the artboards counted here, since its parent is
    // the renamed one. A source with two translations thus reads "along with its 2 translations".
    const auto count = viewModel.artboardsWithParent(renamed->id()).size();
    QString reply = QStringLiteral("Renamed %1 to %2.").arg(quotedName(oldName), quotedName(*name));
    if (given.variation())
        reply += QStringLiteral(" artboardId is %1, so its source artboard (%2) was renamed, along with its %3.")
                     .arg(translationDescription(given), uuidText(renamed->id()), translationCount(count));
    else if (count >= 1)
        reply += QStringLiteral(" Its %1 use the new name too.").arg(translationCount(count));
    return textResult(reply);
}

MCPToolResult designDeleteArtboard(const MCPToolCall &call)
{
    const auto target = lookupTarget(call, true);
    if (target.failure)
        return *target.failure;
    const VXArtboard &artboard = *target.artboard;
    if (artboard.variation()) {
        // Gives the agent the id to send in a second call, or "unknown" when the translation
        // records no parent.
        const QString parent = artboard.parentID() ? uuidText(*artboard.parentID()) : QStringLiteral("unknown");
        return failure(QStringLiteral("artboardId is %1 of %2, and a translation can't be deleted on its own. Nothing "
                                      "was changed.\n- To drop this language from every artboard, use "
                                      "localization_remove_language.\n- To delete this screenshot in every language, "
                                      "call design_delete_artboard with the source artboard's ID: %3.")
                           .arg(translationDescription(artboard), quotedName(artboard.displayName()), parent));
    }
    UndoCoordinator &coordinator = *target.document->viewModel()->undoCoordinator();
    // Reached with base artboards only, as translations have returned above.
    const UndoCoordinator::SeparateStep step(coordinator, QStringLiteral("Delete Screenshot"));
    ArtboardListEdits(coordinator).deleteArtboardQuietly(artboard.id(), QStringLiteral("Delete Screenshot"));
    return emptyResult();
}

} // namespace MCPDesignTools
