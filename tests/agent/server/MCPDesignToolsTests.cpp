/*
 * Exercises the helpers that design tools share for finding a document or artboard, publishing an
 * edit and building results, plus the dispatcher's answers for tools it can't run. The fixture
 * registers one unsaved document that holds a base artboard and a French variant of it, and the
 * lookup and publishing tests work on these. Failures mostly come back as results whose first item
 * carries the message, which designToolTextOf pulls out for comparison. The other tests need no
 * document and call the helpers directly.
 */
#include "agent/MCPDesignTools.h"
#include "agent/MCPDocumentRegistry.h"
#include "agent/MCPToolDispatch.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "tests/agent/server/AgentServerSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// A missing item or text gives an empty string, so a result that is too short fails the comparison
// instead of being read out of range.
std::string designToolTextOf(const MCPToolResult &result, std::size_t item = 0)
{
    return result.content.size() > item ? result.content[item].value("text", std::string()) : std::string();
}

class MCPDesignToolsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        registry.registerDocument(document);
        base = VXArtboard::make({ .id = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")),
            .name = QStringLiteral("Home") });
        // Made after base, whose id it takes as parentID. It shares the base's name, so the two
        // can be told apart only by id, parent and variation.
        variant = VXArtboard::make({ .name = QStringLiteral("Home"),
            .parentID = base->id(),
            .variation = VXVariation { VXVariationKind::language, QStringLiteral("fr") } });
        document->viewModel()->setArtboards({ base, variant });
        documentId = registry.openDocuments().at(0).identifier.toStdString();
    }

    FakeEngines engines;
    MCPDocumentRegistry registry { std::make_shared<ManualScheduler>() };
    std::shared_ptr<GlimmetDocument> document = GlimmetDocument::makeNew();
    std::shared_ptr<VXArtboard> base;
    std::shared_ptr<VXArtboard> variant;
    std::string documentId;
};

TEST_F(MCPDesignToolsTest, documentLookupFailsWithTheIdentifierOrNil)
{
    struct Case {
        json arguments;
        std::string expectedId; // empty: found
    };
    // An unsaved document's identifier starts with a lower-case "untitled-", so this copy really
    // differs. It must not match, because identifiers are compared exactly, spaces included.
    const std::string upper = QString::fromStdString(documentId).toUpper().toStdString();
    const Case cases[] {
        { { { "documentId", documentId } }, "" },
        { json::object(), "nil" },
        { { { "documentId", 7 } }, "nil" },
        { { { "documentId", " " + documentId } }, " " + documentId },
        { { { "documentId", upper } }, upper },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.dump());
        const auto found = MCPDesignTools::lookupDocument(c.arguments, registry);
        if (c.expectedId.empty()) {
            ASSERT_TRUE(found);
            EXPECT_EQ(found.value(), document);
            continue;
        }
        ASSERT_FALSE(found);
        EXPECT_EQ(found.failure().isError, true);
        EXPECT_EQ(designToolTextOf(found.failure()),
            "Document not found: " + c.expectedId + ". Use document_list to see open documents.");
    }
}

TEST_F(MCPDesignToolsTest, artboardLookupTakesAnyCaseAndReportsTheStringGiven)
{
    struct Case {
        json artboardId;
        std::shared_ptr<VXArtboard> found;
        std::string shown;
    };
    const Case cases[] {
        { "6f9619ff-8b86-d011-b42d-00c04fc964ff", base, "" },
        { variant->id().toString(QUuid::WithoutBraces).toStdString(), variant, "" },
        { "not-a-uuid", nullptr, "not-a-uuid" },
        { 12, nullptr, "nil" },
        { nullptr, nullptr, "nil" },
        { "00000000-0000-0000-0000-000000000001", nullptr, "00000000-0000-0000-0000-000000000001" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.artboardId.dump());
        const auto found = MCPDesignTools::lookupArtboard({ { "artboardId", c.artboardId } }, *document);
        // The value is read for failed lookups too and must then be null. A UUID matches in either
        // case, but the message repeats the caller's text as given, or nil when it was no string.
        EXPECT_EQ(found.value(), c.found);
        if (!c.found) {
            EXPECT_EQ(designToolTextOf(found.failure()),
                "Artboard not found: " + c.shown + ". Use design_list_artboards to see artboards.");
        }
    }
}

TEST_F(MCPDesignToolsTest, publishingTellsVariantPropagationOnlyAboutBaseArtboards)
{
    std::vector<QUuid> sent;
    const auto subscription
        = document->viewModel()->artboardChangeSubject().subscribe([&sent](const QUuid &id) { sent.push_back(id); });
    auto &engine = *engines.made.at(0);
    // Drops the calls recorded while the fixture was set up, so that only the two edits below are
    // compared.
    engine.calls.clear();
    MCPDesignTools::publishArtboardEdit(*variant, *document);
    EXPECT_TRUE(sent.empty());
    MCPDesignTools::publishArtboardEdit(*base, *document);
    EXPECT_EQ(sent, std::vector<QUuid> { base->id() });
    // Both edits reach the render engine, in the order published; only the notice on
    // artboardChangeSubject is kept to base artboards.
    EXPECT_EQ(engine.callsNamed("syncBoard"),
        (QStringList { FakeRenderEngine::key(variant->id()), FakeRenderEngine::key(base->id()) }));
}

TEST(MCPDesignTools, jsonResultsEscapeSlashesOnlyWhenPretty)
{
    const json value = { { "path", "/tmp/a" }, { "b", 1 }, { "a", json::array({ true }) } };
    const auto pretty = MCPDesignTools::jsonContentResult(value);
    EXPECT_FALSE(pretty.isError);
    EXPECT_NE(designToolTextOf(pretty).find(R"("\/tmp\/a")"), std::string::npos);
    EXPECT_NE(designToolTextOf(pretty).find('\n'), std::string::npos);
    // To a JSON parser an escaped slash and a plain one are the same character, so the pretty text
    // still reads back as the same value.
    EXPECT_EQ(json::parse(designToolTextOf(pretty)), value);

    EXPECT_EQ(
        designToolTextOf(MCPDesignTools::jsonContentResult(value, true)), R"({"a":[true],"b":1,"path":"/tmp/a"})");

    const auto message = MCPDesignTools::messageWithJSONResult("Updated text block.", value);
    // With position 0, rfind can match only at the start, so this is a prefix test.
    EXPECT_EQ(designToolTextOf(message).rfind("Updated text block.\n{", 0), 0u);
    EXPECT_LT(designToolTextOf(message).find("\"a\""), designToolTextOf(message).find("\"path\""));
}

TEST(MCPDesignTools, unwritableJsonFailsInEachBuildersOwnWay)
{
    const json badText = { { "name", std::string("\xFF") } };
    // The JSON library throws on the invalid UTF-8 above but writes NaN as null, so catching its
    // exception alone would let this value through altered.
    const json badNumber = { { "x", std::nan("") } };
    for (const json &bad : { badText, badNumber }) {
        const auto content = MCPDesignTools::jsonContentResult(bad);
        EXPECT_EQ(content.isError, true);
        EXPECT_EQ(designToolTextOf(content), "Failed to serialize response");

        const auto message = MCPDesignTools::messageWithJSONResult("Created.", bad);
        // The message survives without its JSON and is no error, so the caller still learns that
        // the work was done.
        EXPECT_FALSE(message.isError);
        EXPECT_EQ(designToolTextOf(message), "Created.");

        const auto plain = MCPDesignTools::jsonResult(bad);
        EXPECT_EQ(plain.isError, true);
        EXPECT_TRUE(plain.content.empty());
    }
}

TEST(MCPDesignTools, removingATemporaryItemNeverFollowsALink)
{
    QTemporaryDir home;
    const QString kept = home.filePath("kept");
    QDir().mkpath(kept);
    QFile(kept + "/file").open(QIODevice::WriteOnly);
    const QString temporary = home.filePath("temporary");
    QDir().mkpath(temporary);
    QFile::link(kept, temporary + "/link");
    // The link leads to a folder outside the one being removed. A removal that went through it
    // would delete kept/file, so only the link itself may go.
    MCPDesignTools::removeTemporaryItem(temporary);
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_TRUE(QFileInfo::exists(kept + "/file"));
    // Has no expectation of its own: a path that doesn't exist must simply be accepted.
    MCPDesignTools::removeTemporaryItem(home.filePath("never-there"));
}

TEST(MCPToolDispatch, answersUnknownAndUnavailableToolsWithErrors)
{
    struct Case {
        std::string name;
        std::string text;
    };
    // Names are matched with case, so the first is unknown despite differing from
    // design_list_artboards only in capitals. The other two are known names whose tools can't run
    // here, and each answer says why.
    const Case cases[] {
        { "Design_List_Artboards", "Unknown tool: Design_List_Artboards" },
        { "design_list_dynamic_backgrounds", "Dynamic Backgrounds are not available in this build of Glimmet." },
        { "asc_list_apps", "No ASC credentials configured. Set them in Glimmet Settings > Integrations." },
    };
    for (const Case &c : cases) {
        auto task = MCPToolDispatch::dispatch({ .name = c.name });
        const auto result = finishedValue(task);
        EXPECT_EQ(result.isError, true);
        EXPECT_EQ(designToolTextOf(result), c.text);
    }
}

TEST(MCPDesignTools, fontWeightsRunFromLightestToHeaviest)
{
    EXPECT_EQ(MCPDesignTools::fontWeightNames(),
        (QStringList { "ultralight", "thin", "light", "regular", "medium", "semibold", "bold", "heavy", "black" }));
}

} // namespace
