#include "RandomEdits.h"
#include "ScriptedScanner.h"
#include "UndoTestSupport.h"
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "model/templates/VXArtboardSnapshot.h"
#include "tests/support/ScopedServices.h"

#include <QDir>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;

// What a save writes: "Document.json" and the pictures in "Assets".
struct SavedPackage {
    QByteArray json;
    GlimmetPackage::Files assets;
};

// A real document over the view model, with its variants kept in step, its App Store
// texts, a linked screenshots folder and a template; the window's coordinator and undo
// manager group by event; the manual scheduler is the clock.
class UndoProperty : public UndoTest, public testing::WithParamInterface<unsigned>
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *variable : { "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR" }) {
            saved.emplace_back(variable, qgetenv(variable));
            const QString path = dir.filePath(QLatin1String(variable));
            QDir().mkpath(path);
            qputenv(variable, path.toUtf8());
        }
        const QString pictures = dir.filePath(QStringLiteral("pictures"));
        QDir().mkpath(pictures);
        document = GlimmetDocument::makeNew({ scheduler, queue });
        viewModel = document->viewModel();
        viewModel->setLanguageManager(languages);
        viewModel->setArtboards(RandomEdits::document(5, pictures));
        VariantWrites(*viewModel).startVariantPropagation();
        ArtboardRowWrites(*viewModel).layoutArtboardRows();
        viewModel->setScreenshotFolderBinding(
            ScreenshotFolderBinding { QByteArray("bookmark"), QStringLiteral("~/Shots"), std::nullopt, std::nullopt });
        document->appStoreMetadata()->replaceAll(
            { { QStringLiteral("de"), { QStringLiteral("Plane deine Woche"), {}, {} } },
                { QStringLiteral("fr"), { QStringLiteral("Planifiez votre semaine"), {}, {} } },
                { QStringLiteral("ja"), { QStringLiteral("週を計画"), {}, {} } } });
        bind();
        // The variants start in step with their bases.
        for (const auto &artboard : viewModel->artboards()) {
            if (!artboard->variation())
                VariantWrites(*viewModel).propagateToVariants(artboard->id());
        }
        waitOut();
        services.folder = pictures;
        services.languages = languages;
        services.metadata = document->appStoreMetadata();
        services.templ = loadTemplate();
        services.scan = scan;
    }
    void TearDown() override
    {
        GlimmetTemplateLoader::shared().setRecords({});
        coordinator.reset();
        document->close();
        for (const auto &[variable, value] : saved)
            qputenv(variable, value);
    }

    // A template with a shadow and a generated background of its own.
    VXTemplate loadTemplate()
    {
        VXArtboard::Init init;
        init.name = QStringLiteral("Template");
        init.size = { 1.6f, 3.2f };
        const auto source = VXArtboard::make(std::move(init));
        VXShadowStyle shadow;
        shadow.angleDeg = 75;
        source->setShadowStyle(shadow);
        const QString assets = dir.filePath(QStringLiteral("template"));
        QDir().mkpath(assets);
        const QUrl baked = RandomEdits::picture(assets, 1);
        DynamicBackgroundRecipe recipe;
        recipe.designID = QStringLiteral("waves");
        recipe.seed = 9;
        recipe.bakedAssetName = baked.fileName();
        source->setBackgroundStyle(VXArtboardBackgroundStyle::image(ImageRef::fromUrl(baked), FillMode::fill));
        source->setDynamicBackground(recipe);
        GlimmetTemplateLoader::shared().setRecords(
            { { QStringLiteral("property-template"), { VXArtboardSnapshot::from(*source), {}, assets } } });
        VXTemplate templ;
        templ.id = QStringLiteral("property-template");
        templ.label = QStringLiteral("Property");
        return templ;
    }

    // Past the merge pause and the window in which base changes reach the variants.
    void waitOut() { scheduler->advance(VariantWrites::sourceTextWindow + 500ms); }

    [[nodiscard]] SavedPackage package() const
    {
        const auto contents = document->fileWrapper(document->snapshot());
        return { contents.documentJSON, contents.assets };
    }
    // Empty when the two are the same byte for byte; else what differs.
    [[nodiscard]] static std::string differences(const SavedPackage &expected, const SavedPackage &actual)
    {
        std::string report;
        if (expected.json != actual.json) {
            const auto patch = nlohmann::json::diff(
                nlohmann::json::parse(expected.json.toStdString()), nlohmann::json::parse(actual.json.toStdString()));
            report += "Document.json: "
                + (patch.empty() ? std::string("the same values in another form") : patch.dump(1)).substr(0, 6000);
        }
        for (const auto &[name, bytes] : expected.assets) {
            const auto found = actual.assets.find(name);
            if (found == actual.assets.end())
                report += "\nmissing asset " + name.toStdString();
            else if (found->second != bytes)
                report += "\nchanged asset " + name.toStdString();
        }
        for (const auto &[name, bytes] : actual.assets) {
            if (!expected.assets.contains(name))
                report += "\nextra asset " + name.toStdString();
        }
        return report;
    }

    QTemporaryDir dir;
    std::vector<std::pair<const char *, QByteArray>> saved;
    std::shared_ptr<GlimmetDocument> document;
    std::shared_ptr<LanguageLayerManager> languages = std::make_shared<LanguageLayerManager>();
    std::shared_ptr<ScriptedScanner::Match> scan = std::make_shared<ScriptedScanner::Match>();
    const ScopedServices<CanvasServices> scanner { [scan = scan](CanvasServices &canvas) {
        canvas.makeScreenshotFolderScanner = [scan](std::weak_ptr<VXCanvasViewModel> vm) {
            return std::make_shared<ScriptedScanner>(std::move(vm), scan);
        };
    } };
    RandomEdits::Services services;
};

// Random edits of every family, with the clock passing the merge pause and the variants'
// window at random, undone to the first and redone to the last: the saved document is the
// original one byte for byte, then the edited one. GLIMMET_UNDO_SEED and GLIMMET_UNDO_EDITS
// repeat one run with its number of edits.
TEST_P(UndoProperty, UndoingEverythingSavesTheOriginalAndRedoingEverythingTheEdited)
{
    const unsigned seed = qEnvironmentVariableIsSet("GLIMMET_UNDO_SEED")
        ? unsigned(qEnvironmentVariableIntValue("GLIMMET_UNDO_SEED"))
        : GetParam();
    const int editCount
        = qEnvironmentVariableIsSet("GLIMMET_UNDO_EDITS") ? qEnvironmentVariableIntValue("GLIMMET_UNDO_EDITS") : 200;
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << editCount << " edits (GLIMMET_UNDO_SEED=" << seed
                                    << " GLIMMET_UNDO_EDITS=" << editCount << " repeat them)");
    const SavedPackage original = package();
    RandomEdits edits(*coordinator, *viewModel, *scheduler, seed, services);
    for (int i = 0; i < editCount; ++i)
        edits.edit();
    SCOPED_TRACE(testing::Message()
        << "the last edits (serial family.choice): "
        << edits.log().mid(std::max(0, int(edits.log().size()) - 12)).join(QStringLiteral(", ")).toStdString());
    waitOut();
    const SavedPackage edited = package();
    ASSERT_NE(differences(original, edited), "") << "the edits change the document";

    int steps = 0;
    while (manager->canUndo() && steps < 10 * editCount) {
        manager->undo();
        ++steps;
        edits.passTime();
    }
    waitOut();
    EXPECT_GT(steps, editCount / 4) << "most random edits are steps";
    EXPECT_EQ(differences(original, package()), "") << "after undoing everything";
    int redone = 0;
    while (manager->canRedo() && redone < 10 * editCount) {
        manager->redo();
        ++redone;
        edits.passTime();
    }
    waitOut();
    EXPECT_EQ(redone, steps) << "every undone step can be redone";
    EXPECT_EQ(differences(edited, package()), "") << "after redoing everything";
}

// The document without the translations of the given text blocks, for comparing what else
// differs: also without their marks of a translation written by hand, which a document
// keeps only while the block still holds that translation.
SavedPackage withoutTranslations(SavedPackage package, const QSet<QUuid> &blocks)
{
    auto json = nlohmann::json::parse(package.json.toStdString());
    const auto landed = [&blocks](const nlohmann::json &object, const char *key) {
        return blocks.contains(QUuid::fromString(QString::fromStdString(object.value(key, std::string()))));
    };
    for (auto &artboard : json["artboards"]) {
        if (!artboard.contains("textBlocks"))
            continue;
        for (auto &block : artboard["textBlocks"]) {
            if (landed(block, "id"))
                block.erase("translatedString");
        }
    }
    if (json.contains("keptTranslations")) {
        auto &kept = json["keptTranslations"];
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                       [&](const nlohmann::json &mark) { return landed(mark, "textBlockID"); }),
            kept.end());
        if (kept.empty())
            json.erase("keptTranslations");
    }
    package.json = QByteArray::fromStdString(json.dump());
    return package;
}

// Translations come back between the edits and while they are undone, with no step of
// their own, each only while its source is still the text sent: undoing everything and
// redoing everything still gives the original and the edited documents but for the
// translations of the blocks they landed on.
TEST_P(UndoProperty, TranslationsLandingMeanwhileChangeNothingElse)
{
    const unsigned seed = qEnvironmentVariableIsSet("GLIMMET_UNDO_SEED")
        ? unsigned(qEnvironmentVariableIntValue("GLIMMET_UNDO_SEED"))
        : GetParam();
    const int editCount
        = qEnvironmentVariableIsSet("GLIMMET_UNDO_EDITS") ? qEnvironmentVariableIntValue("GLIMMET_UNDO_EDITS") : 200;
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << editCount << " edits (GLIMMET_UNDO_SEED=" << seed
                                    << " GLIMMET_UNDO_EDITS=" << editCount << " repeat them)");
    const SavedPackage original = package();
    services.translationsLand = true;
    RandomEdits edits(*coordinator, *viewModel, *scheduler, seed, services);
    for (int i = 0; i < editCount; ++i)
        edits.edit();
    SCOPED_TRACE(testing::Message()
        << "the last edits (serial family.choice): "
        << edits.log().mid(std::max(0, int(edits.log().size()) - 12)).join(QStringLiteral(", ")).toStdString());
    waitOut();
    const SavedPackage edited = package();

    int steps = 0;
    while (manager->canUndo() && steps < 10 * editCount) {
        manager->undo();
        if (++steps == editCount / 8)
            edits.landPendingTranslations();
        edits.passTime();
    }
    waitOut();
    const QSet<QUuid> &landed = edits.translatedBlocks();
    EXPECT_EQ(differences(withoutTranslations(original, landed), withoutTranslations(package(), landed)), "")
        << "after undoing everything";
    while (manager->canRedo() && steps > 0) {
        manager->redo();
        --steps;
        edits.passTime();
    }
    waitOut();
    EXPECT_EQ(differences(withoutTranslations(edited, landed), withoutTranslations(package(), landed)), "")
        << "after redoing everything";
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoProperty, testing::Values(20261217u, 7u, 424242u, 25u, 43u, 167u),
    [](const testing::TestParamInfo<unsigned> &info) { return "Seed" + std::to_string(info.param); });

} // namespace
