// Every document-changing agent tool is one named undo step, undone before the user's own
// steps and never merged with them: the real tools through the dispatch, the real undo
// manager grouping by event, the real coordinator, and the application's own folder
// matcher for the screenshot-folder tools.
#include "agent/MCPAgentFiles.h"
#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPDesignTools+Shapes.h"
#include "agent/MCPToolDefinitions.h"
#include "agent/MCPToolDispatch.h"
#include "canvas/CanvasServices.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/DevicePoseEdits.h"
#include "canvas/undo/MoveSessions.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/TranslationEdits.h"
#include "canvas/writes/VariantWrites.h"
#include "capture/SmartScreenshotFolderManager.h"
#include "model/core/VXTextBlock.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/VXTemplate.h"
#include "platform/UserDefaults.h"
#include "tests/agent/tools/ToolTestSupport.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/canvas/viewmodel/FakeTranslationQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <functional>
#include <set>

using namespace MCPDesignTools;
using nlohmann::json;

namespace {

// A document the user has worked on: a screenshot with a text, a picture, a shape and a
// device, its German translation written by hand, a second screenshot of the same size
// and German App Store texts. The user's last step is a drag of the title ("Move Text"),
// a name no agent tool uses, so an Undo that misses the agent's edit shows.
class AgentUndoDocument final : public ToolTest
{
public:
    using ToolTest::coordinator;
    using ToolTest::failed;
    using ToolTest::finish;
    using ToolTest::scheduler;
    using ToolTest::stagedPicture;
    using ToolTest::text;
    using ToolTest::viewModel;

    QTemporaryDir scratch;
    // The canonical path has no symbolic links in it, so a path built from it stays the same when
    // it is resolved again.
    QString imports = QFileInfo(scratch.path()).canonicalFilePath() + QStringLiteral("/Imports");
    // Copied before the constructor's body and the rows' preparations replace entries of the
    // shared services. The destructor puts the copy back, or the next document would start with
    // this one's replacements.
    Services savedServices = Services::shared();
    ScopedServices<CanvasServices> canvas { [dir = scratch.path()](CanvasServices &services) {
        services.makeScreenshotFolderScanner = [](std::weak_ptr<VXCanvasViewModel> viewModel) {
            return std::make_shared<SmartScreenshotFolderManager>(std::move(viewModel));
        };
        // Writes a real file, as the bake does.
        services.bakeNewShape = [dir](VXShapeKind, const std::optional<VXShapeRecipe> &recipe, double, int,
                                    double) -> std::variant<CanvasServices::NewShapeBake, QString> {
            // A new name for each bake, so that a second shape does not write over the picture of
            // the first.
            const QString path
                = dir + QStringLiteral("/shape-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".png");
            QImage image(4, 4, QImage::Format_ARGB32);
            image.fill(Qt::yellow);
            if (!image.save(path, "PNG"))
                return QStringLiteral("not written");
            // The recipe goes back as it came but for the asset name, which has to be that of the
            // file just written.
            VXShapeRecipe baked = *recipe;
            baked.bakedAssetName = QFileInfo(path).fileName();
            return CanvasServices::NewShapeBake { path, baked };
        };
    } };
    // Rows read its calls to see what was asked of the translator, and the App Store row gives the
    // answer through batchApplies.
    std::shared_ptr<FakeTranslationQueue> queue = std::make_shared<FakeTranslationQueue>();

    // home carries the contents, settings is a plain second screenshot, and german is home's
    // variant for "de".
    std::shared_ptr<VXArtboard> home;
    std::shared_ptr<VXArtboard> settings;
    std::shared_ptr<VXArtboard> german;
    QUuid textID;
    QUuid imageID;
    QUuid shapeID;
    QUuid deviceID;
    // Where the user's drag left the title, and where it was before.
    double draggedTo = 70;
    // Read from the title before any drag; each case of the table ends by expecting exactly this
    // value again.
    double paddingBefore = 0;

    AgentUndoDocument()
    {
        QDir().mkpath(imports);
        // The folder rows link folders below this one. The setting is kept in the standard
        // defaults, beyond this object, so the destructor has to remove it.
        UserDefaults::standard().setValue(MCPAgentFiles::importFolderKey, imports);
        installTemplate();
        // dragTitle() and the tests need the coordinator, so undo is bound before the contents are
        // built; steps the building may leave are cleared further down.
        bindUndo();
        viewModel().setTranslationQueue(queue);
        home = addBoard(QStringLiteral("Home"));
        settings = addBoard(QStringLiteral("Settings"));
        // The preset's own size, so that a screenshot brought back keeps its preset.
        for (const auto &artboard : viewModel().artboards())
            artboard->setSize({ 1320.0f / 800.0f, 2868.0f / 800.0f });
        // The identifier made here also goes into the copy for german below, so textID names the
        // title on both boards.
        const VXTextBlock title = VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Hello"));
        textID = title.id;
        paddingBefore = title.paddingTop;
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
        // The variant is filled by hand from here on, since propagation starts only after both
        // boards are complete.
        german = addVariant(home, QStringLiteral("de"));
        german->setSequenceIndex(home->sequenceIndex());
        german->setSize(home->size());
        // A variant holds copies of its base's devices and pictures, under their identifiers.
        german->setModels({ device->duplicate() });
        german->setImageBlocks(home->imageBlocks());
        // The copy keeps the title's identifier, which ties it to its base. Its hand-written
        // translation is what localization rows overwrite or delete, and what the Undo has to
        // restore.
        VXTextBlock translated = title;
        translated.translatedString = QStringLiteral("Hallo von Hand");
        german->setTextBlocks({ translated });
        // German must hold a text already, or the rows that write over it would test a plain
        // addition.
        document->appStoreMetadata()->setEntry(
            QStringLiteral("de"), AppStoreMetadataEntry { QStringLiteral("Von Hand geschrieben"), {}, {} });
        document->appStoreMetadata()->setEntry(
            AppStoreMetadataStoring::baseKey, AppStoreMetadataEntry { QStringLiteral("Written by hand"), {}, {} });
        // Kept in step with their bases, as in an opened document.
        VariantWrites(viewModel()).startVariantPropagation();
        // Work left from the building may still register steps; this lets it finish, and the next
        // line drops them. The drag that follows is thus the one step on the stack, which the
        // tests rely on when they expect "Move Text" next and, after it, nothing to undo.
        settle();
        undoManager->removeAllActions();
        // The drag is settled as well, so its step is closed before a test acts on the document.
        dragTitle();
        settle();
    }
    ~AgentUndoDocument() override
    {
        // Both the setting and the services are shared by the whole process, so they have to be
        // put back for the tests that run after this document.
        UserDefaults::standard().remove(MCPAgentFiles::importFolderKey);
        Services::shared() = savedServices;
    }

    // Offers one template, "calm". Applying it replaces the title with a block of its own, after
    // which titlePadding() finds no title.
    void installTemplate()
    {
        const json layout { { "id", "calm" }, { "label", "Calm" }, { "models", json::array() },
            { "sizePresetIDs", { "app_store_iphone" } },
            { "backgroundStyle", { { "type", "color" }, { "hex", "#102030" } } },
            { "textBlocks",
                { { { "role", "Title" }, { "index", 0 }, { "string", "From the template" },
                    { "style", json::object() } } } } };
        TemplateLibrary library;
        library.templates = { layout.get<VXTemplate>() };
        // The library is captured by value because the function outlives this method. It answers
        // within the call, so no test has to wait for templates to load.
        Services::shared().templates = [library](std::function<void(TemplateLibrary)> done) { done(library); };
    }

    // The user's own step: the title dragged down.
    void dragTitle()
    {
        // From begin to end the three calls make one step, "Move Text", which takes the title's
        // padding from paddingBefore to 70.
        MoveSessions moves(*coordinator);
        moves.beginTextMove(home->id(), { textID });
        moves.applyTextOffsets(home->id(), { { textID, draggedTo } });
        moves.endTextMove(home->id());
    }
    // The title where it is now, also on a screenshot brought back under a new identifier.
    [[nodiscard]] std::optional<double> titlePadding() const
    {
        for (const auto &artboard : document->viewModel()->artboards()) {
            // The German variant has a block with the same identifier, so variants are passed
            // over.
            if (artboard->variation())
                continue;
            for (const VXTextBlock &block : artboard->textBlocks()) {
                if (block.id == textID)
                    return block.paddingTop;
            }
        }
        // No base board has the title, as after a template replaced it.
        return std::nullopt;
    }

    // Past every merge pause and propagation window, with the work off the main thread done.
    void settle()
    {
        // 250 turns of 20 ms move the scheduler on by 5 seconds. The small turns matter: a timer
        // can start a pool job whose result comes back as an event and sets the next timer, and a
        // single jump of 5 seconds could leave such a chain half done.
        for (int turn = 0; turn < 250; ++turn) {
            // Waiting comes first, so that results posted by the pool are there for the events
            // handled at the end of the same turn.
            QThreadPool::globalInstance()->waitForDone();
            scheduler->advance(std::chrono::milliseconds(20));
            QCoreApplication::processEvents();
        }
    }

    MCPToolResult run(const std::string &tool, json arguments)
    {
        // Added here, so the rows name no document and the refresh row can pass an empty object.
        arguments["documentId"] = documentId();
        return finish(MCPToolDispatch::dispatch(MCPToolCall { tool, std::move(arguments), {}, &registry }));
    }
    static std::string id(const QUuid &uuid) { return uuid.toString(QUuid::WithoutBraces).toStdString(); }
    // extra is taken by value and gets the board's identifier, so a row lists just what is
    // particular to its tool.
    json on(const std::shared_ptr<VXArtboard> &artboard, json extra = json::object()) const
    {
        extra["artboardId"] = id(artboard->id());
        return extra;
    }
    // Makes the folder as well, so a row can write into one that does not exist yet.
    void picture(const QString &path, QSize size = { 60, 130 }) const
    {
        QDir().mkpath(QFileInfo(path).path());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path, "PNG"));
    }

    // What the tools change, beyond the artboards: the App Store texts and the source language.
    struct State {
        // Compared before the edit, after it and after Undo and Redo. What is not held here, such
        // as the queue's calls or a language's stored engine, goes unnoticed by the comparison and
        // needs an afterUndo in its row.
        DocumentState artboards;
        std::map<QString, AppStoreMetadataEntry> texts;
        std::optional<QString> baseLanguage;
    };
    State state() const
    {
        return { DocumentState::of(*document->viewModel()), document->appStoreMetadata()->entries(),
            document->viewModel()->baseLanguageCode() };
    }
    // The state once the variants followed their bases, without turning the event loop.
    State stateInStep()
    {
        // Runs the waiting propagation by hand. settle() would also end the user's open step,
        // which AnAgentStepNeverJoinsTheUsersStep needs open when the agent's call comes.
        VariantWrites(viewModel()).runPendingPropagation();
        return state();
    }
    static QString differences(const State &a, const State &b)
    {
        // An empty result means equal. For the texts and the source language it says that they
        // differ, not where.
        QStringList lines = DocumentState::differences(a.artboards, b.artboards);
        if (a.texts != b.texts)
            lines << QStringLiteral("App Store texts");
        if (a.baseLanguage != b.baseLanguage)
            lines << QStringLiteral("source language");
        return lines.join(u'\n');
    }

    // The base leaves this function pure virtual; the empty body lets a test make the document as
    // a plain local object, one per case. Googletest does not run such an object, so it calls no
    // SetUp or TearDown on it, and the constructor and destructor do that work.
    void TestBody() override { }
};

// One row of the table. The check runs prepare, the tool with its arguments, then land, and
// afterUndo once the first Undo has settled. The functions take the document because its
// identifiers and files exist only once it has been made.
struct Case {
    std::string tool;
    const char *what;
    std::function<json(AgentUndoDocument &)> arguments;
    // The step's name; none for a tool that only queues work, whose answer lands later.
    std::optional<std::string> step;
    // Before the call, registering no step; and after it, what makes its change land.
    std::function<void(AgentUndoDocument &)> prepare = {};
    std::function<void(AgentUndoDocument &)> land = {};
    // What the Undo takes back beyond the document's contents.
    std::function<void(AgentUndoDocument &)> afterUndo = {};
};

// Built at the first call and kept, so the tests that use the table read the same rows. A tool has
// several rows where its arguments decide the step's name or which contents change.
const std::vector<Case> &cases()
{
    using T = AgentUndoDocument;
    static const std::vector<Case> all {
        { "design_create_artboard", "a screenshot",
            [](T &) {
                return json { { "name", "Agent's" }, { "sizePresetId", "app_store_iphone" } };
            },
            "Add Screenshot" },
        { "design_delete_artboard", "a screenshot with its translation", [](T &t) { return t.on(t.home); },
            "Delete Screenshot" },
        { "design_rename_artboard", "the screenshot and its translation",
            [](T &t) {
                return t.on(t.home, { { "name", "Start" } });
            },
            "Rename" },
        { "design_apply_template", "a template",
            [](T &t) {
                return t.on(t.home, { { "templateId", "calm" } });
            },
            "Apply Template" },
        { "design_set_background", "a colour",
            [](T &t) {
                return t.on(t.home, { { "type", "color" }, { "colorHex", "#FF5733" } });
            },
            "Background Color" },
        { "design_set_background", "a gradient",
            [](T &t) {
                return t.on(t.home, { { "type", "gradient" }, { "topHex", "#FF5733" }, { "bottomHex", "#000000" } });
            },
            "Background Gradient" },
        { "design_set_background", "a picture",
            [](T &t) {
                const QString path = T::stagedPicture(QStringLiteral("agent-undo-bg.png"));
                return t.on(t.home, { { "type", "image" }, { "imagePath", path.toStdString() } });
            },
            "Background Image" },
        { "design_set_background", "a panorama over the row",
            [](T &t) {
                return t.on(t.home, { { "type", "image" }, { "builtInId", "wide" }, { "panorama", true } });
            },
            "Panoramic Background",
            [](T &) {
                // The call names its picture "wide", and the list set here offers wide.png for it.
                // The replaced service goes back with the others in the destructor.
                const QString wide = T::stagedPicture(QStringLiteral("wide.png"), { 800, 100 });
                Services::shared().builtInPanoramaPaths = [wide] { return QStringList { wide }; };
            } },
        { "design_upsert_text_block", "a new text block",
            [](T &t) {
                return t.on(t.home, { { "string", "New" } });
            },
            "Add Text Block" },
        { "design_upsert_text_block", "the text, its look and its name",
            [](T &t) {
                // Words, size and role change in one call, and a single Undo must take back all
                // three.
                return t.on(t.home,
                    { { "textBlockId", T::id(t.textID) }, { "string", "Changed" }, { "sizePt", 40 },
                        { "role", "Headline" } });
            },
            "Edit Text Block" },
        { "design_remove_text_block", "a text block with its translation",
            [](T &t) {
                return t.on(t.home, { { "textBlockId", T::id(t.textID) } });
            },
            "Delete Text Block" },
        { "design_upsert_image_block", "a new picture",
            [](T &t) {
                const QString path = T::stagedPicture(QStringLiteral("agent-undo.png"));
                return t.on(t.home, { { "imagePath", path.toStdString() }, { "index", 0 } });
            },
            "Add Image" },
        { "design_upsert_image_block", "a picture moved, faded, renamed and brought forward",
            [](T &t) {
                // Position, opacity, role and order change in one call. Index 1 is the place the
                // shape was given in the constructor, so the badge has to pass it.
                return t.on(t.home,
                    { { "imageBlockId", T::id(t.imageID) }, { "xPct", 20 }, { "opacity", 40 }, { "role", "Seal" },
                        { "index", 1 } });
            },
            "Edit Image" },
        { "design_remove_image_block", "a picture",
            [](T &t) {
                return t.on(t.home, { { "imageBlockId", T::id(t.imageID) } });
            },
            "Delete Image" },
        { "design_upsert_shape_block", "a new shape",
            [](T &t) {
                return t.on(t.home, { { "kind", "ellipse" }, { "opacity", 50 }, { "role", "Dot" } });
            },
            "Add Shape" },
        { "design_upsert_shape_block", "a shape's fill, opacity and rotation",
            [](T &t) {
                return t.on(t.home,
                    { { "shapeBlockId", T::id(t.shapeID) }, { "fillColor", "#FF0000" }, { "opacity", 40 },
                        { "rotationDeg", 30 } });
            },
            "Edit Shape" },
        { "design_upsert_device", "a new device",
            [](T &t) {
                return t.on(t.home, { { "assetName", "iPadPro129" } });
            },
            "Add Device" },
        { "design_upsert_device", "a device's look and pose",
            [](T &t) {
                // Look and pose go in one call, so a step for the look and another for the pose
                // would fail the check for a single Undo.
                return t.on(t.home,
                    { { "modelId", T::id(t.deviceID) }, { "deviceStyle", "clay" }, { "clayColorHex", "#336699" },
                        { "rotationDeg", { 0, 30, 0 } }, { "scale", 1.5 }, { "positionOffset", { 0.01, 0, 0 } } });
            },
            "Edit Device" },
        { "design_set_device_screenshot", "a device's screen",
            [](T &t) {
                const QString path = T::stagedPicture(QStringLiteral("agent-undo-shot.png"), { 60, 130 });
                return t.on(t.home, { { "modelId", T::id(t.deviceID) }, { "screenshotPath", path.toStdString() } });
            },
            "Add Screen Image" },
        { "design_remove_device", "a device",
            [](T &t) {
                return t.on(t.home, { { "modelId", T::id(t.deviceID) } });
            },
            "Delete Device" },
        { "design_link_screenshot_folder", "a folder of screenshots",
            [](T &t) {
                // The folder lies below the import folder set by the constructor, and the
                // preparation puts one picture into it before the call.
                return json { { "folderPath", (t.imports + QStringLiteral("/Linked")).toStdString() } };
            },
            "Link Screenshots", [](T &t) { t.picture(t.imports + QStringLiteral("/Linked/1.png")); } },
        { "design_refresh_screenshots", "the linked folder read again", [](T &) { return json::object(); },
            "Link Screenshots",
            [](T &t) {
                // Linked while empty, which assigns nothing; the picture comes after.
                QDir().mkpath(t.imports + QStringLiteral("/Later"));
                (void)t.run("design_link_screenshot_folder",
                    { { "folderPath", (t.imports + QStringLiteral("/Later")).toStdString() } });
                // The scan of the empty folder has to be over before the picture appears.
                // Otherwise the link itself could assign the picture, and the preparation would
                // leave a step.
                t.settle();
                t.picture(t.imports + QStringLiteral("/Later/1.png"));
            } },
        { "localization_set_base_language", "the source language",
            [](T &) {
                return json { { "languageCode", "en-GB" } };
            },
            "Change Source Language" },
        { "localization_add_language", "a language",
            [](T &) {
                // Translation is switched off so that this row tests the language alone; the next
                // row leaves the argument out and expects queued work.
                return json { { "languageCode", "fr" }, { "autoTranslate", false } };
            },
            "Add Localization", {}, {},
            [](T &t) {
                // Stored settings are not part of State, so the comparison after the Undo would
                // not notice an engine left behind.
                EXPECT_FALSE(TranslationSettingsReads(t.viewModel()).storedTranslationSettings("fr").engine)
                    << "the engine the addition chose goes with it";
            } },
        { "localization_add_language", "a language, translated",
            [](T &) {
                return json { { "languageCode", "ja" } };
            },
            "Add Localization", {}, {},
            [](T &t) {
                // Checked first because back() needs a list that is not empty. A failure here
                // leaves this function alone, and the case goes on.
                ASSERT_FALSE(t.queue->calls.isEmpty());
                EXPECT_EQ(t.queue->calls.back(), "cancel ja") << "its queued translation stops";
            } },
        { "localization_remove_language", "a language with its translations and texts",
            [](T &) {
                return json { { "languageCode", "de" } };
            },
            "Delete Localization" },
        { "localization_set_translated_text", "a translation over the hand-written one",
            [](T &t) {
                // Addressed to german and not to home: the block has the same identifier on both,
                // so the board decides which text is written.
                return t.on(t.german, { { "textBlockId", T::id(t.textID) }, { "translatedString", "Servus" } });
            },
            "Edit Text" },
        { "localization_translate_artboard", "a translation queued and answered",
            [](T &t) {
                return t.on(t.home, { { "languageCode", "de" } });
            },
            "Translate Artboard", {},
            [](T &t) {
                // The call alone must queue one request, for the one text on the board. The answer
                // is then landed by hand, with the source and the translation the document still
                // holds, and the step's name is checked after it.
                ASSERT_EQ(t.queue->calls.size(), 1);
                EXPECT_TRUE(TranslationEdits(t.viewModel())
                                .landTranslation(t.german->id(), t.textID, QStringLiteral("Hello"),
                                    QStringLiteral("Hallo von Hand"), QStringLiteral("Hallo vom Agenten")));
            } },
        { "localization_set_metadata", "App Store texts over hand-written ones",
            [](T &) {
                return json { { "languageCode", "de" }, { "description", "Vom Agenten" } };
            },
            "Edit App Store Texts" },
        { "localization_set_metadata", "App Store texts of a language that had none",
            [](T &) {
                // French has no entry before the call, so the Undo must remove it again: an empty
                // entry left in the map would count as a difference.
                return json { { "languageCode", "fr" }, { "whatsNew", "Nouveau" } };
            },
            "Edit App Store Texts" },
        { "localization_translate_metadata", "App Store texts translated over hand-written ones",
            [](T &) {
                return json { { "languageCode", "de" } };
            },
            "Translate App Store Texts", {},
            [](T &t) {
                // Running the stored callback plays the translator's answer. It gets one string,
                // as the base entry has one filled field.
                ASSERT_FALSE(t.queue->batchApplies.empty());
                t.queue->batchApplies.back()({ QStringLiteral("Übersetzt") });
            } },
    };
    return all;
}

// The tools that change no document, or act beyond it (files, the store).
const std::set<std::string> beyondTheDocument { "document_open", "document_create", "document_save", "document_close",
    "design_export_artboards", "asc_upload_screenshots", "asc_upload_creative_asset", "asc_upload_metadata",
    "asc_create_version" };

// Every tool of the catalog that does not only read is in the table: a new one without a
// row fails here, and so does one the edit count forgets.
TEST(AgentUndoTest, TheTableCoversEveryDocumentChangingToolOfTheCatalog)
{
    // A set, because several rows can share a tool.
    std::set<std::string> covered;
    for (const Case &c : cases())
        covered.insert(c.tool);
    const auto &mutating = MCPToolDefinitions::mutatingToolNames();
    // Equal sets work both ways: a row for a tool that is not counted as an edit fails just as a
    // counted tool without a row does.
    EXPECT_EQ(covered, mutating);
    for (const json &tool : MCPToolDefinitions::allTools()) {
        const std::string name = tool.at("name");
        // A tool with no annotations or no hint counts as changing something, so leaving the hint
        // out cannot hide a tool from this test.
        const bool readOnly = tool.contains("annotations") && tool["annotations"].value("readOnlyHint", false);
        EXPECT_TRUE(readOnly || mutating.count(name) || beyondTheDocument.count(name))
            << name << " changes something, but has no undo case";
        // A tool marked read-only must not be counted as an edit either.
        EXPECT_FALSE(readOnly && mutating.count(name)) << name;
    }
}

// Each document-changing tool is one step under its name: the user's Undo takes back the
// agent's edit, and only that, Redo brings it back, and the user's own drag is next.
TEST(AgentUndoTest, EveryAgentEditIsOneNamedUndoStepBeforeTheUsersOwn)
{
    // A lambda, because a failed ASSERT returns from the function it stands in: here that ends one
    // case, and the loop goes on to the next.
    const auto check = [](const Case &c) {
        // Each row gets a document of its own, so it sees no edits or steps of the rows before it.
        AgentUndoDocument t;
        if (c.prepare)
            c.prepare(t);
        t.settle();
        ASSERT_EQ(t.coordinator->undoActionName(), "Move Text") << "the preparation made no step";
        // Taken after the preparation, so that what was set up there is not counted as the tool's
        // work.
        const auto before = t.state();
        const auto result = t.run(c.tool, c.arguments(t));
        ASSERT_FALSE(AgentUndoDocument::failed(result)) << AgentUndoDocument::text(result);
        t.settle();
        if (!c.step) {
            EXPECT_EQ(AgentUndoDocument::differences(before, t.state()).toStdString(), "");
            EXPECT_EQ(t.coordinator->undoActionName(), "Move Text") << "queueing alone makes no step";
            return;
        }
        if (c.land) {
            c.land(t);
            t.settle();
        }
        const auto edited = t.state();
        // Without this a tool that does nothing could pass the comparison after the Undo, as the
        // state would never have left before.
        EXPECT_NE(AgentUndoDocument::differences(before, edited).toStdString(), "") << "the tool changed nothing";
        EXPECT_EQ(t.coordinator->undoActionName().toStdString(), *c.step);

        // One Undo has to bring everything back, so a tool that leaves two steps fails in the
        // comparison or in the name checked after it.
        t.coordinator->undo();
        t.settle();
        EXPECT_EQ(AgentUndoDocument::differences(t.state(), before).toStdString(), "");
        if (c.afterUndo)
            c.afterUndo(t);
        EXPECT_EQ(t.coordinator->undoActionName(), "Move Text") << "the user's step is next";
        EXPECT_EQ(t.coordinator->redoActionName().toStdString(), *c.step);

        // Compared with the state the tool left, so a Redo that brings back just a part of the
        // edit fails.
        t.coordinator->redo();
        t.settle();
        EXPECT_EQ(AgentUndoDocument::differences(t.state(), edited).toStdString(), "");

        // After the Redo the stack holds the agent's step over the drag. Two Undos take both back,
        // and the title's padding goes from 70 to paddingBefore.
        t.coordinator->undo();
        t.coordinator->undo();
        t.settle();
        EXPECT_EQ(t.titlePadding(), t.paddingBefore) << "the user's drag is undone after the agent's edit";
        // The constructor cleared the stack before the drag, so nothing may be left now.
        EXPECT_FALSE(t.coordinator->canUndo());
    };
    for (const Case &c : cases()) {
        // The tool's name alone would not tell its rows apart.
        SCOPED_TRACE(c.tool + ": " + c.what);
        check(c);
    }
}

// An agent's request handled before the user's step of this turn has closed, or while
// the user's typing still waits to become a step, makes a step of its own, and the user's
// typing after it does not join it.
TEST(AgentUndoTest, AnAgentStepNeverJoinsTheUsersStep)
{
    // Two ways in which the user's step can still be open when the agent's call comes. userEdit
    // must not settle the document, as that would close the step.
    const struct {
        const char *what;
        std::function<void(AgentUndoDocument &)> userEdit;
    } open[] = {
        { "a rename whose turn has not ended",
            [](AgentUndoDocument &t) {
                // Renames settings while the agent changes home, so the two edits touch different
                // boards and the test turns on how steps are grouped.
                ArtboardListEdits(*t.coordinator).renameArtboard(t.settings->id(), QStringLiteral("Mine"));
            } },
        { "typing still merging",
            [](AgentUndoDocument &t) {
                TextEdits(*t.coordinator).recordTextEdit(t.home->id(), t.textID, QStringLiteral("Typed"));
                // Not settle(), whose 5 seconds would run past the merge pause and close the
                // typing before the agent's call.
                t.scheduler->runPending();
            } },
    };
    for (const auto &c : open) {
        SCOPED_TRACE(c.what);
        AgentUndoDocument t;
        const auto before = t.state();
        c.userEdit(t);
        // Read with the variants in step but the user's step still open; the second Undo below has
        // to arrive at exactly this state.
        const auto userEdited = t.stateInStep();
        ASSERT_FALSE(AgentUndoDocument::failed(
            t.run("design_set_background", t.on(t.home, { { "type", "color" }, { "colorHex", "#FF5733" } }))));
        const auto agentEdited = t.stateInStep();
        // The user types on right after the agent's edit.
        TextEdits(*t.coordinator).recordTextEdit(t.home->id(), t.textID, QStringLiteral("Typed on"));
        // Now the last typing becomes a step too. From the top the stack holds that typing,
        // "Background Color", the user's step and "Move Text".
        t.settle();

        // In the typing case the title goes from "Typed on" back to "Typed", and the colour stays
        // as the agent set it.
        t.coordinator->undo();
        t.settle();
        EXPECT_EQ(AgentUndoDocument::differences(t.state(), agentEdited).toStdString(), "");
        EXPECT_EQ(t.coordinator->undoActionName(), "Background Color") << "the typing after it is a step of its own";
        // Takes back the colour; in the typing case the title still reads "Typed".
        t.coordinator->undo();
        t.settle();
        EXPECT_EQ(AgentUndoDocument::differences(t.state(), userEdited).toStdString(), "")
            << "the agent's edit went alone; the user's stays";
        // Takes back the user's rename or typing, which leaves the constructor's drag as the next
        // step.
        t.coordinator->undo();
        t.settle();
        EXPECT_EQ(AgentUndoDocument::differences(t.state(), before).toStdString(), "");
        EXPECT_EQ(t.coordinator->undoActionName(), "Move Text");
    }
}

// An agent's edit lands while the user drags: each Undo takes back its own step, and the
// agent's takes back only what the agent changed, so the dragged layer ends where it was
// before the drag, not where the agent found it in the middle of it.
TEST(AgentUndoTest, AnAgentEditDuringADragTakesBackOnlyWhatItChanged)
{
    using T = AgentUndoDocument;
    // How one kind of layer is dragged, so that the loop below can run the same course for text,
    // picture and device. position reads where the layer is; begin gets the starting position,
    // move the new one, and end both the start and the last.
    struct Drag {
        std::function<double(T &)> position;
        std::function<void(T &, double)> begin;
        std::function<void(T &, double)> move;
        std::function<void(T &, double, double)> end;
        const char *step;
    };
    // Each phase makes a new MoveSessions, so the open drag has to be kept beyond that object. The
    // position is the title's padding, with -1 for no title.
    const Drag text { [](T &t) { return t.titlePadding().value_or(-1); },
        [](T &t, double) { MoveSessions(*t.coordinator).beginTextMove(t.home->id(), { t.textID }); },
        [](T &t, double to) {
            MoveSessions(*t.coordinator).applyTextOffsets(t.home->id(), { { t.textID, to } });
        },
        [](T &t, double, double) { MoveSessions(*t.coordinator).endTextMove(t.home->id()); }, "Move Text" };
    const auto imageX = [](T &t) {
        const auto &blocks = t.home->imageBlocks();
        // Looked up by identifier, so the picture's place among the blocks does not matter. The
        // block has to exist, as the result is read directly.
        return std::ranges::find(blocks, t.imageID, &VXImageBlock::id)->xPct;
    };
    const Drag image { imageX,
        [](T &t, double) { MoveSessions(*t.coordinator).beginImageMove(t.home->id(), { t.imageID }); },
        [](T &t, double to) {
            // Just x varies in this drag; y is given as 50 at every move.
            MoveSessions(*t.coordinator).applyImagePositions(t.home->id(), { { t.imageID, { to, 50.0 } } });
        },
        [](T &t, double, double) { MoveSessions(*t.coordinator).endImageMove(t.home->id()); }, "Move Image" };
    const auto device = [](T &t) { return t.home->models().front(); };
    // The device drag opens no session: begin does nothing, and a move writes to the model
    // directly.
    const Drag deviceDrag { [device](T &t) { return double(device(t)->positionOffset().x); }, [](T &, double) {},
        [device](T &t, double to) {
            device(t)->setPositionOffset({ float(to), 0, 0 });
        },
        [](T &t, double from, double to) {
            // The step is made here, when the drag is over. Both ends are passed in, since the
            // model already stands at the last position and no longer knows the first.
            DevicePoseEdits(*t.coordinator)
                .moveDevice({ t.home->id(), t.deviceID }, { float(from), 0, 0 }, { float(to), 0, 0 });
        },
        "Move Device" };
    const auto block = [](T &t) { return t.home->textBlocks().front(); };
    const auto imageOpacity = [](T &t) {
        const auto &blocks = t.home->imageBlocks();
        return std::ranges::find(blocks, t.imageID, &VXImageBlock::id)->opacity;
    };
    const struct {
        const char *what;
        // Refers to one of the Drags above, which live as long as this table.
        const Drag &drag;
        // mid is where the layer is when the agent's edit comes, last where the user lets go.
        double mid, last;
        std::string tool;
        std::function<json(T &)> arguments;
        // What the agent changed reads as the agent left it, and as it was before.
        std::function<bool(T &)> agentsEdit;
        std::function<bool(T &)> asBefore;
    } cases[] = {
        { "the text's words while the user drags it", text, 50, 80, "design_upsert_text_block",
            [](T &t) {
                return t.on(t.home, { { "textBlockId", T::id(t.textID) }, { "string", "Agent's" } });
            },
            [block](T &t) { return block(t).string == "Agent's"; },
            [block](T &t) { return block(t).string == "Hello"; } },
        { "the text's size while the user drags it", text, 50, 80, "design_upsert_text_block",
            [](T &t) {
                // 31 must not be the title's own size, since asBefore recognises the old state by
                // any other value.
                return t.on(t.home, { { "textBlockId", T::id(t.textID) }, { "sizePt", 31 } });
            },
            [block](T &t) { return block(t).sizePt == 31; }, [block](T &t) { return block(t).sizePt != 31; } },
        { "the picture's opacity while the user drags it", image, 10, 90, "design_upsert_image_block",
            [](T &t) {
                return t.on(t.home, { { "imageBlockId", T::id(t.imageID) }, { "opacity", 40 } });
            },
            [imageOpacity](T &t) { return imageOpacity(t) == 40; },
            [imageOpacity](T &t) { return imageOpacity(t) == 100; } },
        { "the device's size while the user drags it", deviceDrag, 0.02, 0.05, "design_upsert_device",
            [](T &t) {
                // A single number sets the scale; the checks read its x, which is 1 before the
                // edit.
                return t.on(t.home, { { "modelId", T::id(t.deviceID) }, { "scale", 2 } });
            },
            [device](T &t) { return device(t)->scale().x == 2; },
            [device](T &t) { return device(t)->scale().x == 1; } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        T t;
        // Read before the drag begins: for the title this is 70, where the constructor's drag left
        // it.
        const double start = c.drag.position(t);
        c.drag.begin(t, start);
        c.drag.move(t, c.mid);
        // Runs what is waiting without the 5 seconds of settle(), so the agent's call comes in the
        // middle of the drag.
        t.scheduler->runPending();
        ASSERT_FALSE(T::failed(t.run(c.tool, c.arguments(t))));
        // The drag goes on past the agent's edit, so the layer ends somewhere the agent never saw
        // it.
        c.drag.move(t, c.last);
        c.drag.end(t, start, c.last);
        t.settle();
        // The drag's step is on top although the drag began first, because it is made when the
        // drag ends, after the agent's.
        ASSERT_EQ(t.coordinator->undoActionName().toStdString(), c.drag.step);
        ASSERT_TRUE(c.agentsEdit(t));

        t.coordinator->undo();
        t.settle();
        // For the title: 70 at the start, 50 at the agent's edit, 80 at the end. This Undo goes
        // from 80 straight to 70.
        EXPECT_EQ(c.drag.position(t), start);
        EXPECT_TRUE(c.agentsEdit(t)) << "the drag's Undo leaves the agent's edit";
        t.coordinator->undo();
        t.settle();
        // The agent's step must restore its own property alone. If it put back the whole layer as
        // the agent found it, the title would jump to 50 here.
        EXPECT_TRUE(c.asBefore(t));
        EXPECT_EQ(c.drag.position(t), start) << "not where the drag was when the agent's edit came";
        EXPECT_EQ(t.coordinator->undoActionName(), "Move Text");
    }
}

// A template lands while the user drags the title it replaces: the drag ends with no step
// of its own, and the template's Undo puts the title where the drag began.
TEST(AgentUndoTest, ATemplateAppliedDuringADragIsUndoneToWhereTheDragBegan)
{
    // The title's padding is 70 at the start and 50 when the template comes, and the user drags on
    // towards 80.
    AgentUndoDocument t;
    const double start = t.titlePadding().value_or(-1);
    MoveSessions(*t.coordinator).beginTextMove(t.home->id(), { t.textID });
    MoveSessions(*t.coordinator).applyTextOffsets(t.home->id(), { { t.textID, 50 } });
    t.scheduler->runPending();
    ASSERT_FALSE(AgentUndoDocument::failed(t.run("design_apply_template", t.on(t.home, { { "templateId", "calm" } }))));
    // The dragged block is gone from home by now, so this move and the end of the drag must
    // neither bring it back nor leave a step.
    MoveSessions(*t.coordinator).applyTextOffsets(t.home->id(), { { t.textID, 80 } });
    MoveSessions(*t.coordinator).endTextMove(t.home->id());
    t.settle();
    ASSERT_EQ(t.titlePadding(), std::nullopt) << "the template replaced the title";
    // A step made at the end of the drag would lie above the template's and show its own name
    // here.
    ASSERT_EQ(t.coordinator->undoActionName(), "Apply Template");

    // The template's step has to put back 70, although the title stood at 50 when it was replaced.
    t.coordinator->undo();
    t.settle();
    EXPECT_EQ(t.titlePadding(), start) << "not where the drag was when the template came";
    EXPECT_EQ(t.coordinator->undoActionName(), "Move Text");
}

} // namespace
