/*
 * Runs document-changing agent tools against a document that already holds work and checks the
 * undo history each one leaves. A table pairs a tool call with the undo name it must leave; the
 * one test walks the table, snapshots the document, runs the tool, then goes undo, redo, undo,
 * undo. Artboards and App Store texts are compared separately, because DocumentState is taken from
 * the view model while the texts come from the document's metadata store. Time moves only through
 * the scheduler, so settle() has to follow an edit before its result is compared or the next edit
 * begins.
 */
#include "ToolTestSupport.h"
#include "agent/MCPDesignTools+Artboards.h"
#include "agent/MCPDesignTools+Backgrounds.h"
#include "agent/MCPDesignTools+Devices.h"
#include "agent/MCPDesignTools+ImageBlocks.h"
#include "agent/MCPDesignTools+Localization.h"
#include "agent/MCPDesignTools+Metadata.h"
#include "agent/MCPDesignTools+Shapes.h"
#include "agent/MCPDesignTools+TextBlocks.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "model/core/VXTextBlock.h"
#include "model/devices/VXModelInstance.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <functional>

using namespace MCPDesignTools;

namespace {

// A document the user has worked on: a screenshot with a text, a picture and a device, its
// German translation written by hand, a second screenshot and German App Store texts.
// The user's last edit is a rename, so that an Undo that misses the agent's edit shows.
class AgentUndoDocument final : public ToolTest
{
public:
    using ToolTest::call;
    using ToolTest::coordinator;
    using ToolTest::failed;
    using ToolTest::finish;
    using ToolTest::stagedPicture;
    using ToolTest::text;
    using ToolTest::viewModel;

    // Filled in by the constructor for the table rows to address. The identifiers are plain
    // copies, so they stay usable after a tool has removed the block or device they name.
    std::shared_ptr<VXArtboard> home;
    std::shared_ptr<VXArtboard> german;
    QUuid textID;
    QUuid imageID;
    QUuid shapeID;
    QUuid deviceID;

    AgentUndoDocument()
    {
        // Undo is bound before the content is built, so anything the setup registers has to be
        // cleared further down, before the rename.
        bindUndo();
        home = addBoard(QStringLiteral("Home"));
        addBoard(QStringLiteral("Settings"));
        // The preset's own size, so that a screenshot brought back keeps its preset.
        for (const auto &artboard : viewModel().artboards())
            artboard->setSize({ 1320.0f / 800.0f, 2868.0f / 800.0f });
        const VXTextBlock title = VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Hello"));
        // Taken from the block before it is copied into the artboard. The German block is copied
        // from the same title, so this one identifier finds the text on both artboards.
        textID = title.id;
        home->setTextBlocks({ title });
        VXImageBlock picture;
        picture.role = QStringLiteral("Badge");
        picture.ref = ImageRef::document(QStringLiteral("badge.png"));
        imageID = picture.id;
        VXImageBlock shape;
        shape.role = QStringLiteral("Shape");
        shape.index = 1;
        shape.shape = defaultShapeRecipe(VXShapeKind::rectangle, 1);
        // Baked already: the block shows the picture made from its recipe.
        shape.shape->bakedAssetName = QStringLiteral("shape.png");
        shape.ref = ImageRef::document(QStringLiteral("shape.png"));
        shapeID = shape.id;
        home->setImageBlocks({ picture, shape });
        auto device = std::make_shared<VXModelInstance>(QStringLiteral("iPhone15ProMax"));
        deviceID = device->id();
        home->setModels({ device });
        german = addVariant(home, QStringLiteral("de"));
        german->setSequenceIndex(home->sequenceIndex());
        german->setSize(home->size());
        // A variant holds copies of its base's devices and pictures, under their identifiers.
        german->setModels({ device->duplicate() });
        german->setImageBlocks(home->imageBlocks());
        // The copy keeps the title's identifier and its string "Hello"; only translatedString
        // differs. That value is what Undo must bring back after the tool has written "Servus".
        VXTextBlock translated = title;
        translated.translatedString = QStringLiteral("Hallo von Hand");
        german->setTextBlocks({ translated });
        document->appStoreMetadata()->setEntry(
            QStringLiteral("de"), AppStoreMetadataEntry { QStringLiteral("Von Hand geschrieben"), {}, {} });
        // The order matters: let the setup's delayed work finish, empty the stack, then rename.
        // Clearing first could leave a late step on the stack or let one merge with the rename,
        // and the rename has to be the only step there.
        settle();
        undoManager->removeAllActions();
        // Turns "Home" into "Start" through the undoable edit, which puts the "Rename" step on the
        // stack. The test ends by looking for "Home" again.
        ArtboardListEdits(*coordinator).renameArtboard(home->id(), QStringLiteral("Start"));
        // Closes the rename's merge pause, so that the tool's edit can't join the same step.
        settle();
    }

    // Past every merge pause and propagation window.
    void settle() { scheduler->advance(std::chrono::seconds(5)); }

    // Returned by value, so a snapshot taken before the tool runs is not touched by what the tool
    // writes.
    std::map<QString, AppStoreMetadataEntry> texts() const { return document->appStoreMetadata()->entries(); }
    // QUuid writes lower case here, so these rows also rely on the tools reading identifiers in
    // lower case.
    static std::string id(const QUuid &uuid) { return uuid.toString(QUuid::WithoutBraces).toStdString(); }
    // GoogleTest leaves TestBody pure virtual. The empty override lets the fixture be created as
    // an ordinary local object, once per table row. SetUp() is not called on such an object, which
    // is why the preparation sits in the constructor.
    void TestBody() override { }
};

// One table row: a label for the failure trace, the tool call, and the name that the step must
// show both as the next Undo and, once undone, as the next Redo.
struct Case {
    const char *name;
    // Takes the document as an argument rather than capturing it, since the identifiers exist only
    // once the row's own document has been built.
    std::function<MCPToolResult(AgentUndoDocument &)> run;
    const char *step;
};

const Case cases[] = {
    { "a translation over the hand-written one",
        [](AgentUndoDocument &c) {
            // No artboard is handed to call() here; the artboardId in the arguments names the
            // German variant directly.
            return localizationSetTranslatedText(c.call(nullptr,
                { { "artboardId", c.id(c.german->id()) }, { "textBlockId", c.id(c.textID) },
                    { "translatedString", "Servus" } }));
        },
        "Edit Text" },
    { "removing a text block with its translation",
        [](AgentUndoDocument &c) {
            return designRemoveTextBlock(c.call(c.home, { { "textBlockId", c.id(c.textID) } }));
        },
        "Delete Text Block" },
    { "adding a text block",
        [](AgentUndoDocument &c) {
            // Without a textBlockId the tool adds a block, with one it changes that block. The two
            // paths carry different step names, "Add Text Block" and "Edit Text Block".
            return designUpsertTextBlock(c.call(c.home, { { "string", "New" } }));
        },
        "Add Text Block" },
    { "changing a text block",
        [](AgentUndoDocument &c) {
            // Two properties change in one call, and together they must make a single step.
            return designUpsertTextBlock(
                c.call(c.home, { { "textBlockId", c.id(c.textID) }, { "string", "Changed" }, { "sizePt", 40 } }));
        },
        "Edit Text Block" },
    { "deleting a screenshot with its translation",
        [](AgentUndoDocument &c) { return designDeleteArtboard(c.call(c.home)); }, "Delete Screenshot" },
    { "creating a screenshot",
        [](AgentUndoDocument &c) {
            return designCreateArtboard(
                c.call(nullptr, { { "name", "Agent's" }, { "sizePresetId", "app_store_iphone" } }));
        },
        "Add Screenshot" },
    { "App Store texts over hand-written ones",
        [](AgentUndoDocument &c) {
            // German already has an entry, so Undo has to put the hand-written one back, not just
            // drop the agent's.
            return localizationSetMetadata(
                c.call(nullptr, { { "languageCode", "de" }, { "description", "Vom Agenten" } }));
        },
        "Edit App Store Texts" },
    { "App Store texts of a language that had none",
        [](AgentUndoDocument &c) {
            // French has no entry, so Undo has to remove the key itself. The map comparison tells
            // an absent language from one left behind with empty texts.
            return localizationSetMetadata(c.call(nullptr, { { "languageCode", "fr" }, { "whatsNew", "Nouveau" } }));
        },
        "Edit App Store Texts" },
    { "removing a language with its translations and texts",
        [](AgentUndoDocument &c) {
            // This edit reaches both the artboards and the metadata store, and a single Undo must
            // restore the two together.
            return localizationRemoveLanguage(c.call(nullptr, { { "languageCode", "de" } }));
        },
        "Delete Localization" },
    { "adding a picture",
        [](AgentUndoDocument &c) {
            const QString path = AgentUndoDocument::stagedPicture(QStringLiteral("agent-undo.png"));
            // finish() turns what the tool returns into the MCPToolResult a row hands back; the
            // artboard, text and device tools return one directly.
            return c.finish(designUpsertImageBlock(c.call(c.home, { { "imagePath", path.toStdString() } })));
        },
        "Add Image" },
    { "moving a picture",
        [](AgentUndoDocument &c) {
            return c.finish(
                designUpsertImageBlock(c.call(c.home, { { "imageBlockId", c.id(c.imageID) }, { "xPct", 20 } })));
        },
        "Edit Image" },
    { "a shape's opacity and rotation",
        [](AgentUndoDocument &c) {
            // The shape lives in the same list as the pictures, yet its step is named "Edit
            // Shape", not "Edit Image". Opacity and rotation together are one step.
            return c.finish(designUpsertShapeBlock(
                c.call(c.home, { { "shapeBlockId", c.id(c.shapeID) }, { "opacity", 40 }, { "rotationDeg", 30 } })));
        },
        "Edit Shape" },
    { "removing a picture",
        [](AgentUndoDocument &c) {
            return designRemoveImageBlock(c.call(c.home, { { "imageBlockId", c.id(c.imageID) } }));
        },
        "Delete Image" },
    { "adding a device",
        [](AgentUndoDocument &c) {
            return designUpsertDevice(c.call(c.home, { { "assetName", "iPadPro129" } }));
        },
        "Add Device" },
    { "removing a device",
        [](AgentUndoDocument &c) {
            return designRemoveDevice(c.call(c.home, { { "modelId", c.id(c.deviceID) } }));
        },
        "Delete Device" },
    { "a colour background",
        [](AgentUndoDocument &c) {
            // The step name follows the kind of background: a colour gives "Background Color", the
            // next row's gradient "Background Gradient".
            return c.finish(designSetBackground(c.call(c.home, { { "type", "color" }, { "colorHex", "#FF5733" } })));
        },
        "Background Color" },
    { "a gradient background",
        [](AgentUndoDocument &c) {
            return c.finish(designSetBackground(
                c.call(c.home, { { "type", "gradient" }, { "topHex", "#FF5733" }, { "bottomHex", "#000000" } })));
        },
        "Background Gradient" },
};

// Each document-changing tool is one step under its name: the user's Undo takes back the
// agent's edit, and only that, Redo brings it back, and the user's own edit is next.
TEST(AgentUndoTest, EveryAgentEditIsOneUndoStepBeforeTheUsersOwn)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so every tool meets the same content and a stack holding only
        // the rename.
        AgentUndoDocument t;
        const DocumentState before = DocumentState::of(t.viewModel());
        const auto textsBefore = t.texts();
        const auto result = c.run(t);
        // An ASSERT leaves the whole test, so a tool that fails here also keeps the later rows
        // from running. The EXPECT checks below let the loop go on.
        ASSERT_FALSE(AgentUndoDocument::failed(result)) << AgentUndoDocument::text(result);
        t.settle();
        const DocumentState edited = DocumentState::of(t.viewModel());
        const auto textsEdited = t.texts();
        // Either store may be the one that changed. Without this check a tool that did nothing
        // would match the "before" snapshot after Undo without proving anything.
        EXPECT_TRUE(!DocumentState::differences(before, edited).isEmpty() || textsBefore != textsEdited)
            << "the tool changed nothing";
        EXPECT_EQ(t.coordinator->undoActionName().toStdString(), c.step);

        t.coordinator->undo();
        t.settle();
        EXPECT_DOCUMENT(t.viewModel(), before);
        EXPECT_EQ(t.texts(), textsBefore);
        // If the tool had left two steps, its second one would show here in place of "Rename".
        EXPECT_EQ(t.coordinator->undoActionName().toStdString(), "Rename") << "the user's edit is next";
        EXPECT_EQ(t.coordinator->redoActionName().toStdString(), c.step);

        t.coordinator->redo();
        t.settle();
        EXPECT_DOCUMENT(t.viewModel(), edited);
        EXPECT_EQ(t.texts(), textsEdited);

        // Redo has put the tool's step back on top of the rename, so the first undo takes the
        // tool's edit and the second the user's.
        t.coordinator->undo();
        t.coordinator->undo();
        t.settle();
        // Looked up by name in the view model, not through t.home: after a deletion and its undo,
        // the artboard need not be the same object.
        EXPECT_TRUE(std::ranges::any_of(t.viewModel().artboards(), [](const auto &artboard) {
            return artboard->name() == QLatin1String("Home");
        })) << "the user's rename is undone after the agent's edit";
    }
}

} // namespace
