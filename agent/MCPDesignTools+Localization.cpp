/*
 * Answers the localization tools: it lists, adds and removes languages, sets the base language,
 * and writes or queues translations. A call first resolves its document and arguments, and a bad
 * one ends it before anything changes. Edits then run inside one SeparateStep, through the same
 * edit classes the window uses, so that one Undo takes the whole call back. A language shows in
 * the document as variant artboards carrying its code, which is what variantCount counts.
 * Translating is only queued here; the answer doesn't wait for the translated text.
 */
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+Localization.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/undo/LocalizationEdits.h"
#include "canvas/undo/RetranslationEdits.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"

namespace MCPDesignTools {

namespace {

// A string argument as the agent sent it; none for a missing, null or other value.
std::optional<QString> rawString(const nlohmann::json &arguments, const char *key)
{
    const auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The argument's text exactly as sent, for the answers that quote it.
QString sentText(const nlohmann::json &arguments, const char *key)
{
    // Throws when the key is absent or isn't a string, so use it only for an argument that has
    // already been read successfully.
    return QString::fromStdString(arguments.at(key).get<std::string>());
}

MCPToolResult missingLanguageCode()
{
    return failure(QStringLiteral("Missing required parameter: languageCode"));
}

// The document a tool names and the language it acts on, or the answer that ends the call.
struct LanguageTarget {
    // Shared, so the document stays alive for as long as the target is held.
    std::shared_ptr<GlimmetDocument> document;
    QString code;
};

// A bad document is reported before a missing language. The code is passed on exactly as sent,
// without a check that it names a language or that the project has it.
MCPLookup<LanguageTarget> lookupLanguageTarget(const MCPToolCall &call)
{
    const auto document = lookupDocument(call.arguments, *call.registry);
    if (!document)
        return document.failure();
    const auto code = rawString(call.arguments, "languageCode");
    if (!code)
        return missingLanguageCode();
    return std::make_shared<LanguageTarget>(LanguageTarget { document.value(), *code });
}

// Counts exact matches of language variations: "pt" doesn't count a "pt-BR" variant. Base
// artboards have no variation, and variations of another kind are passed over even if their code
// is the same.
int variantCount(const VXCanvasViewModel &viewModel, const QString &code)
{
    int count = 0;
    for (const auto &artboard : viewModel.artboards()) {
        const auto &variation = artboard->variation();
        if (variation && variation->kind == VXVariationKind::language && variation->code == code)
            ++count;
    }
    return count;
}

} // namespace

MCPToolResult localizationJSONResult(const nlohmann::json &object)
{
    return jsonContentResult(object, false);
}

// Existing and suggested languages are both worked out from the artboards. The base language is
// kept in the view model, not on an artboard, so it gets keys of its own, which are left out when
// none is set.
MCPToolResult localizationListLanguages(const MCPToolCall &call)
{
    const auto document = lookupDocument(call.arguments, *call.registry);
    if (!document)
        return document.failure();
    const VXCanvasViewModel &viewModel = *document->viewModel();
    nlohmann::json existing = nlohmann::json::array();
    for (const QString &code : LanguageLayerManager::languageCodes(viewModel.artboards())) {
        existing.push_back(
            { { "code", utf8(code) }, { "displayName", utf8(LanguageDisplayName::capitalisedLanguageName(code)) },
                { "variantCount", variantCount(viewModel, code) } });
    }
    nlohmann::json available = nlohmann::json::array();
    for (const QString &code : LanguageLayerManager::suggestedLanguages(viewModel.artboards()))
        available.push_back(
            { { "code", utf8(code) }, { "displayName", utf8(LanguageDisplayName::capitalisedLanguageName(code)) } });
    nlohmann::json listing = { { "existingLanguages", existing }, { "availableLanguages", available } };
    if (const auto &base = viewModel.baseLanguageCode()) {
        listing["baseLanguageCode"] = utf8(*base);
        listing["baseLanguageDisplayName"] = utf8(LanguageDisplayName::capitalisedLanguageName(*base));
    }
    return localizationJSONResult(listing);
}

MCPToolResult localizationSetBaseLanguage(const MCPToolCall &call)
{
    const auto target = lookupLanguageTarget(call);
    if (!target)
        return target.failure();
    const QString &code = target->code;
    GlimmetDocument &document = *target->document;
    UndoCoordinator &coordinator = *document.viewModel()->undoCoordinator();
    // Must stay in scope while the edit runs. It is named for that reason: an unnamed temporary
    // would end the step before the next line.
    const UndoCoordinator::SeparateStep step(coordinator, QStringLiteral("Change Source Language"));
    LocalizationEdits(coordinator).setBaseLanguageCode(code);
    return textResult(QStringLiteral("Base language set to '") + code + QStringLiteral("'."));
}

MCPToolResult localizationAddLanguage(const MCPToolCall &call)
{
    const auto target = lookupLanguageTarget(call);
    if (!target)
        return target.failure();
    const QString &code = target->code;
    GlimmetDocument &document = *target->document;
    MCPArguments arguments(call.arguments);
    // Translation is on unless the agent turns it off. A value of the wrong type also falls back
    // to true here, but failureResult then ends the call before that is used.
    const bool translate = arguments.boolean("autoTranslate").value_or(true);
    if (auto invalid = arguments.failureResult())
        return *invalid;
    VXCanvasViewModel &viewModel = *document.viewModel();
    // Tested before the step opens, so asking twice for one language neither adds a second set of
    // variants nor leaves an undo step.
    if (LanguageLayerManager::languageCodes(viewModel.artboards()).contains(code))
        return failure(QStringLiteral("Language '") + code + QStringLiteral("' already exists in the project."));
    {
        // The scope closes the step before the variants are counted for the answer.
        UndoCoordinator &coordinator = *viewModel.undoCoordinator();
        const UndoCoordinator::SeparateStep step(coordinator, QStringLiteral("Add Localization"));
        LocalizationEdits(coordinator).addLanguage(code, LanguageLayerManager::shared(), translate);
    }
    // The number is counted from the artboards after the edit, not predicted from the bases, so it
    // tells what is really there.
    QString answer = QStringLiteral("Language '%1' added. Created %2 variant artboard(s).")
                         .arg(code)
                         .arg(variantCount(viewModel, code));
    if (translate)
        answer += QStringLiteral(" Translation queued.");
    return textResult(answer);
}

MCPToolResult localizationRemoveLanguage(const MCPToolCall &call)
{
    const auto target = lookupLanguageTarget(call);
    if (!target)
        return target.failure();
    const QString &code = target->code;
    GlimmetDocument &document = *target->document;
    VXCanvasViewModel &viewModel = *document.viewModel();
    // The window's own deletion: the language's work stops, its layer goes and its App
    // Store texts with it, and one Undo brings them all back.
    UndoCoordinator &coordinator = *viewModel.undoCoordinator();
    const UndoCoordinator::SeparateStep step(coordinator, QStringLiteral("Delete Localization"));
    // The deletion takes a list of codes, here a list of one. The document's store metadata is
    // passed along so that the texts for this language are deleted in the same step.
    LanguageDeletion(coordinator)
        .deleteLocalization({ code }, LanguageLayerManager::shared(), {}, document.appStoreMetadata());
    return textResult(QStringLiteral("Language '") + code + QStringLiteral("' and all its variants removed."));
}

// Each argument is checked in turn with a message of its own, so the agent learns which one to
// correct. The checks run before the step opens, so a refused call leaves no undo step.
MCPToolResult localizationSetTranslatedText(const MCPToolCall &call)
{
    const auto document = lookupDocument(call.arguments, *call.registry);
    if (!document)
        return document.failure();
    const auto artboardID = rawUuid(call.arguments, "artboardId");
    if (!artboardID)
        return failure(QStringLiteral("Missing or invalid artboardId"));
    const auto blockID = rawUuid(call.arguments, "textBlockId");
    if (!blockID)
        return failure(QStringLiteral("Missing or invalid textBlockId"));
    // Only a missing or non-string value is refused; an empty string is accepted as a translation.
    const auto translated = rawString(call.arguments, "translatedString");
    if (!translated)
        return failure(QStringLiteral("Missing required parameter: translatedString"));
    const auto artboard = document->viewModel()->artboard(*artboardID);
    if (!artboard)
        return failure(QStringLiteral("Artboard not found: ") + sentText(call.arguments, "artboardId"));
    const auto &blocks = artboard->textBlocks();
    // Reported, rather than answered as done: the agent named a block the artboard lacks.
    if (std::ranges::none_of(blocks, [&](const VXTextBlock &candidate) { return candidate.id == *blockID; }))
        return failure(QStringLiteral("Text block not found: ") + sentText(call.arguments, "textBlockId"));
    {
        // The inspector's own translation step, which also tells the queue a translation
        // was written by hand.
        UndoCoordinator &coordinator = *document->viewModel()->undoCoordinator();
        // Both calls below belong to this one step, so a single Undo takes the text back.
        const UndoCoordinator::SeparateStep step(coordinator, QStringLiteral("Edit Text"));
        TextEdits edits(coordinator);
        // Recording comes first and committing second, for the same artboard and block: the commit
        // finishes the edit that the recording began.
        edits.recordVariantTextEdit(artboard->id(), *blockID, *translated);
        edits.commitVariantTextEdit(artboard->id(), *blockID);
    }
    // Published once the braces above have ended the step, so the edit is complete by then.
    publishArtboardEdit(*artboard, *document);
    return textResult(QStringLiteral("Translated text set on text block ") + sentText(call.arguments, "textBlockId")
        + QLatin1Char('.'));
}

// Queues one base artboard for one language and turns the outcome into words. The arguments, the
// queue and the artboard are checked before the undo step opens; whether the language can be
// translated at all is found out by the retranslation itself.
MCPToolResult localizationTranslateArtboard(const MCPToolCall &call)
{
    const auto document = lookupDocument(call.arguments, *call.registry);
    if (!document)
        return document.failure();
    const auto artboardID = rawUuid(call.arguments, "artboardId");
    if (!artboardID)
        return failure(QStringLiteral("Missing or invalid artboardId (must be a base artboard)"));
    const auto code = rawString(call.arguments, "languageCode");
    if (!code)
        return missingLanguageCode();
    const VXCanvasViewModel &viewModel = *document->viewModel();
    const auto &queue = viewModel.translationQueue();
    // The queue is only tested, not used directly. The coordinator is tested here because it is
    // dereferenced below.
    if (!queue || !viewModel.undoCoordinator())
        return failure(QStringLiteral("Translation queue not available. Ensure the document is fully loaded."));
    // Only a base artboard of this document has texts to translate; anything else would
    // be queued for nothing and reported as done.
    const auto artboard = viewModel.artboard(*artboardID);
    // A variant's own identifier gets the same answer as an unknown one, since the tool accepts
    // base artboards only.
    if (!artboard || artboard->variation())
        return failure(QStringLiteral("Artboard not found: ") + sentText(call.arguments, "artboardId"));
    // One step of its own, so that Undo takes the agent's run back and not the user's last
    // edit; the texts the user translated by hand stay out of it.
    const QString sent = sentText(call.arguments, "artboardId");
    using Kind = RetranslationEdits::Outcome::Kind;
    // Dereferenced without a further test, as a null coordinator has already ended the call above.
    UndoCoordinator &coordinator = *viewModel.undoCoordinator();
    // A lambda run on the spot: its return ends the step before the answer is put together, and
    // the outcome can still be const.
    const auto outcome = [&] {
        const UndoCoordinator::SeparateStep step(coordinator, QStringLiteral("Translate Artboard"));
        return RetranslationEdits(coordinator).retranslateArtboard(*artboardID, *code);
    }();
    // Starts with a space because it is appended to a finished sentence, and is empty when nothing
    // was left out. With two such blocks it reads " 2 text block(s) translated by hand were left
    // as written."
    const QString kept = outcome.handWritten > 0
        ? QStringLiteral(" %1 text block(s) translated by hand were left as written.").arg(outcome.handWritten)
        : QString();
    // A manual provider and a missing variant are failures, each naming the tool that helps.
    // Having nothing to translate is a normal answer, because the agent has nothing to put right.
    // Only the queued case leaves the switch and reaches the last return.
    switch (outcome.kind) {
    case Kind::manual:
        return failure(QStringLiteral("Translation not queued: the translation provider for '") + *code
            + QStringLiteral("' is Manual. Set its texts with localization_set_translated_text."));
    case Kind::noVariant:
        return failure(QStringLiteral("Translation not queued: artboard ") + sent + QStringLiteral(" has no '") + *code
            + QStringLiteral("' variant. Add the language with localization_add_language first."));
    case Kind::nothingToTranslate:
        return textResult(QStringLiteral("Nothing to translate on artboard ") + sent + QStringLiteral(" -> '") + *code
            + QStringLiteral("'.") + kept);
    case Kind::queued:
        break;
    }
    return textResult(QStringLiteral("Translation queued for artboard ") + sent + QStringLiteral(" -> '") + *code
        + QStringLiteral("'.") + kept);
}

} // namespace MCPDesignTools
