/*
 * Reads, writes, lists and translates the App Store texts that a document's store keeps per
 * language. Each handler first looks up the document and returns a failed lookup's own result.
 * Setting texts goes through AppStoreTextEdits inside a separate undo step, while the two readers
 * change nothing. Translation runs in two halves: the non-empty base texts are queued as one batch
 * along with their field names, and applyTranslatedMetadata later pairs the results with those
 * names. A missing language code stands for the base texts, except when translating, where it is
 * an error.
 */
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+Localization.h"
#include "agent/MCPDesignTools+Metadata.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/undo/AppStoreTextEdits.h"
#include "canvas/undo/UndoCoordinator.h"

#include <algorithm>

namespace MCPDesignTools {

namespace {

// A value that is not a JSON string counts as absent, without a message.
std::optional<QString> metadataString(const nlohmann::json &arguments, const char *key)
{
    const auto found = arguments.find(key);
    if (found == arguments.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// These are both the argument keys and the names metadataMember knows. A name added here needs a
// branch there too, because setting and queueing use the returned member pointer without a null
// check.
const char *const metadataFields[] = { "description", "promotionalText", "whatsNew" };

QString AppStoreMetadataEntry::*metadataMember(const QString &name)
{
    if (name == QLatin1String("description"))
        return &AppStoreMetadataEntry::description;
    if (name == QLatin1String("promotionalText"))
        return &AppStoreMetadataEntry::promotionalText;
    if (name == QLatin1String("whatsNew"))
        return &AppStoreMetadataEntry::whatsNew;
    // applyTranslatedMetadata gets its names from its caller, so it tests for this null and skips
    // the position.
    return nullptr;
}

} // namespace

MCPToolResult localizationGetMetadata(const MCPToolCall &call)
{
    const auto document = lookupDocument(call.arguments, *call.registry);
    if (!document)
        return document.failure();
    const auto code = metadataString(call.arguments, "languageCode");
    const AppStoreMetadataEntry entry = document->appStoreMetadata()->entry(code);
    // Without a code the answer names the document's base language, or the word "base" when the
    // document has none set.
    const QString reported = code ? *code : document->viewModel()->baseLanguageCode().value_or(QStringLiteral("base"));
    return localizationJSONResult({ { "languageCode", utf8(reported) }, { "description", utf8(entry.description) },
        { "promotionalText", utf8(entry.promotionalText) }, { "whatsNew", utf8(entry.whatsNew) } });
}

MCPToolResult localizationSetMetadata(const MCPToolCall &call)
{
    const auto document = lookupDocument(call.arguments, *call.registry);
    if (!document)
        return document.failure();
    const auto code = metadataString(call.arguments, "languageCode");
    const auto &store = document->appStoreMetadata();
    // Only the fields given: another may hold the user's typing.
    AppStoreTextEdits::FieldTexts texts;
    for (const char *name : metadataFields) {
        // An empty string counts as given and is passed on as the new text; a missing key keeps
        // the field out of the list. With only whatsNew sent, texts holds one pair and the other
        // two fields are not part of the edit.
        if (const auto text = metadataString(call.arguments, name))
            texts.push_back({ metadataMember(QString::fromLatin1(name)), *text });
    }
    // Resolved here, as a store may take the key as given.
    UndoCoordinator &coordinator = *document->viewModel()->undoCoordinator();
    // The step lasts as long as this object, so it has to be a named local that is still alive
    // when setTexts runs.
    const UndoCoordinator::SeparateStep step(coordinator, QStringLiteral("Edit App Store Texts"));
    AppStoreTextEdits(coordinator)
        .setTexts(store, AppStoreMetadataStoring::resolvedKey(code), texts, QStringLiteral("Edit App Store Texts"));
    return textResult(
        QStringLiteral("Metadata updated for '") + code.value_or(QStringLiteral("base")) + QStringLiteral("'."));
}

MCPToolResult localizationListMetadataLanguages(const MCPToolCall &call)
{
    const auto document = lookupDocument(call.arguments, *call.registry);
    if (!document)
        return document.failure();
    nlohmann::json languages = nlohmann::json::array();
    // The map's order is the ascending order of the keys.
    for (const auto &[key, entry] : document->appStoreMetadata()->entries()) {
        // The base texts are not a translation; their language is reported separately as
        // baseLanguageCode.
        if (key == AppStoreMetadataStoring::baseKey)
            continue;
        // An entry whose three texts are all empty is still listed, with every flag false.
        languages.push_back({ { "code", utf8(key) },
            { "displayName", utf8(LanguageDisplayName::capitalisedLanguageName(key)) },
            { "hasDescription", !entry.description.isEmpty() },
            { "hasPromotionalText", !entry.promotionalText.isEmpty() }, { "hasWhatsNew", !entry.whatsNew.isEmpty() } });
    }
    const auto &base = document->viewModel()->baseLanguageCode();
    return localizationJSONResult({ { "baseLanguageCode", utf8(base.value_or(QStringLiteral("unknown"))) },
        { "metadataLanguages", std::move(languages) } });
}

MCPToolResult localizationTranslateMetadata(const MCPToolCall &call)
{
    const auto document = lookupDocument(call.arguments, *call.registry);
    if (!document)
        return document.failure();
    const auto code = metadataString(call.arguments, "languageCode");
    if (!code)
        return failure(QStringLiteral("Missing required parameter: languageCode"));
    const VXCanvasViewModel &viewModel = *document->viewModel();
    const auto &queue = viewModel.translationQueue();
    if (!queue)
        return failure(QStringLiteral("Translation queue not available."));
    const std::shared_ptr<AppStoreMetadataStoring> store = document->appStoreMetadata();
    AppStoreMetadataEntry base = store->entry(std::nullopt);
    QStringList strings;
    QStringList fields;
    for (const char *name : metadataFields) {
        const QString field = QString::fromLatin1(name);
        const QString &text = base.*metadataMember(field);
        // Skipping empty texts shifts the positions, so fields records which name each string
        // belongs to. With an empty description and the other two set, strings[0] is the
        // promotional text and fields[0] is "promotionalText".
        if (text.isEmpty())
            continue;
        strings << text;
        fields << field;
    }
    if (strings.isEmpty())
        return failure(
            QStringLiteral("No base metadata to translate. Set description, promotionalText, or whatsNew first."));
    // The job keeps the store until its translations arrive; the document's window may have
    // closed by then.
    const std::weak_ptr<const VXCanvasViewModel> weakViewModel = document->viewModel();
    const auto queued = queue->enqueueBatch(*code, viewModel.baseLanguageCode(), strings, std::nullopt,
        QStringLiteral("Metadata(") + *code + QLatin1Char(')'),
        [store, fields, target = *code, weakViewModel](const QStringList &translations) {
            // The lock keeps the view model alive while the texts are applied. If it is already
            // gone, the coordinator is null and the texts go straight into the store without an
            // undo step.
            const auto held = weakViewModel.lock();
            const auto coordinator = held ? held->undoCoordinator() : nullptr;
            applyTranslatedMetadata(translations, fields, target, store, coordinator.get());
        });
    // A declined job would otherwise read as queued work that never lands.
    if (!queued)
        return failure(QStringLiteral("Metadata translation for '") + *code + QStringLiteral("' was not queued."));
    return textResult(
        QStringLiteral("Metadata translation queued for '%1' (%2 field(s)).").arg(*code).arg(fields.size()));
}

void applyTranslatedMetadata(const QStringList &translations, const QStringList &fields, const QString &languageCode,
    const std::shared_ptr<AppStoreMetadataStoring> &store, UndoCoordinator *coordinator)
{
    if (!store)
        return;
    AppStoreTextEdits::FieldTexts texts;
    // The two lists may differ in length. Three fields with two translations give a count of 2, so
    // the third field is left alone; surplus translations are dropped.
    const qsizetype count = std::min(translations.size(), fields.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (const auto member = metadataMember(fields[i]))
            texts.push_back({ member, translations[i] });
    }
    const QString key = AppStoreMetadataStoring::resolvedKey(languageCode);
    if (!coordinator) {
        // The current entry is read first because setEntry takes a whole entry: starting from a
        // blank one would wipe the fields that got no translation.
        AppStoreMetadataEntry entry = store->entry(languageCode);
        for (const auto &[member, text] : texts)
            entry.*member = text;
        store->setEntry(key, entry);
        return;
    }
    const QString action = QStringLiteral("Translate App Store Texts");
    // It lands between the user's own input events: a step of its own.
    const UndoCoordinator::SeparateStep step(*coordinator, action);
    AppStoreTextEdits(*coordinator).setTexts(store, key, texts, action);
}

} // namespace MCPDesignTools
