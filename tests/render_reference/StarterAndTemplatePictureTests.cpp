// What a designer starts from: the starter boards of every screenshot size, the boards an
// agent creates, the shipped template documents and every listed
// template on every size it claims, drawn through the real export path.
#include "agent/MCPDesignTools+Artboards.h"
#include "agent/MCPDocumentRegistry.h"
#include "agent/MCPToolCall.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/writes/CreativeAssetWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "canvas/writes/TemplateWrites.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/CreativeAssetStarter.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "model/templates/VXArtboardPreset.h"
#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateCatalog.h"
#include "render/overlay/TextBlockFrame.h"
#include "tests/render_reference/ReferencePictureSupport.h"
#include "tests/support/ReferenceImage.h"

#include <QDir>
#include <cmath>

extern const char *const glimmetResourcesDir;

using namespace ReferencePictureSupport;
using TestSupport::matchesReference;

namespace {

// Every screenshot size of the catalog: those the chooser offers and those a size change or a
// capture reaches.
std::vector<ArtboardSizePreset> screenshotPresets()
{
    std::vector<ArtboardSizePreset> presets;
    for (const auto &preset : ArtboardSizePreset::all())
        if (AssetPurpose::inferred(preset.id) == AssetPurpose::screenshot)
            presets.push_back(preset);
    return presets;
}

// A document that agents can reach, and the boards they make in it with design_create_artboard.
struct AgentDocument {
    std::shared_ptr<GlimmetDocument> document = GlimmetDocument::makeNew();
    MCPDocumentRegistry registry;

    AgentDocument() { registry.registerDocument(document); }
    std::shared_ptr<VXArtboard> create(const ArtboardSizePreset &preset)
    {
        MCPToolCall call;
        call.registry = &registry;
        call.arguments = { { "documentId", MCPDocumentRegistry::documentID(*document, nullptr).toStdString() },
            { "name", "Agent board" }, { "sizePresetId", preset.id.toStdString() } };
        const auto result = MCPDesignTools::designCreateArtboard(call);
        EXPECT_FALSE(result.isError.value_or(false)) << preset.id.toStdString();
        const auto &artboards = document->viewModel()->artboards();
        return result.isError.value_or(false) || artboards.empty() ? nullptr : artboards.back();
    }
};

// Every template the template library and the agent tools list: the compiled catalog's and
// the installed template documents'.
std::vector<VXTemplate> listedTemplates()
{
    GlimmetTemplateLoader::shared().load(false);
    return GlimmetTemplateLoader::shared().merged(VXTemplateCatalog::shared()).templates;
}

// The sizes a template claims; one without a list claims every screenshot size.
QStringList claimedSizes(const VXTemplate &templ)
{
    if (templ.sizePresetIDs && !templ.sizePresetIDs->isEmpty())
        return *templ.sizePresetIDs;
    QStringList all;
    for (const auto &preset : screenshotPresets())
        all << preset.id;
    return all;
}

// A new board of the size with the template applied as the library applies it to a selection.
std::shared_ptr<VXArtboard> appliedTemplate(GlimmetDocument &document, const VXTemplate &templ, const QString &size)
{
    const auto preset = ArtboardSizePreset::withID(size);
    EXPECT_TRUE(preset) << size.toStdString();
    if (!preset)
        return nullptr;
    const auto artboard = newScreenshot(document, *preset);
    if (!artboard)
        return nullptr;
    EXPECT_TRUE(templ.fits(*artboard)) << "claims a size it does not fit";
    SelectionWrites(*document.viewModel()).setSelection({ VXSelection::artboard(artboard->id()) });
    TemplateWrites(*document.viewModel()).applyTemplate(templ);
    return artboard;
}

bool isCreative(const VXTemplate &templ)
{
    const auto sizes = templ.sizePresetIDs.value_or(QStringList {});
    const auto purpose = AssetPurpose::effective(
        sizes.isEmpty() ? std::nullopt : std::optional<QString>(sizes.front()), templ.assetPurpose);
    return purpose && *purpose != AssetPurpose::screenshot;
}

// The quarter-size picture compared with a reference.
QImage quarter(const QImage &picture)
{
    return picture.scaled(picture.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// The first board of every shipped template, as a user's document made from it exports it.
// Compared at half size: the full-size pictures would be megabytes each.
TEST_F(ReferencePictures, TheFirstBoardOfEveryShippedTemplate)
{
    const QDir templates(QString::fromUtf8(glimmetResourcesDir) + QStringLiteral("/Templates"));
    const QStringList packages = templates.entryList({ QStringLiteral("*.glimmet") }, QDir::Dirs, QDir::Name);
    ASSERT_GE(packages.size(), 5);
    for (const QString &package : packages) {
        SCOPED_TRACE(package.toStdString());
        const auto document = GlimmetDocument::open(templates.filePath(package));
        auto artboards = document->viewModel()->artboards();
        ASSERT_FALSE(artboards.empty());
        const auto first = *std::min_element(artboards.begin(), artboards.end(), [](const auto &a, const auto &b) {
            return a->sequenceIndex().value_or(0) < b->sequenceIndex().value_or(0);
        });
        const QList<QImage> pictures = exportBoards({ first });
        ASSERT_EQ(pictures.size(), 1);
        const QImage &picture = pictures[0];
        for (const VXTextBlock &block : first->textBlocks()) {
            SCOPED_TRACE(block.role.toStdString());
            const QRect box = drawnBox(*first, block, picture.size());
            EXPECT_GT(inkInside(picture, box), box.height() * 4) << "the text is drawn";
        }
        const QImage half = picture.scaled(picture.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_TRUE(matchesReference(
            half, QStringLiteral("template/") + slug(QFileInfo(package).completeBaseName()), { 8, 0.01 }));
        document->close();
    }
}

// A new Apple Watch screenshot of every size: its starter texts sit above the watch's band,
// none is printed across it.
TEST_F(ReferencePictures, ANewAppleWatchScreenshotsTextsSitAboveTheBand)
{
    const auto document = GlimmetDocument::makeNew();
    int presets = 0;
    for (const auto &preset : ArtboardSizePreset::all()) {
        if (!preset.id.startsWith(QStringLiteral("app_store_apple_watch")))
            continue;
        SCOPED_TRACE(preset.id.toStdString());
        ++presets;
        const auto artboard = newScreenshot(*document, preset);
        ASSERT_TRUE(artboard);
        ASSERT_EQ(artboard->models().size(), 1u);
        const QList<QImage> pictures = exportBoards({ artboard });
        ASSERT_EQ(pictures.size(), 1);
        const QImage picture = pictures[0].convertToFormat(QImage::Format_RGB32);
        for (const VXTextBlock &block : artboard->textBlocks()) {
            SCOPED_TRACE(block.role.toStdString());
            const QRect box = drawnBox(*artboard, block, picture.size()).intersected(picture.rect());
            ASSERT_FALSE(box.isEmpty());
            EXPECT_GT(inkInside(picture, box), box.height() * 2) << "the text is drawn";
            // The starter texts are grey on a light ground; the band is coloured or dark.
            int band = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    band += c.hsvSaturation() > 60 || c.lightness() < 100;
                }
            EXPECT_LE(band, box.width() * box.height() / 200) << "band pixels behind the text";
        }
    }
    EXPECT_GE(presets, 2);
    document->close();
}

// A headline that wraps in the shipped faces pushes what lies below it further down: no
// shipped template prints one text across another, and none runs off its board.
TEST(ShippedTemplateLayout, NoTextIsPrintedAcrossAnother)
{
    const QDir templates(QString::fromUtf8(glimmetResourcesDir) + QStringLiteral("/Templates"));
    const QStringList packages = templates.entryList({ QStringLiteral("*.glimmet") }, QDir::Dirs, QDir::Name);
    ASSERT_GE(packages.size(), 5);
    int stacked = 0;
    for (const QString &package : packages) {
        const auto document = GlimmetDocument::open(templates.filePath(package));
        for (const auto &artboard : document->viewModel()->artboards()) {
            SCOPED_TRACE((package + QStringLiteral(" / ") + artboard->name()).toStdString());
            const QSize pixels(int(std::lround(artboard->size().x * exportPixelsPerMeter)),
                int(std::lround(artboard->size().y * exportPixelsPerMeter)));
            const auto &blocks = artboard->textBlocks();
            for (size_t i = 0; i < blocks.size(); ++i) {
                EXPECT_TRUE(QRect(QPoint(0, 0), pixels).contains(drawnBox(*artboard, blocks[i], pixels)))
                    << blocks[i].role.toStdString() << " leaves the board";
                for (size_t j = i + 1; j < blocks.size(); ++j) {
                    const QRect a = drawnBox(*artboard, blocks[i], pixels);
                    const QRect b = drawnBox(*artboard, blocks[j], pixels);
                    EXPECT_FALSE(a.intersects(b))
                        << blocks[i].role.toStdString() << " and " << blocks[j].role.toStdString();
                    ++stacked;
                }
            }
        }
        document->close();
    }
    EXPECT_GE(stacked, 10) << "the templates have headlines with subtitles";
}

// What Create Blank, a new screenshot of every size and an agent's new board
// start from, and every listed template on every size it claims: their texts in Debian's
// faces, which set wider than the faces they were drawn for, lie on the board and apart.
TEST(StarterLayout, NoTextIsPrintedAcrossAnotherOrOffTheBoard)
{
    const auto document = GlimmetDocument::makeNew();
    for (const AssetPurpose purpose : { AssetPurpose::header, AssetPurpose::searchResults }) {
        SCOPED_TRACE(purpose.rawValue().toStdString());
        const auto artboard = CreativeAssetWrites(*document->viewModel())
                                  .ensureCreativeAssetArtboard(purpose, false, CreativeAssetStarter::layout(purpose));
        ASSERT_TRUE(artboard);
        expectTextsApartAndOnTheBoard(*artboard);
        // The headline keeps its own two lines rather than one word a line.
        const auto title = TextBlockFrame::measure(*artboard, artboard->textBlocks()[0]);
        ASSERT_TRUE(title);
        EXPECT_LT(title->drawn.height(), 3 * title->descriptor.sizePt * 1.2);
    }
    AgentDocument agent;
    int boards = 0;
    for (const auto &preset : screenshotPresets()) {
        SCOPED_TRACE(preset.id.toStdString());
        const auto starter = newScreenshot(*document, preset);
        ASSERT_TRUE(starter);
        EXPECT_FALSE(starter->textBlocks().empty());
        expectTextsApartAndOnTheBoard(*starter);
        const auto made = agent.create(preset);
        ASSERT_TRUE(made);
        expectTextsApartAndOnTheBoard(*made);
        ++boards;
    }
    EXPECT_GE(boards, 30);

    int applied = 0;
    for (const VXTemplate &templ : listedTemplates()) {
        const auto into = isCreative(templ) ? GlimmetDocument::makeNew() : document;
        for (const QString &size : claimedSizes(templ)) {
            SCOPED_TRACE((templ.id + QStringLiteral(" on ") + size).toStdString());
            const auto artboard = appliedTemplate(*into, templ, size);
            ASSERT_TRUE(artboard);
            expectTextsApartAndOnTheBoard(*artboard);
            ++applied;
        }
        if (into != document)
            into->close();
    }
    EXPECT_GE(applied, 40);
    agent.document->close();
    document->close();
}

// One board of each starter kind as exported, at a quarter of its size; on the screenshots the
// grey starter texts lie on the light ground, not on the device.
TEST_F(ReferencePictures, EveryStarterBoard)
{
    const auto document = GlimmetDocument::makeNew();
    std::vector<std::shared_ptr<VXArtboard>> boards;
    for (const AssetPurpose purpose : { AssetPurpose::header, AssetPurpose::searchResults })
        boards.push_back(CreativeAssetWrites(*document->viewModel())
                             .ensureCreativeAssetArtboard(purpose, false, CreativeAssetStarter::layout(purpose)));
    const QStringList screenshots { "app_store_iphone", "app_store_iphone_medium_landscape", "app_store_ipad",
        "app_store_ipad_landscape", "app_store_mac", "app_store_ipad_12_9", "app_store_ipad_11", "app_store_mac_2560",
        "app_store_mac_1440", "app_store_iphone_duo", "app_store_iphone_duo_landscape", "app_store_iphone_duo_closed",
        "app_store_iphone_duo_closed_landscape", "app_store_apple_watch_series_11", "google_play_store" };
    for (const QString &id : screenshots) {
        const auto preset = ArtboardSizePreset::withID(id);
        ASSERT_TRUE(preset) << id.toStdString();
        boards.push_back(newScreenshot(*document, *preset));
    }
    const QList<QImage> pictures = exportBoards({ boards.begin(), boards.end() });
    ASSERT_EQ(pictures.size(), int(boards.size()));
    for (size_t i = 0; i < boards.size(); ++i) {
        const VXArtboard &artboard = *boards[i];
        SCOPED_TRACE(artboard.name().toStdString() + " " + artboard.sizePresetID().value_or(QString()).toStdString());
        const QImage picture = pictures[int(i)].convertToFormat(QImage::Format_RGB32);
        const bool screenshot = i >= 2;
        for (const VXTextBlock &block : artboard.textBlocks()) {
            SCOPED_TRACE(block.role.toStdString());
            const QRect box = drawnBox(artboard, block, picture.size()).intersected(picture.rect());
            ASSERT_FALSE(box.isEmpty());
            EXPECT_GT(inkInside(picture, box), box.height() * 2) << "the text is drawn";
            if (!screenshot)
                continue;
            int device = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    device += picture.pixelColor(x, y).lightness() < 90;
            EXPECT_LE(device, box.width() * box.height() / 200) << "device pixels behind the text";
        }
        const QString name = screenshot ? QStringLiteral("starter/") + slug(artboard.sizePresetID().value_or(QString()))
                                        : QStringLiteral("starter/") + slug(artboard.name());
        EXPECT_TRUE(matchesReference(quarter(picture), name, { 8, 0.01 }));
    }
    document->close();
}

// No text of a starter board, an agent's new board, a shipped template's board or a listed
// template on a size it claims lies on its device's bezel or screen: where the board's devices
// alone are drawn, hardly a pixel of a text's box is covered. A starter's device also lies
// whole on its board, clear of every edge.
TEST_F(ReferencePictures, NoTemplateOrStarterTextLiesOnADevice)
{
    std::vector<std::shared_ptr<GlimmetDocument>> documents;
    VXLiveExportPipeline::Artboards boards;
    std::vector<std::string> names;
    std::vector<bool> starters;
    const auto add = [&](const std::shared_ptr<VXArtboard> &artboard, const QString &name, bool starter = false) {
        ASSERT_TRUE(artboard) << name.toStdString();
        if (artboard->variation() || artboard->models().empty())
            return;
        boards.push_back(artboard);
        names.push_back(name.toStdString());
        starters.push_back(starter);
    };

    const QDir templates(QString::fromUtf8(glimmetResourcesDir) + QStringLiteral("/Templates"));
    for (const QString &package : templates.entryList({ QStringLiteral("*.glimmet") }, QDir::Dirs, QDir::Name)) {
        documents.push_back(GlimmetDocument::open(templates.filePath(package)));
        for (const auto &artboard : documents.back()->viewModel()->artboards())
            add(artboard, package + QStringLiteral(" / ") + artboard->name());
    }
    const size_t fromTemplates = boards.size();
    documents.push_back(GlimmetDocument::makeNew());
    GlimmetDocument &starterDocument = *documents.back();
    for (const AssetPurpose purpose : { AssetPurpose::header, AssetPurpose::searchResults })
        add(CreativeAssetWrites(*starterDocument.viewModel())
                .ensureCreativeAssetArtboard(purpose, false, CreativeAssetStarter::layout(purpose)),
            purpose.rawValue());
    AgentDocument agent;
    const size_t beforeScreenshots = boards.size();
    int sizes = 0;
    for (const auto &preset : screenshotPresets()) {
        if (!preset.preferred3DModel)
            continue;
        ++sizes;
        add(newScreenshot(starterDocument, preset), QStringLiteral("starter ") + preset.id, true);
        add(agent.create(preset), QStringLiteral("agent ") + preset.id);
    }
    EXPECT_GE(fromTemplates, 10u) << "the templates show devices beside their texts";
    EXPECT_GE(sizes, 25);
    EXPECT_EQ(boards.size() - beforeScreenshots, 2u * sizes) << "every starter and agent board has a device";
    for (const VXTemplate &templ : listedTemplates()) {
        documents.push_back(isCreative(templ) ? GlimmetDocument::makeNew() : documents.back());
        for (const QString &size : claimedSizes(templ))
            add(appliedTemplate(*documents.back(), templ, size), templ.id + QStringLiteral(" on ") + size);
    }

    const QList<QImage> devices = exportDevices(boards);
    ASSERT_EQ(devices.size(), qsizetype(boards.size()));
    for (qsizetype i = 0; i < boards.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const QImage &picture = devices[i];
        const QRect device = deviceBounds(picture);
        EXPECT_GT(devicePixelsInside(picture, device), picture.width() * picture.height() / 100)
            << "the device is drawn";
        if (starters[i]) {
            const int marginX = picture.width() / 100, marginY = picture.height() / 100;
            EXPECT_TRUE(picture.rect().adjusted(marginX, marginY, -marginX, -marginY).contains(device))
                << "the device leaves the board";
        }
        for (const VXTextBlock &block : boards[i]->textBlocks()) {
            SCOPED_TRACE(block.role.toStdString());
            const QRect box = drawnBox(*boards[i], block, picture.size()).intersected(picture.rect());
            EXPECT_LE(devicePixelsInside(picture, box), box.width() * box.height() / 200)
                << "device pixels under the text";
        }
    }
    agent.document->close();
    std::sort(documents.begin(), documents.end());
    documents.erase(std::unique(documents.begin(), documents.end()), documents.end());
    for (const auto &document : documents)
        document->close();
}

// The catalog templates mended for the faces at hand, at a size each claims: the hero's
// subtitle under its two-line headline, the generic screen below its title on a Mac board.
TEST_F(ReferencePictures, CatalogTemplatesOnTheSizesTheyClaim)
{
    const auto document = GlimmetDocument::makeNew();
    const struct {
        const char *templateID;
        const char *size;
    } cases[] = { { "ethereal-hero", "app_store_iphone_medium" }, { "minimalist-starter-1", "app_store_mac" },
        { "minimalist-starter-1", "app_store_visionos" } };
    const auto templates = listedTemplates();
    VXLiveExportPipeline::Artboards boards;
    for (const auto &c : cases) {
        const auto templ = std::find_if(templates.begin(), templates.end(),
            [&](const VXTemplate &t) { return t.id == QLatin1String(c.templateID); });
        ASSERT_NE(templ, templates.end()) << c.templateID;
        ASSERT_TRUE(templ->sizePresetIDs && templ->sizePresetIDs->contains(QLatin1String(c.size)));
        boards.push_back(appliedTemplate(*document, *templ, QLatin1String(c.size)));
    }
    const QList<QImage> pictures = exportBoards(boards);
    ASSERT_EQ(pictures.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(cases[i].templateID);
        const QImage picture = pictures[i].convertToFormat(QImage::Format_RGB32);
        for (const VXTextBlock &block : boards[i]->textBlocks()) {
            const QRect box = drawnBox(*boards[i], block, picture.size());
            EXPECT_GT(inkInside(picture, box), box.height() * 4) << "the text is drawn";
        }
        EXPECT_TRUE(matchesReference(quarter(picture),
            QStringLiteral("template/") + QLatin1String(cases[i].templateID) + QLatin1Char('-')
                + slug(QLatin1String(cases[i].size)),
            { 8, 0.01 }));
    }
    document->close();
}

// A starter phone moved with Position X stands where the board's camera puts that offset:
// the inspector shows the stored x with the opposite sign, so a positive value moves it right,
// by the offset in scene units times the pixels a scene unit spans at the phone's depth. On the
// 6.9-inch board the camera sees less than 0.09 scene units across, so 0.1 takes the phone off.
TEST_F(ReferencePictures, AStarterPhoneMovedWithPositionXLandsWhereTheOffsetSays)
{
    const auto document = GlimmetDocument::makeNew();
    const auto preset = ArtboardSizePreset::withID(QStringLiteral("app_store_iphone"));
    ASSERT_TRUE(preset);
    const double shownX[] = { 0, 0.01, -0.02, 0.1 };
    VXLiveExportPipeline::Artboards boards;
    for (const double x : shownX) {
        const auto artboard = newScreenshot(*document, *preset);
        ASSERT_TRUE(artboard);
        ASSERT_EQ(artboard->models().size(), 1u);
        VXModelInstance &phone = *artboard->models().front();
        Float3 offset = phone.positionOffset();
        ASSERT_EQ(offset.z, 0) << "the expected shift below is taken at the camera's look-at depth";
        offset.x = float(-x);
        phone.setPositionOffset(offset);
        boards.push_back(artboard);
    }
    const QList<QImage> devices = exportDevices(boards);
    ASSERT_EQ(devices.size(), qsizetype(std::size(shownX)));
    const QRect unmoved = deviceBounds(devices[0]);
    ASSERT_FALSE(unmoved.isNull());
    ASSERT_TRUE(devices[0].rect().contains(unmoved)) << "the starter phone stands whole on its board";
    // The default camera stands 0.3 scene units in front of the board's centre.
    const double pixelsPerUnit
        = devices[0].height() / (2 * 0.3 * std::tan(double(boards[0]->perspectiveFOVDeg()) * M_PI / 360));
    for (size_t i = 1; i < std::size(shownX); ++i) {
        SCOPED_TRACE("Position X " + std::to_string(shownX[i]));
        const QRect drawn = deviceBounds(devices[qsizetype(i)]);
        const QRect expected
            = unmoved.translated(int(std::lround(shownX[i] * pixelsPerUnit)), 0).intersected(devices[0].rect());
        if (expected.isEmpty()) {
            EXPECT_TRUE(drawn.isNull()) << "a phone is drawn where the offset puts none";
            continue;
        }
        ASSERT_FALSE(drawn.isNull()) << "no phone is drawn";
        // The phone's depth spreads the shift by a few pixels across its body.
        const int slack = 2 + int(std::abs(shownX[i]) * pixelsPerUnit * 0.03);
        EXPECT_NEAR(drawn.left(), expected.left(), slack);
        EXPECT_NEAR(drawn.right(), expected.right(), slack);
        EXPECT_NEAR(drawn.top(), unmoved.top(), 2);
        EXPECT_NEAR(drawn.bottom(), unmoved.bottom(), 2);
    }
    document->close();
}

// Aurora's "Side by Side" board, the catalog's "ethereal-duo" and the "Duo Overlap" dressing on
// every size they claim show both phones whole beside each other across the middle, neither
// cut by an edge.
TEST_F(ReferencePictures, BothPhonesOfASideBySideBoardStandOnIt)
{
    std::vector<std::shared_ptr<GlimmetDocument>> documents;
    VXLiveExportPipeline::Artboards boards;
    std::vector<std::string> names;
    const QDir templates(QString::fromUtf8(glimmetResourcesDir) + QStringLiteral("/Templates"));
    documents.push_back(GlimmetDocument::open(templates.filePath(QStringLiteral("Aurora.glimmet"))));
    for (const auto &artboard : documents.back()->viewModel()->artboards())
        if (!artboard->variation() && artboard->models().size() == 2) {
            boards.push_back(artboard);
            names.push_back("Aurora / " + artboard->name().toStdString());
        }
    ASSERT_EQ(boards.size(), 1u) << "Aurora has one board with two phones";
    const auto listed = listedTemplates();
    const auto duo = std::find_if(
        listed.begin(), listed.end(), [](const VXTemplate &t) { return t.id == QLatin1String("ethereal-duo"); });
    ASSERT_NE(duo, listed.end());
    documents.push_back(GlimmetDocument::makeNew());
    for (const QString &size : claimedSizes(*duo)) {
        boards.push_back(appliedTemplate(*documents.back(), *duo, size));
        ASSERT_TRUE(boards.back());
        ASSERT_EQ(boards.back()->models().size(), 2u);
        names.push_back("ethereal-duo on " + size.toStdString());
    }
    const auto overlap = VXArtboardPreset::find(QStringLiteral("VX_Duo_Overlap"));
    ASSERT_TRUE(overlap && overlap->applicableSizePresets);
    for (const QString &size : *overlap->applicableSizePresets) {
        const auto preset = ArtboardSizePreset::withID(size);
        ASSERT_TRUE(preset) << size.toStdString();
        boards.push_back(newScreenshot(*documents.back(), *preset));
        ASSERT_TRUE(boards.back());
        overlap->apply(boards.back(), nullptr, true, false);
        ASSERT_EQ(boards.back()->models().size(), 2u);
        names.push_back("VX_Duo_Overlap on " + size.toStdString());
    }

    const QList<QImage> devices = exportDevices(boards);
    ASSERT_EQ(devices.size(), qsizetype(boards.size()));
    for (qsizetype i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(names[size_t(i)]);
        const QImage &picture = devices[i];
        const QRect both = deviceBounds(picture);
        ASSERT_FALSE(both.isNull()) << "no phone is drawn";
        const int marginX = picture.width() / 50, marginY = picture.height() / 50;
        EXPECT_TRUE(picture.rect().adjusted(marginX, marginY, -marginX, -marginY).contains(both))
            << "a phone is cut by the board's edge";
        EXPECT_NEAR(both.center().x(), picture.width() / 2, picture.width() / 20) << "the pair is off centre";
        // Each half of the board holds most of one phone.
        const int half = picture.width() / 2;
        const QRect left(0, 0, half, picture.height()), right(half, 0, picture.width() - half, picture.height());
        EXPECT_GT(devicePixelsInside(picture, left), picture.width() * picture.height() / 10);
        EXPECT_GT(devicePixelsInside(picture, right), picture.width() * picture.height() / 10);
    }
    for (const auto &document : documents)
        document->close();
}
