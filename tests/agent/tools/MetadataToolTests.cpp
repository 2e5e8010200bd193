#include "ToolTestSupport.h"
#include "agent/MCPDesignTools+Metadata.h"
#include "agent/MCPToolDispatch.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/ports/TranslationEnqueuing.h"

#include <QLocale>

namespace {

using namespace MCPDesignTools;
using Json = nlohmann::json;

// Keeps each batch waiting, and declines a second one for a language, as the window's queue does.
class WaitingBatchQueue final : public TranslationEnqueuing
{
public:
    struct Batch {
        QString language;
        std::optional<QString> source;
        QStringList strings;
        QString label;
        // Kept so that a test can deliver the translated strings itself, as a finished translation
        // would.
        BatchApply apply;
    };

    // Metadata is queued as batches of strings, so artboard requests need no record here.
    void enqueueArtboard(const QUuid &, const QString &, const std::optional<QSet<QUuid>> &) override { }
    std::optional<QUuid> enqueueBatch(const QString &languageCode, const std::optional<QString> &sourceLanguage,
        const QStringList &strings, const std::optional<TranslationEngine> &, const QString &label,
        BatchApply apply) override
    {
        // Batches are never taken out, neither by apply nor by cancel, so a language accepted once
        // is declined for the rest of the test.
        for (const Batch &batch : batches) {
            if (batch.language == languageCode)
                return std::nullopt;
        }
        batches.push_back({ languageCode, sourceLanguage, strings, label, std::move(apply) });
        return QUuid::createUuid();
    }
    void cancel(const QString &) override { }

    std::vector<Batch> batches;
};

class MetadataToolTest : public ToolTest
{
protected:
    std::shared_ptr<WaitingBatchQueue> queue = std::make_shared<WaitingBatchQueue>();
    QLocale savedLocale;

    MetadataToolTest()
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        viewModel().setTranslationQueue(queue);
    }
    // Puts back the process-wide default, so the English pinned for the expected names does not
    // reach other tests.
    ~MetadataToolTest() override { QLocale::setDefault(savedLocale); }

    AppStoreMetadataStoring &store() { return *document->appStoreMetadata(); }
    MCPToolResult run(const char *tool, Json extra = Json::object())
    {
        MCPToolCall request = call(nullptr, std::move(extra));
        request.name = tool;
        return finish(MCPToolDispatch::dispatch(std::move(request)));
    }
    // Parsing throws on text that is not JSON, so a plain error message in place of a listing
    // fails the test.
    static Json json(const MCPToolResult &result) { return Json::parse(text(result)); }
};

TEST_F(MetadataToolTest, TextsAreWrittenAsSentAndReadPerLanguage)
{
    // A read that names no language answers with the base language's code, so the expected answers
    // below depend on this value.
    viewModel().setBaseLanguageCode(QString("en-US"));
    // The store's limits apply at upload, not here.
    const std::string longText(200, 'p');
    EXPECT_EQ(
        text(run("localization_set_metadata", { { "description", "Base text" }, { "promotionalText", longText } })),
        "Metadata updated for 'base'.");
    // A field that is not a string and a key that is no field are skipped without an error, and
    // the rest is still written: de ends up with "Neu" and an empty description.
    EXPECT_EQ(text(run("localization_set_metadata",
                  { { "languageCode", "de" }, { "whatsNew", "Neu" }, { "description", 12 }, { "stray", "x" } })),
        "Metadata updated for 'de'.");
    // A blank key is the base entry; the text clears one field and keeps the others.
    EXPECT_EQ(text(run("localization_set_metadata", { { "languageCode", "  " }, { "promotionalText", "" } })),
        "Metadata updated for '  '.");
    // Three writes but two entries, because the blank key went to the base entry and made none of
    // its own.
    EXPECT_EQ(store().entries().size(), 2u);
    EXPECT_EQ(store().entry(std::nullopt), (AppStoreMetadataEntry { "Base text", "", "" }));

    struct Case {
        Json arguments;
        Json expected;
    };
    // The answer repeats a blank code just as it was sent, though the texts come from the base
    // entry. A code that is not a string is treated as absent, so 7 reads the base and reports
    // en-US. A language without an entry gives empty fields.
    const Case cases[] = {
        { Json::object(),
            { { "languageCode", "en-US" }, { "description", "Base text" }, { "promotionalText", "" },
                { "whatsNew", "" } } },
        { { { "languageCode", "   " } },
            { { "languageCode", "   " }, { "description", "Base text" }, { "promotionalText", "" },
                { "whatsNew", "" } } },
        { { { "languageCode", 7 } },
            { { "languageCode", "en-US" }, { "description", "Base text" }, { "promotionalText", "" },
                { "whatsNew", "" } } },
        { { { "languageCode", "de" } },
            { { "languageCode", "de" }, { "description", "" }, { "promotionalText", "" }, { "whatsNew", "Neu" } } },
        { { { "languageCode", "fr" } },
            { { "languageCode", "fr" }, { "description", "" }, { "promotionalText", "" }, { "whatsNew", "" } } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(json(run("localization_get_metadata", c.arguments)), c.expected) << c.arguments.dump();
    // Reading an unknown language creates nothing.
    EXPECT_EQ(store().entries().size(), 2u);
}

TEST_F(MetadataToolTest, TheListingNamesEveryLanguageButTheBase)
{
    store().setEntry(AppStoreMetadataStoring::baseKey, { "Base", "", "" });
    EXPECT_EQ(json(run("localization_list_metadata_languages")),
        (Json { { "baseLanguageCode", "en-US" }, { "metadataLanguages", Json::array() } }));
    // An entry whose fields are all empty is still listed, with all three flags false. It is
    // stored first but listed last, since the listing is sorted by code.
    store().setEntry("qx", { "", "", "" });
    // A lone space counts as a text here, so hasDescription is true for de.
    store().setEntry("de", { " ", "Promo", "" });
    store().setEntry("pt-BR", { "", "", "Novo" });
    viewModel().setBaseLanguageCode(QString("en"));
    // Named by the code's language alone; the code stays beside it.
    EXPECT_EQ(json(run("localization_list_metadata_languages")),
        (Json { { "baseLanguageCode", "en" },
            { "metadataLanguages",
                Json::array({ { { "code", "de" }, { "displayName", "German" }, { "hasDescription", true },
                                  { "hasPromotionalText", true }, { "hasWhatsNew", false } },
                    { { "code", "pt-BR" }, { "displayName", "Portuguese" }, { "hasDescription", false },
                        { "hasPromotionalText", false }, { "hasWhatsNew", true } },
                    { { "code", "qx" }, { "displayName", "QX" }, { "hasDescription", false },
                        { "hasPromotionalText", false }, { "hasWhatsNew", false } } }) } }));
}

TEST_F(MetadataToolTest, TranslationQueuesTheBaseTextsAndAppliesThemToTheTarget)
{
    viewModel().setBaseLanguageCode(QString("en"));
    // The target has all three texts, yet the first request is refused, because only the base's
    // texts are looked at.
    store().setEntry("de", { "Alt", "Alte Werbung", "Alt neu" });
    EXPECT_EQ(text(run("localization_translate_metadata", { { "languageCode", "de" } })),
        "No base metadata to translate. Set description, promotionalText, or whatsNew first.");
    // Only one of the three base fields has text, so one string is queued and the answer says 1
    // field.
    store().setEntry(AppStoreMetadataStoring::baseKey, { "", "", "Bug fixes" });
    const MCPToolResult queued = run("localization_translate_metadata", { { "languageCode", "de" } });
    EXPECT_FALSE(failed(queued));
    EXPECT_EQ(text(queued), "Metadata translation queued for 'de' (1 field(s)).");
    ASSERT_EQ(queue->batches.size(), 1u);
    EXPECT_EQ(queue->batches[0].strings, QStringList { "Bug fixes" });
    EXPECT_EQ(queue->batches[0].label, "Metadata(de)");
    EXPECT_EQ(queue->batches[0].source, "en");

    // A second request while the first waits is declined by the queue, and says so.
    const MCPToolResult again = run("localization_translate_metadata", { { "languageCode", "de" } });
    EXPECT_TRUE(failed(again));
    EXPECT_EQ(text(again), "Metadata translation for 'de' was not queued.");
    EXPECT_EQ(queue->batches.size(), 1u);

    // The single string must land in whatsNew, the field it was taken from, and not in the first
    // field. The fields that were empty in the base keep their German texts.
    queue->batches[0].apply({ "Fehlerbehebungen" });
    EXPECT_EQ(store().entry(QString("de")), (AppStoreMetadataEntry { "Alt", "Alte Werbung", "Fehlerbehebungen" }));
    // Strings past the fields, and names that are no field, change nothing.
    applyTranslatedMetadata({ "Eins", "Zwei" }, { "subtitle" }, "de", document->appStoreMetadata());
    EXPECT_EQ(store().entry(QString("de")), (AppStoreMetadataEntry { "Alt", "Alte Werbung", "Fehlerbehebungen" }));
}

TEST_F(MetadataToolTest, RefusalsChangeNothing)
{
    // With a base text present, no refusal below can come from having nothing to translate.
    store().setEntry(AppStoreMetadataStoring::baseKey, { "Base", "", "" });
    struct Case {
        const char *tool;
        Json arguments;
        std::string expected;
    };
    const Case cases[] = {
        { "localization_translate_metadata", Json::object(), "Missing required parameter: languageCode" },
        { "localization_translate_metadata", { { "languageCode", 3 } }, "Missing required parameter: languageCode" },
    };
    for (const Case &c : cases) {
        const MCPToolResult result = run(c.tool, c.arguments);
        EXPECT_TRUE(failed(result)) << c.tool;
        EXPECT_EQ(text(result), c.expected) << c.tool;
    }
    for (const char *tool : { "localization_get_metadata", "localization_set_metadata",
             "localization_list_metadata_languages", "localization_translate_metadata" }) {
        // Built by hand so that it names a document of its own choosing. The other arguments are
        // usable, so a tool that fell back to the open document would write "X" into de.
        MCPToolCall request { tool, { { "documentId", "nope" }, { "languageCode", "de" }, { "description", "X" } }, {},
            &registry };
        const MCPToolResult result = finish(MCPToolDispatch::dispatch(std::move(request)));
        EXPECT_TRUE(failed(result)) << tool;
        EXPECT_EQ(text(result).rfind("Document not found: nope", 0), 0u) << tool << text(result);
    }
    // The fixture still owns the queue, so its batches can be read after the view model has let go
    // of it.
    viewModel().setTranslationQueue(nullptr);
    EXPECT_EQ(
        text(run("localization_translate_metadata", { { "languageCode", "de" } })), "Translation queue not available.");
    EXPECT_TRUE(queue->batches.empty());
    // Still just the base entry, so the refused writes created nothing for de.
    EXPECT_EQ(store().entries().size(), 1u);
    EXPECT_EQ(store().entry(std::nullopt), (AppStoreMetadataEntry { "Base", "", "" }));
}

} // namespace
