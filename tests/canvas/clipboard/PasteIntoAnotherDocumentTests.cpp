/*
 * Copies artboards out of one document, pastes them into another and compares the picture files on
 * disk, because a picture that merely looks right could still live in the first document. The
 * second document has its own view model, undo manager and asset folder, but both share one
 * scheduler, so pending work has to run before the result is read. A helper lists an artboard's
 * pictures in a fixed order, and the test walks the lists of original and copy side by side.
 */
#include "ClipboardTestSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/undo/ArtboardClipboardEdits.h"

#include <QFileInfo>

namespace {

// Three screenshots, each showing pictures of every kind (layers that are document
// assets, a background file, a screen and a callout crop), copied out of the fixture's
// document and pasted into a second document with an asset folder of its own.
class PasteIntoAnotherDocument : public ClipboardTest
{
public:
    void SetUp() override
    {
        // The base fixture comes first, since the lines below use its artboards and helpers.
        ClipboardTest::SetUp();
        const QUrl crop = writeImage(QStringLiteral("crop.png"), Qt::yellow);
        const QUrl backdrop = writeImage(QStringLiteral("backdrop.png"), Qt::blue);
        for (int i : { 0, 2, 3 }) {
            const auto board = at(i);
            board->setBackgroundStyle(VXArtboardBackgroundStyle::image(ImageRef::fromUrl(backdrop), FillMode::fill));
            const auto &device = board->models().front();
            device->setScreenImageURL(screenURL);
            // Two callouts on one crop file: the pasted ones must each own a file.
            VXCallout first;
            first.imageURL = crop;
            VXCallout second = first;
            // With the copied identifier this would be one callout twice, not two callouts on one
            // file.
            second.id = QUuid::createUuid();
            device->setCallouts({ first, second });
        }
        QDir(otherFiles.path()).mkpath(QStringLiteral("assets"));
        const QString folder = otherFiles.filePath(QStringLiteral("assets"));
        // The folder is captured by value because these functions outlive SetUp. A name without a
        // file gives nothing rather than a URL that leads nowhere.
        other->documentAssetResolver = [folder](const QString &name) -> std::optional<QUrl> {
            const QString path = QDir(folder).filePath(name);
            return QFile::exists(path) ? std::optional(QUrl::fromLocalFile(path)) : std::nullopt;
        };
        // A write that takes fewer bytes than given counts as a failure, just like a file that
        // does not open, so no name is returned for part of a picture.
        other->documentAssetImporter = [folder](const QString &name, const QByteArray &data) -> std::optional<QString> {
            QFile file(QDir(folder).filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
                return std::nullopt;
            return name;
        };
        otherViewModel->setUndoCoordinator(other);
        other->bindUndoManager(otherManager);
    }
    // Queued work may still use the second document. This runs before the fixture's members are
    // destroyed, so that work finds them alive.
    void TearDown() override { scheduler->runPending(); }

    // Every picture file the artboard shows, with what shows it.
    static std::vector<std::pair<QString, QUrl>> pictures(const VXArtboard &artboard, const UndoCoordinator &owner)
    {
        // The order is fixed (background, image layers, then each device's screen and its
        // callouts), so original and copy match by index. An asset that does not resolve, or a
        // device without a screen, is entered with an empty URL: it keeps its place and later
        // fails the test's file check. A reference with neither URL nor document name adds
        // nothing.
        std::vector<std::pair<QString, QUrl>> found;
        const auto add = [&](const QString &what, const ImageRef &ref) {
            if (const auto url = ref.url())
                found.emplace_back(what, *url);
            else if (const auto name = ref.documentName())
                found.emplace_back(what, owner.documentAssetResolver(*name).value_or(QUrl()));
        };
        if (const auto *image = artboard.backgroundStyle().asImage())
            add(QStringLiteral("background"), image->ref);
        for (const auto &block : artboard.imageBlocks())
            add(block.role, block.ref);
        for (const auto &device : artboard.models()) {
            found.emplace_back(QStringLiteral("screen"), device->screenImageURL().value_or(QUrl()));
            for (const auto &callout : device->callouts())
                found.emplace_back(QStringLiteral("callout"), callout.imageURL.value_or(QUrl()));
        }
        return found;
    }

    QTemporaryDir otherFiles;
    // Members are initialised in the order they are declared, and the coordinator below is made
    // from this view model, so it has to stay above it.
    std::shared_ptr<VXCanvasViewModel> otherViewModel = GlimmetDocument::startViewModel(engine, { scheduler, queue });
    std::shared_ptr<UndoManager> otherManager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> other = UndoCoordinator::make(otherViewModel, { scheduler, {}, {} });
};

} // namespace

TEST_F(PasteIntoAnotherDocument, EveryPictureIsCopiedAndNoneIsShared)
{
    const std::vector<std::shared_ptr<VXArtboard>> copied { at(0), at(2), at(3) };
    viewModel->assignSelection(
        { VXSelection::artboard(at(0)->id()), VXSelection::artboard(at(2)->id()), VXSelection::artboard(at(3)->id()) });
    QMimeData pasteboard;
    ArtboardClipboardEdits(*coordinator).copySelectedArtboards(pasteboard);
    ASSERT_EQ(ArtboardClipboardEdits(*other).pasteArtboards(pasteboard), std::nullopt);
    scheduler->runPending();
    ASSERT_EQ(otherViewModel->artboards().size(), 3U);
    EXPECT_EQ(otherManager->undoActionName(), "Paste");

    QSet<QString> sourceFiles;
    for (const auto &artboard : copied) {
        for (const auto &[what, url] : pictures(*artboard, *coordinator))
            sourceFiles.insert(url.toLocalFile());
    }
    QHash<QString, QString> pastedFiles; // file → what shows it
    // The copied order is kept: artboards 0, 2 and 3 arrive as 0, 1 and 2.
    for (size_t i = 0; i < copied.size(); ++i) {
        const auto pasted = otherViewModel->artboards()[i];
        EXPECT_EQ(pasted->name(), copied[i]->name());
        const auto before = pictures(*copied[i], *coordinator);
        const auto after = pictures(*pasted, *other);
        // Fatal, because the loop reads both lists with one index and would run past the end of a
        // shorter one.
        ASSERT_EQ(after.size(), before.size()) << i;
        for (size_t p = 0; p < after.size(); ++p) {
            const auto &[what, url] = after[p];
            SCOPED_TRACE(QStringLiteral("%1 of %2").arg(what, pasted->name()).toStdString());
            ASSERT_TRUE(url.isLocalFile() && QFileInfo::exists(url.toLocalFile()));
            EXPECT_FALSE(sourceFiles.contains(url.toLocalFile())) << "shared with the copied document";
            EXPECT_EQ(bytes(url), bytes(before[p].second));
            // Looked up before this picture is inserted, so a hit means an earlier picture already
            // uses the file. Backgrounds and screens are not held to this.
            if (what == u"callout") {
                EXPECT_FALSE(pastedFiles.contains(url.toLocalFile())) << "a callout shares its file";
            }
            pastedFiles.insert(url.toLocalFile(), what);
        }
    }
    // The pasted layers are assets of the second document, shown from their files there
    // as an opened document shows its images.
    for (const auto &artboard : otherViewModel->artboards()) {
        for (const auto &block : artboard->imageBlocks()) {
            ASSERT_TRUE(block.ref.url());
            EXPECT_EQ(QFileInfo(block.ref.url()->toLocalFile()).absolutePath(),
                QFileInfo(otherFiles.filePath(QStringLiteral("assets"))).absoluteFilePath());
            EXPECT_EQ(other->documentAssetResolver(lastPathComponent(*block.ref.url())), block.ref.url());
        }
    }
}
