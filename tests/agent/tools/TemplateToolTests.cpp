/*
 * Covers the tools that list, describe, preview and apply templates, using a small library built
 * in the fixture. The library reaches the handlers through replaced shared services, with the
 * answer delivered on a later event loop turn, so results are collected through finish. Its five
 * templates differ in label, size presets and set membership, and the expected order, filtering
 * and refusals follow from those differences. Applying is checked against the board's text blocks
 * and the undo stack, and one test uses the shared template loader to supply asset folders.
 */
#include "ToolTestSupport.h"
#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPDesignTools+Templates.h"
#include "model/core/VXTextBlock.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "model/templates/VXArtboardPreset.h"
#include "tests/support/NameOrderCases.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace MCPDesignTools;

namespace {

VXTemplate makeTemplate(const char *id, const char *label, nlohmann::json presets = nullptr)
{
    // The text block's string contains the template's id, so a test can tell from an artboard's
    // text which template was applied.
    nlohmann::json json { { "id", id }, { "label", label }, { "models", nlohmann::json::array() },
        { "backgroundStyle", { { "type", "color" }, { "hex", "#102030" } } },
        { "textBlocks",
            { { { "role", "Title" }, { "index", 0 }, { "string", std::string("From ") + id },
                { "style", nlohmann::json::object() } } } } };
    // Without presets the key is left out altogether, which is how the "any" template comes to
    // have no size restriction of its own.
    if (!presets.is_null())
        json["sizePresetIDs"] = presets;
    return json.get<VXTemplate>();
}

class TemplateToolTest : public ToolTest
{
protected:
    // Taken before the constructor installs its handlers; the destructor writes this copy back.
    Services saved = Services::shared();
    std::shared_ptr<VXArtboard> board = addBoard();

    TemplateToolTest()
    {
        TemplateLibrary library;
        // Library order is deliberately different from label order, and two templates share the
        // label "Layout 2", so the listing test can see both the sorting and the tie between them.
        library.templates = { makeTemplate("b", "Layout 10", { "app_store_iphone" }),
            makeTemplate("c", "Layout 2", { "app_store_iphone", "app_store_ipad" }),
            makeTemplate("a", "Layout 2", { "app_store_ipad" }), makeTemplate("h", "Header", { "app_store_header" }),
            makeTemplate("any", "Anywhere") };
        library.templates[1].tags = QStringList { "calm" };
        // Template "c" belongs to both sets and "b" only to the second, while the others are in
        // none.
        library.sets
            = { nlohmann::json { { "id", "s1" }, { "label", "First" }, { "items", { { { "presetRef", "c" } } } } }
                      .get<VXTemplateSet>(),
                  nlohmann::json { { "id", "s2" }, { "label", "Second" },
                      { "items", { { { "presetRef", "c" } }, { { "presetRef", "b" } } } } }
                      .get<VXTemplateSet>() };
        // On a later turn, as the application's loader answers once it has read the packages.
        Services::shared().templates = [library](std::function<void(TemplateLibrary)> done) {
            // The queued call copies the library and the callback, because the handler that asked
            // has already returned to the event loop when it runs.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [library, done] { done(library); }, Qt::QueuedConnection);
        };
        // Must agree with the thumbnail function below: only "c" has a picture, and other ids get
        // a null image.
        Services::shared().hasTemplateThumbnail = [](const QString &id) { return id == "c"; };
        Services::shared().templateThumbnail = [](const QString &id) {
            QImage image(8, 4, QImage::Format_ARGB32);
            image.fill(Qt::blue);
            return id == "c" ? image : QImage();
        };
    }
    ~TemplateToolTest() override { Services::shared() = saved; }

    template <typename Handler> MCPToolResult run(Handler handler, nlohmann::json args)
    {
        // Passes the arguments as they are, with no document or artboard ids added, since these
        // handlers work on the library alone.
        return finish(handler(MCPToolCall { {}, std::move(args), {}, &registry }));
    }
    // Takes the id as JSON, so a test can also send a value that isn't a string.
    MCPToolResult apply(const std::shared_ptr<VXArtboard> &artboard, nlohmann::json templateID)
    {
        return finish(designApplyTemplate(call(artboard, { { "templateId", templateID } })));
    }
};

TEST_F(TemplateToolTest, ListsInLabelOrderWithTheirSets)
{
    const auto all = nlohmann::json::parse(text(run(designListTemplates, nlohmann::json::object())));
    std::vector<std::string> ids;
    for (const auto &summary : all)
        ids.push_back(summary["id"]);
    // "Layout 2" comes before "Layout 10", so digits are compared as numbers. Of the two templates
    // with the same label, "a" precedes "c" although the library holds "c" first.
    EXPECT_EQ(ids, (std::vector<std::string> { "any", "h", "a", "c", "b" }));
    // "c" is in two sets and is listed with the label of the first one.
    EXPECT_EQ(all[3], nlohmann::json::parse(R"({"assetPurpose":"screenshot","hasPreview":true,"id":"c",
        "label":"Layout 2","modelCount":0,"setLabel":"First","sizePresetIds":["app_store_iphone","app_store_ipad"],
        "tags":["calm"]})"));
    EXPECT_EQ(all[4]["setLabel"], "Second");
    EXPECT_EQ(all[1]["assetPurpose"], "header");
    // The purpose follows from the size presets, so a template without them is unclassified, and
    // its empty fields are left out of the summary.
    EXPECT_EQ(all[0]["assetPurpose"], "unclassified");
    EXPECT_FALSE(all[0].contains("sizePresetIds"));
    EXPECT_FALSE(all[0].contains("setLabel"));

    const struct {
        nlohmann::json args;
        std::string text;
    } cases[] = {
        { { { "sizePresetId", "app_store_iphone" } }, R"([{"assetPurpose")" },
        { { { "sizePresetId", "app_store_watch" } }, "[]" },
        { { { "sizePresetId", 5 } }, "Invalid parameters. Nothing was changed.\n- sizePresetId:" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(run(designListTemplates, c.args)).substr(0, c.text.size()), c.text) << c.args.dump();
    const auto iphone
        = nlohmann::json::parse(text(run(designListTemplates, { { "sizePresetId", "app_store_iphone" } })));
    // Only "c" and "b" name this preset. The template without presets is filtered out, and the
    // label order still holds.
    ASSERT_EQ(iphone.size(), 2u);
    EXPECT_EQ(iphone[0]["id"], "c");
}

TEST_F(TemplateToolTest, LabelsComeAsTheFileBrowserOrdersNamesInTheUsersLocale)
{
    TemplateLibrary library;
    for (const QString &label : TestSupport::mixedNames)
        library.templates.push_back(makeTemplate(label.toUtf8().constData(), label.toUtf8().constData()));
    // Answers within the call itself, unlike the fixture's version, so the handler has to cope
    // with a callback that runs before the request returns.
    Services::shared().templates = [library](std::function<void(TemplateLibrary)> done) { done(library); };
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        // Lives for one pass of the loop, so the previous default locale is back before the next
        // case starts.
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        QStringList labels;
        for (const auto &summary : nlohmann::json::parse(text(run(designListTemplates, nlohmann::json::object()))))
            labels << QString::fromStdString(summary["label"].get<std::string>());
        EXPECT_EQ(labels, row.standardOrder);
    }
}

TEST_F(TemplateToolTest, GetAndPreviewShareTheLookup)
{
    const struct {
        nlohmann::json args;
        std::string text;
    } failures[] = {
        { nlohmann::json::object(), "Missing required parameter: templateId" },
        { { { "templateId", "zz" } }, "Template not found: zz. Use design_list_templates to see templates." },
        { { { "templateId", 7 } }, "Invalid parameters. Nothing was changed.\n- templateId:" },
    };
    for (const auto &c : failures) {
        // Both tools must give the same answer to the same bad id, so each failure is run through
        // the two of them.
        for (const auto &result : { run(designGetTemplate, c.args), run(designGetTemplatePreview, c.args) }) {
            EXPECT_TRUE(failed(result)) << c.args.dump();
            EXPECT_EQ(text(result).substr(0, c.text.size()), c.text) << c.args.dump();
        }
    }

    const auto recipe = nlohmann::json::parse(text(run(designGetTemplate, { { "templateId", "c" } })));
    // The full recipe uses the template's own key, sizePresetIDs, where the listing's summary
    // writes sizePresetIds. The preview flag and the set fields are added to it.
    EXPECT_EQ(recipe["sizePresetIDs"][1], "app_store_ipad");
    EXPECT_EQ(recipe["textBlocks"][0]["string"], "From c");
    EXPECT_EQ(recipe["hasPreview"], true);
    EXPECT_EQ(recipe["setId"], "s1");
    EXPECT_EQ(recipe["setLabel"], "First");
    const auto alone = nlohmann::json::parse(text(run(designGetTemplate, { { "templateId", "a" } })));
    EXPECT_FALSE(alone.contains("setId") || alone.contains("setLabel"));

    const auto preview = run(designGetTemplatePreview, { { "templateId", "c" } });
    ASSERT_EQ(preview.content.size(), 2u);
    // The text item comes first and gives the picture's size, and the image follows as the second
    // item. The 8 by 4 size matches the fixture's thumbnail, so the picture was not scaled.
    EXPECT_EQ(text(preview), "Preview of template 'Layout 2' (c), 8x4 px.");
    EXPECT_EQ(preview.content[1]["mimeType"], "image/png");
    const auto png = QByteArray::fromBase64(QByteArray::fromStdString(preview.content[1]["data"]));
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(8, 4));
    const auto missing = run(designGetTemplatePreview, { { "templateId", "a" } });
    EXPECT_TRUE(failed(missing));
    EXPECT_EQ(text(missing),
        "No preview is available for template 'Layout 2' (a). Apply it to an artboard and use design_export_preview "
        "to see it.");
}

TEST_F(TemplateToolTest, ApplyingIsOneUndoStepAndRefusesWhatDoesNotFit)
{
    bindUndo();
    const auto applied = apply(board, "b");
    ASSERT_FALSE(failed(applied)) << text(applied);
    EXPECT_EQ(text(applied), "Template 'Layout 10' applied to artboard 'Home'.");
    ASSERT_EQ(board->textBlocks().size(), 1u);
    EXPECT_EQ(board->textBlocks()[0].string, "From b");
    // Pending scheduler work has to run before the undo stack is read.
    scheduler->runPending();
    EXPECT_EQ(undoManager->undoActionName(), "Apply Template");
    undoManager->undo();
    // Accepts an empty board or other text, as long as the template's own text is gone.
    EXPECT_TRUE(board->textBlocks().empty() || board->textBlocks()[0].string != "From b");

    const auto header = addBoard("Banner", QStringLiteral("app_store_header"));
    const auto headerBefore = header->textBlocks();
    // "h" and "a" fail because their presets don't include the board's size. The built-in preset
    // is refused for the header artboard, though the same preset is applied to the board further
    // down. A numeric id is reported here as a missing parameter, unlike in the lookup tools.
    const struct {
        std::shared_ptr<VXArtboard> artboard;
        nlohmann::json id;
        std::string text;
    } refusals[] = {
        { board, "h",
            "This template is for a different output or size. Choose a compatible template; the artboard was not "
            "changed." },
        { board, "a",
            "This template is for a different output or size. Choose a compatible template; the artboard was not "
            "changed." },
        { header, VXArtboardPreset::all().at(0).id.toStdString(),
            "Legacy screenshot presets cannot be applied to creative artwork." },
        { board, "zz", "Template not found: zz" },
        { board, 5, "Missing required parameter: templateId" },
    };
    // Copied after the undo above, so the comparison covers only what the refused calls might have
    // changed.
    const auto boardBefore = board->textBlocks();
    for (const auto &c : refusals) {
        const auto result = apply(c.artboard, c.id);
        EXPECT_TRUE(failed(result)) << c.id.dump();
        EXPECT_EQ(text(result), c.text) << c.id.dump();
    }
    EXPECT_EQ(board->textBlocks(), boardBefore);
    EXPECT_EQ(header->textBlocks(), headerBefore);

    // The preset's id isn't in the fixture's library, yet it is accepted as a templateId, and the
    // reply says "Preset" instead of "Template".
    const auto &preset = VXArtboardPreset::all().at(0);
    const auto legacy = apply(board, preset.id.toStdString());
    ASSERT_FALSE(failed(legacy)) << text(legacy);
    EXPECT_EQ(text(legacy), "Preset '" + preset.label.toStdString() + "' applied to artboard 'Home'.");
    scheduler->runPending();
    EXPECT_EQ(undoManager->undoActionName(), "Apply Template");
}

// A template document whose "Assets" folder is a link, or holds one, would bring a file
// from elsewhere into the artboard: the agent's apply refuses it and changes nothing.
TEST_F(TemplateToolTest, ApplyingATemplateThatBringsFilesFromOutsideItsPackageIsRefused)
{
    QTemporaryDir root;
    const QString package = root.filePath("Linked.glimmet");
    QDir().mkpath(package + "/Assets");
    QFile outside(root.filePath("outside.png"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // A link to the scratch folder itself, used below as an assets folder that is not a real
    // folder inside the package.
    ASSERT_TRUE(QFile::link(root.path(), root.filePath("Elsewhere")));
    const TemplateSnapshotEntry record { VXArtboardSnapshot::from(*addBoard("Source")), {}, package + "/Assets" };
    GlimmetTemplateLoader &loader = GlimmetTemplateLoader::shared();
    // Replaces the loader's record for "b" with the same snapshot and another assets folder, so
    // the folder is the only thing that varies between the calls.
    const auto useAssets = [&](const QString &folder) {
        TemplateSnapshotEntry entry = record;
        entry.assetsURL = folder;
        loader.setRecords({ { "b", entry } });
    };
    const std::string refused = "The template 'Layout 10' holds links or other files that are not its own images, so "
                                "it was not applied; the artboard was not changed.";

    const auto before = board->textBlocks();
    useAssets(root.filePath("Elsewhere"));
    auto result = apply(board, "b");
    EXPECT_TRUE(failed(result));
    EXPECT_EQ(text(result), refused);
    // Now the folder is real but one entry in it links to a file outside the package, which must
    // be refused with the same message.
    ASSERT_TRUE(QFile::link(root.filePath("outside.png"), package + "/Assets/bg.png"));
    useAssets(package + "/Assets");
    result = apply(board, "b");
    EXPECT_EQ(text(result), refused);
    EXPECT_EQ(board->textBlocks(), before);

    // Its own files only, or no folder at all: it applies.
    QFile::remove(package + "/Assets/bg.png");
    // Removing the link above leaves its target alone, and a regular file takes its name. It can
    // stay empty, because the outcome here depends on where the file lies and not on its picture.
    QFile own(package + "/Assets/bg.png");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    for (const QString &folder : { package + "/Assets", package + "/Missing" }) {
        useAssets(folder);
        result = apply(board, "b");
        EXPECT_FALSE(failed(result)) << text(result) << " " << folder.toStdString();
    }
    // The loader is shared by the whole process and the fixture's destructor restores only the
    // services, so the record is cleared here.
    loader.setRecords({});
}

} // namespace
