// Authors the template documents shipped in resources/Templates and renders their
// thumbnails into resources/Thumbnails, both through the application's own code: the
// documents are made as the template chooser and "Create Blank" make a user's artboards
// and saved as a user's document is; the thumbnails are drawn by the same renderer and at
// the same size as the thumbnail queue draws them, so a shipped thumbnail matches one the
// application would generate. scripts/generate-shipped-templates runs it.
//
//   glimmet-author-templates packages <design.json> <templates folder>
//   glimmet-author-templates thumbnails <templates folder> <thumbnails folder>

#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/ExportPipelinePort.h"
#include "canvas/writes/CreativeAssetWrites.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "model/templates/CreativeAssetStarter.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "model/templates/InstalledTemplateRegistry.h"
#include "model/templates/VXTemplateCatalog.h"
#include "platform/gui/ProcessDefaults.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "render/overlay/TextBlockFrame.h"
#include "templates/TemplateCreationOperations.h"
#include "templates/TemplateCreationPlan.h"
#include "templates/TemplateThumbnailRenderer.h"
#include "templates/ThumbnailGenerationQueue.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

// One stream is shared by the whole program, built on the first call and kept until exit.
// QTextStream buffers, so callers end each message with Qt::endl to flush it. Progress goes here
// as well as errors, and stdout stays unused.
QTextStream &errorStream()
{
    static QTextStream stream(stderr);
    return stream;
}

// The creative artwork of a set: the starter layout in the set's colours and type.
CreativeAssetStarter::Layout creativeLayout(AssetPurpose purpose, const nlohmann::json &look)
{
    // This edits a copy, so the starter layout stays as it is for the next set. The optional is
    // dereferenced unchecked: call this only for a purpose that has a starter layout.
    CreativeAssetStarter::Layout layout = *CreativeAssetStarter::layout(purpose);
    // at() throws on a missing key and get() on a value that is not a string, so a look must have
    // every key read below.
    const auto text = [&look](const char *key) { return QString::fromStdString(look.at(key).get<std::string>()); };
    layout.backgroundHex = text("backgroundHex");
    layout.device.clayColorHex = text("clayColorHex");
    // The pointers lead into the local copy, so the font reaches both blocks of the returned
    // layout.
    for (CreativeAssetStarter::TextBlock *block : { &layout.title, &layout.subtitle })
        block->fontFamily = text("fontFamily");
    layout.title.colorHex = text("titleHex");
    layout.subtitle.colorHex = text("subtitleHex");
    layout.title.string = text("title");
    layout.subtitle.string = text("subtitle");
    // Debian's faces set wider than the starter's own: a purpose may move or size its texts.
    const auto adjust = look.find(purpose.rawValue().toStdString());
    // Each value falls back to the one already in the layout. An entry with only "titleSize": 40
    // changes the title's size and leaves both paddings alone.
    if (adjust != look.end()) {
        layout.title.sizePt = adjust->value("titleSize", layout.title.sizePt);
        layout.title.paddingTop = adjust->value("titleTop", layout.title.paddingTop);
        layout.subtitle.paddingTop = adjust->value("subtitleTop", layout.subtitle.paddingTop);
    }
    return layout;
}

// Screenshots first, in the set's order, then the header and the search results, so the
// loader numbers the templates in that order.
void numberTemplateArtboards(VXCanvasViewModel &viewModel)
{
    std::vector<std::shared_ptr<VXArtboard>> screenshots;
    std::vector<std::shared_ptr<VXArtboard>> creative;
    for (const auto &artboard : viewModel.artboards()) {
        // Variations are left out of both lists, so they keep the sequence index they have.
        if (artboard->variation())
            continue;
        const auto purpose = AssetPurpose::effective(artboard->sizePresetID(), artboard->assetPurpose());
        (purpose == AssetPurpose::screenshot ? screenshots : creative).push_back(artboard);
    }
    // An artboard without an index sorts as 0. The sort is stable, so artboards with equal indexes
    // keep the view model's order.
    const auto bySequence
        = [](const auto &a, const auto &b) { return a->sequenceIndex().value_or(0) < b->sequenceIndex().value_or(0); };
    std::stable_sort(screenshots.begin(), screenshots.end(), bySequence);
    // Only "header before anything else" is compared. Everything that is not a header counts as
    // equal and keeps its relative order.
    std::stable_sort(creative.begin(), creative.end(), [](const auto &a, const auto &b) {
        return AssetPurpose::effective(a->sizePresetID(), a->assetPurpose()) == AssetPurpose::header
            && AssetPurpose::effective(b->sizePresetID(), b->assetPurpose()) != AssetPurpose::header;
    });
    // The index runs on across both lists: with five screenshots, a header and a search results
    // artboard, they get 0 to 4, 5 and 6. The lists are copied here, but they hold shared
    // pointers, so the view model's own artboards are renumbered.
    qint64 index = 0;
    for (const auto &list : { screenshots, creative }) {
        for (const auto &artboard : list)
            artboard->setSequenceIndex(index++);
    }
}

// Returns the process exit code. The first package that fails to save ends the run with 1, and the
// packages written before it stay in the folder.
int writePackages(const QString &designPath, const QString &folder)
{
    QFile file(designPath);
    if (!file.open(QIODevice::ReadOnly)) {
        errorStream() << "cannot read " << designPath << Qt::endl;
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const VXTemplateCatalog catalog = VXTemplateCatalog::fromData(bytes);
    // The same bytes are read twice: the catalog supplies the sets, and the raw JSON supplies
    // "creativeAssets", which is looked up by set id.
    const nlohmann::json design = nlohmann::json::parse(bytes.toStdString());
    // Without this key the object is empty, each lookup below misses, and the sets get no creative
    // artboards from this step.
    const nlohmann::json creative = design.value("creativeAssets", nlohmann::json::object());
    if (catalog.sets.empty()) {
        errorStream() << "no template sets in " << designPath << Qt::endl;
        return 1;
    }
    QDir().mkpath(folder);
    for (const auto &set : catalog.sets) {
        const auto document = GlimmetDocument::makeNew();
        auto &viewModel = *document->viewModel();
        TemplateCreationPlan plan;
        plan.templateSet = set;
        TemplateCreationOperations(viewModel).apply(plan, catalog);
        const auto look = creative.find(set.id.toStdString());
        if (look != creative.end()) {
            for (const AssetPurpose purpose : { AssetPurpose::header, AssetPurpose::searchResults })
                CreativeAssetWrites(viewModel).ensureCreativeAssetArtboard(
                    purpose, false, creativeLayout(purpose, *look));
        }
        // Numbering has to wait until the plan's artboards and the creative ones are all there,
        // and it must come before the save to be part of the document.
        numberTemplateArtboards(viewModel);
        for (const auto &artboard : viewModel.artboards())
            TextBlockFrame::stackTextBlocks(*artboard);
        const QString package = folder + QLatin1Char('/') + set.id + QStringLiteral(".glimmet");
        // An earlier package of the same name is removed whole, so no file from a previous run is
        // left inside the new one.
        QDir(package).removeRecursively();
        try {
            document->saveAs(package);
        } catch (const std::exception &error) {
            errorStream() << "cannot save " << package << ": " << error.what() << Qt::endl;
            return 1;
        }
        document->close();
        errorStream() << "wrote " << package << Qt::endl;
    }
    return 0;
}

// The folders are taken by value because a coroutine keeps its parameters in its own frame;
// references could dangle once it suspends. A failed package or template is counted and skipped,
// so one bad entry doesn't stop the rest, but the result is then 1.
QCoro::Task<int> renderThumbnails(QString templatesFolder, QString thumbnailsFolder)
{
    const auto engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
    // This tool opens no window that could make it the active application, so the engine is told
    // that it always is.
    engine->setApplicationActivity([] { return true; });
    QDir().mkpath(thumbnailsFolder);
    GlimmetTemplateLoader loader;
    int failures = 0;
    auto packages = InstalledTemplateRegistry::scanDirectory(templatesFolder, TemplateSource::bundled);
    // Sorting by id makes the order of work and of the messages independent of the order the scan
    // returns.
    std::sort(packages.begin(), packages.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    for (const auto &package : packages) {
        LoadedTemplatePackage loaded;
        try {
            loaded = loader.loadPackage(package.url, package.id, package.source);
        } catch (const std::exception &error) {
            errorStream() << "cannot read " << package.url << ": " << error.what() << Qt::endl;
            ++failures;
            continue;
        }
        for (const auto &templ : loaded.templates) {
            const auto entry = loaded.artboardSnapshots.value(templ.id);
            // Each render is awaited before the next begins, so thumbnails are made one at a time.
            const auto image = co_await renderTemplateThumbnail(entry.snapshot, entry.siblings, entry.assetsURL,
                ExportPipelinePort::forEngine(engine), ThumbnailGenerationQueue::maxPixelSize);
            const QString path = thumbnailsFolder + QLatin1Char('/') + templ.id + QStringLiteral(".png");
            QSaveFile out(path);
            QImageWriter writer(&out, "png");
            // PNG is lossless, so the strongest compression costs time but no image quality.
            writer.setCompression(100);
            // Thumbnails are opaque; without the alpha channel the files are a quarter smaller.
            const QImage opaque = image && !image->hasAlphaChannel() ? *image
                : image                                              ? image->convertToFormat(QImage::Format_RGB888)
                                                                     : QImage();
            // The order matters: a missing image stops the chain before a file is opened, and
            // commit() is reached only after a complete write. QSaveFile replaces the target only
            // on commit, so a failure leaves an existing thumbnail as it was.
            if (opaque.isNull() || !out.open(QIODevice::WriteOnly) || !writer.write(opaque) || !out.commit()) {
                errorStream() << "cannot render " << templ.id << Qt::endl;
                ++failures;
                continue;
            }
            errorStream() << "rendered " << path << Qt::endl;
        }
    }
    // The core is released only after the last render has been awaited.
    RenderEngineService::release(engine->core());
    co_return failures == 0 ? 0 : 1;
}

} // namespace

// Exit codes are 0 for success, 1 for a failed run and 2 for wrong arguments.
int main(int argc, char **argv)
{
    // Nothing the model or the renderer remembers may reach the author's own settings.
    QTemporaryDir home;
    // The variables are set before the application object exists, so lookups during its start
    // already see them. Each gets its own folder, such as XDG_CACHE_HOME inside the temporary
    // directory, which outlives the application because it is declared first.
    for (const char *variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        qputenv(variable, QDir(home.path()).filePath(QString::fromLatin1(variable)).toLocal8Bit());
    QGuiApplication application(argc, argv);
    applyProcessDefaults();
    const QStringList arguments = application.arguments();
    // Four arguments are the program name, the mode and two paths. Qt has already taken out the
    // options it handles itself, such as -platform.
    if (arguments.size() == 4 && arguments[1] == QLatin1String("packages"))
        return writePackages(arguments[2], arguments[3]);
    if (arguments.size() == 4 && arguments[1] == QLatin1String("thumbnails")) {
        int result = 1;
        bool done = false;
        auto task = renderThumbnails(arguments[2], arguments[3]);
        // The callback writes to locals by reference, which holds because the loop below doesn't
        // leave this scope until it has run.
        task.then([&](int code) {
            result = code;
            done = true;
        });
        // Rendering resumes through the event loop, so events are pumped here until the callback
        // sets the flag. Waiting for more events keeps the loop from spinning.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // This runs after the coroutine has finished, and so after it has released its core.
        RenderEngineService::discardParked();
        return result;
    }
    errorStream() << "usage: glimmet-author-templates packages <design.json> <templates folder>\n"
                     "       glimmet-author-templates thumbnails <templates folder> <thumbnails folder>"
                  << Qt::endl;
    return 2;
}
