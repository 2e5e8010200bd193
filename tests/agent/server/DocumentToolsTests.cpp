/*
 * Checks the document tools of the agent server by calling them directly and comparing their
 * answers, with no socket in between. The fixture joins a real document registry to a fake
 * document controller and fake windows. A test shows documents through show(), builds arguments
 * with call(), and reads the answer as text or as JSON parsed from it. The counters of the fake
 * windows then tell whether a save or close got through to the window.
 */
#include "agent/MCPDesignTools+Context.h"
#include "agent/MCPDesignTools+Documents.h"
#include "agent/MCPDocumentRegistry.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "tests/agent/server/AgentServerSupport.h"
#include "tests/support/NameOrderCases.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Reads the first content item only; a result without content, or an item without a "text" entry,
// gives an empty string, so a comparison fails instead of the access.
std::string textOf(const MCPToolResult &result)
{
    return result.content.empty() ? std::string() : result.content[0].value("text", std::string());
}

// Holds the state a test shares with the tools; GoogleTest builds a new fixture for each test, so
// documents and counters do not carry over.
class DocumentToolsTest : public testing::Test
{
protected:
    void SetUp() override { registry.setDocumentController(controller); }

    // A shown document window over a new document.
    std::pair<std::shared_ptr<GlimmetDocument>, std::shared_ptr<FakeBackingDocument>> show(
        std::optional<QString> path = std::nullopt)
    {
        // The fake window has to be known in two places: the controller lists it as open, and the
        // registry ties the document to its window object. Without a path it stands for a document
        // that was never saved.
        auto backing = std::make_shared<FakeBackingDocument>();
        backing->path = std::move(path);
        controller->open.push_back(backing);
        auto document = GlimmetDocument::makeNew();
        registry.registerDocument(document);
        registry.associate(document, backing->window());
        return { document, backing };
    }
    MCPToolCall call(json arguments = json::object()) { return { "", std::move(arguments), {}, &registry }; }
    static std::string urlOf(const QString &path)
    {
        // Saved documents are identified by their encoded file URL, so a space in the name appears
        // as %20 in the id.
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString();
    }

    // Declared first, so the fake engines are in place before a document is made and go away after
    // the other members.
    FakeEngines engines;
    // The fixture keeps its own hold on the controller, so a test can change the open list and the
    // answers after the registry has received it.
    std::shared_ptr<FakeDocumentController> controller = std::make_shared<FakeDocumentController>();
    MCPDocumentRegistry registry { std::make_shared<ManualScheduler>() };
    QTemporaryDir folder;
};

TEST_F(DocumentToolsTest, listingNamesSavedDocumentsOnly)
{
    EXPECT_EQ(textOf(MCPDesignTools::documentList(call())), "No documents are currently open in Glimmet.");
    const QString path = folder.filePath("Launch.glimmet");
    auto [saved, savedWindow] = show(path);
    saved->viewModel()->setBaseLanguageCode(QStringLiteral("en"));
    saved->viewModel()->setArtboards({ VXArtboard::make({}), VXArtboard::make({}) });
    auto [untitled, untitledWindow] = show();
    // Reverses the order in which the two were shown; the listing is expected to follow the
    // controller's list, with the untitled document first.
    controller->open = { untitledWindow, savedWindow };

    const auto result = MCPDesignTools::documentList(call());
    EXPECT_FALSE(result.isError);
    // Looks at the raw text, because parsing would turn the escaped slash back into a plain one.
    EXPECT_NE(textOf(result).find(R"(\/Launch.glimmet)"), std::string::npos);
    const json listed = json::parse(textOf(result));
    ASSERT_EQ(listed.size(), 2u);
    // Comparing the whole object also proves that an untitled document has no path or name entry.
    EXPECT_EQ(listed[0],
        json({ { "id", registry.openDocuments()[0].identifier.toStdString() }, { "artboardCount", 0 },
            { "baseLanguage", "en-US" } }));
    EXPECT_TRUE(listed[0]["id"].get<std::string>().starts_with("untitled-"));
    EXPECT_EQ(listed[1],
        json({ { "id", urlOf(path) }, { "artboardCount", 2 }, { "path", path.toStdString() }, { "name", "Launch" },
            { "baseLanguage", "en" } }));
}

TEST_F(DocumentToolsTest, contextListsTheFrontDocumentFirstThenTheOthersAsTheFileBrowserOrdersTheirFiles)
{
    // Shown first, so it heads the controller's list and counts as the front document; it is
    // expected to stay ahead of the sorted names under each locale.
    show(folder.filePath("Zed.glimmet"));
    for (const QString &name : TestSupport::mixedNames)
        show(folder.filePath(name + ".glimmet"));
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        // Lasts for one round of the loop. The documents stay the same, so a different order can
        // only come from the locale.
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        const json context = json::parse(textOf(MCPDesignTools::appGetContext(call())));
        QStringList names;
        for (const json &document : context["documents"])
            names << QString::fromStdString(document["name"].get<std::string>());
        EXPECT_EQ(names, QStringList { "Zed" } + row.standardOrder);
    }
}

TEST_F(DocumentToolsTest, snapshotCountsBasesVariantsAndLanguages)
{
    auto [document, window] = show(folder.filePath("Shots.glimmet"));
    const auto first = VXArtboard::make({});
    const auto second = VXArtboard::make({});
    const auto variant = [](const std::shared_ptr<VXArtboard> &base) {
        return VXArtboard::make(
            { .parentID = base->id(), .variation = VXVariation { VXVariationKind::language, "fr" } });
    };
    // Two bases with one French variant each: four artboards in all, two bases, two variants, and
    // "fr" listed once although both variants use it.
    document->viewModel()->setArtboards({ first, second, variant(first), variant(second) });
    // Metadata holding just the base entry must leave the metadataLanguages key out altogether,
    // not give an empty list.
    document->appStoreMetadata()->replaceAll({ { AppStoreMetadataStoring::baseKey, {} } });
    const json snapshot = json::parse(
        textOf(MCPDesignTools::documentSnapshot(call({ { "documentId", urlOf(folder.filePath("Shots.glimmet")) } }))));
    EXPECT_EQ(snapshot["artboardCount"], 4);
    EXPECT_EQ(snapshot["baseArtboardCount"], 2);
    EXPECT_EQ(snapshot["variantCount"], 2);
    EXPECT_EQ(snapshot["languages"], json({ "fr" }));
    EXPECT_EQ(snapshot["name"], "Shots");
    EXPECT_FALSE(snapshot.contains("metadataLanguages"));
    EXPECT_EQ(snapshot["baseLanguage"], "en-US");

    // With translations added, the answer lists them as de, ja, in sorted order and without the
    // base entry.
    document->appStoreMetadata()->replaceAll({ { AppStoreMetadataStoring::baseKey, {} }, { "ja", {} }, { "de", {} } });
    const json withMetadata = json::parse(
        textOf(MCPDesignTools::documentSnapshot(call({ { "documentId", urlOf(folder.filePath("Shots.glimmet")) } }))));
    EXPECT_EQ(withMetadata["metadataLanguages"], json({ "de", "ja" }));
}

TEST_F(DocumentToolsTest, identifierProblemsAreAnsweredBeforeAnything)
{
    struct Case {
        json arguments;
        std::string text;
    };
    // A value of the wrong type is answered like a missing one; only a string that matches no
    // document gets the "not found" text.
    const Case cases[] {
        { json::object(), "Missing required parameter: documentId" },
        { { { "documentId", 3 } }, "Missing required parameter: documentId" },
        { { { "documentId", "untitled-1" } }, "Document not found: untitled-1" },
    };
    for (const auto &tool :
        { MCPDesignTools::documentSnapshot, MCPDesignTools::documentSave, MCPDesignTools::documentClose }) {
        for (const Case &c : cases) {
            const auto result = tool(call(c.arguments));
            EXPECT_EQ(result.isError, true);
            EXPECT_EQ(textOf(result), c.text);
        }
    }
    // Opening returns a task, so it cannot join the loop above. finishedValue also checks that the
    // bad argument is answered without waiting.
    auto task = MCPDesignTools::documentOpen(call({ { "path", 7 } }));
    EXPECT_EQ(textOf(finishedValue(task)), "Missing required parameter: path");
}

TEST_F(DocumentToolsTest, savingAndClosingNeverLoseWork)
{
    auto [untitled, untitledWindow] = show();
    const std::string untitledId = registry.openDocuments()[0].identifier.toStdString();
    EXPECT_EQ(textOf(MCPDesignTools::documentSave(call({ { "documentId", untitledId } }))),
        "Failed to save document: This document has never been saved, so it has no location on disk. Ask the user "
        "to save it once in Glimmet (File > Save), then call document_save again.");
    // The refusal has to come before the window is asked, so its save counter stays at zero.
    EXPECT_EQ(untitledWindow->saves, 0);

    untitledWindow->unsaved = true;
    const auto refused = MCPDesignTools::documentClose(call({ { "documentId", untitledId } }));
    EXPECT_EQ(refused.isError, true);
    EXPECT_EQ(textOf(refused),
        "Document has unsaved changes. Save it with document_save first, or ask the user to close it.");
    EXPECT_EQ(untitledWindow->closes, 0);

    const QString path = folder.filePath("Kept.glimmet");
    // show() only records the path and writes nothing, so this puts a folder at the document's
    // location before the save.
    QDir().mkpath(path);
    // The fake window starts with no unsaved changes and no save error, so both the save and the
    // close are expected to go through, once each.
    auto [saved, savedWindow] = show(path);
    EXPECT_EQ(
        textOf(MCPDesignTools::documentSave(call({ { "documentId", urlOf(path) } }))), "Document saved successfully.");
    EXPECT_EQ(savedWindow->saves, 1);
    EXPECT_EQ(textOf(MCPDesignTools::documentClose(call({ { "documentId", urlOf(path) } }))), "Document closed.");
    EXPECT_EQ(savedWindow->closes, 1);
}

TEST_F(DocumentToolsTest, openAndCreateDescribeTheDocument)
{
    const QString path = folder.filePath("Open Me.glimmet");
    auto [document, window] = show(path);
    // onOpen is not set yet, so asking the controller to open would give an error; the success
    // expected here has to come from the document already shown.
    auto opened = MCPDesignTools::documentOpen(call({ { "path", path.toStdString() } }));
    EXPECT_EQ(textOf(finishedValue(opened)),
        "Document opened successfully.\n- id: " + urlOf(path)
            + "\n- name: Open Me\n- artboards: 0\n- baseLanguage: en-US");

    // A null document with a text is how the controller reports failure; the tool puts its own
    // prefix before that text.
    controller->onOpen = [] { return MCPDocumentController::Opened { nullptr, "The file could not be read." }; };
    auto failed = MCPDesignTools::documentCreate(call());
    const auto failure = finishedValue(failed);
    EXPECT_EQ(failure.isError, true);
    EXPECT_EQ(textOf(failure), "Failed to create document: The file could not be read.");
}

} // namespace
