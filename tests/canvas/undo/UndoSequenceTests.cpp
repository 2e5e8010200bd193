/*
 * Runs edits on a real document and checks that undo and redo lead back to the exact content a
 * save would write. The fixture keeps labelled copies, each holding the saved JSON and the live
 * state, and a table of cases names the copy expected after each move. Time passes on the manual
 * scheduler alone: settle lets variants follow their base without ending the merge pause, while
 * waitOut passes both. A separate test pastes repeatedly and counts files and shared bytes.
 */
#include "ScriptedScanner.h"
#include "UndoTestSupport.h"
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/clipboard/ArtboardClipboard.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/ports/ScreenshotFolderScanning.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/undo/ArtboardClipboardEdits.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/ArtboardSizeEdits.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/TextStyleEdits.h"
#include "canvas/undo/VariantLinkToggles.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/ScreenImageWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "model/templates/VXArtboardSnapshot.h"
#include "model/templates/VXTemplate.h"
#include "platform/FileLocations.h"
#include "tests/support/ScopedServices.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <map>
#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;

// A real document over the view model, the window's coordinator and undo manager with
// grouping by event, and the manual scheduler as the clock. Saved copies are
// "Document.json" as a save would write it, its artboards in identifier order.
class UndoSequence : public UndoTest
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Points the data, cache and temporary folders into the test's own directory. This has to
        // happen before the document is made, so that paths looked up from then on lie inside it.
        // The old values are kept for TearDown.
        for (const char *variable : { "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR" }) {
            saved.emplace_back(variable, qgetenv(variable));
            const QString path = dir.filePath(QLatin1String(variable));
            QDir().mkpath(path);
            qputenv(variable, path.toUtf8());
        }
        document = GlimmetDocument::makeNew({ scheduler, queue });
        viewModel = document->viewModel();
        viewModel->setLanguageManager(languages);
        auto home = board(QStringLiteral("Home"), 1, 0);
        auto list = board(QStringLiteral("List"), 2, 2);
        auto detail = board(QStringLiteral("Detail"), 3, 4, QStringLiteral("iPhoneDuo"));
        for (const auto &artboard : { home, list, detail }) {
            // Pictures that exist, so that the save takes them along.
            auto blocks = artboard->imageBlocks();
            // The blocks are a copy, so the new references take effect when the list is set on the
            // artboard again.
            for (VXImageBlock &block : blocks)
                block.ref = ImageRef::fromUrl(image(block.role + QStringLiteral(".png"), Qt::red));
            artboard->setImageBlocks(blocks);
        }
        // The order matters: home(), german() and list() read indices 0, 1 and 2.
        viewModel->setArtboards({ home, variant(home, QStringLiteral("de")), list, detail });
        // The cases on base texts depend on this, since it is what carries a base's changes to its
        // variants.
        VariantWrites(*viewModel).startVariantPropagation();
        ArtboardRowWrites(*viewModel).layoutArtboardRows();
        viewModel->setScreenshotFolderBinding(
            ScreenshotFolderBinding { QByteArray("bookmark"), QStringLiteral("~/Shots"), std::nullopt, std::nullopt });
        // French has App Store texts but no variant in the document, which the case that deletes
        // both languages relies on.
        document->appStoreMetadata()->replaceAll(
            { { QStringLiteral("de"), { QStringLiteral("Plane deine Woche"), {}, {} } },
                { QStringLiteral("fr"), { QStringLiteral("Planifiez votre semaine"), {}, {} } } });
        bind();
        turn();
    }
    void TearDown() override
    {
        // The loader is shared by the whole process, so records set by the template case would
        // otherwise reach later tests.
        GlimmetTemplateLoader::shared().setRecords({});
        // The coordinator goes before the document it works on is closed.
        coordinator.reset();
        document->close();
        for (const auto &[variable, value] : saved)
            qputenv(variable, value);
    }

    // Writes a plain 40 by 80 picture and returns its file address. A name with a folder in it
    // needs that folder to exist already, as saving does not create it.
    QUrl image(const QString &name, Qt::GlobalColor color)
    {
        QImage picture(40, 80, QImage::Format_RGB32);
        picture.fill(color);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return QUrl::fromLocalFile(path);
    }
    std::shared_ptr<VXArtboard> home() { return at(0); }
    std::shared_ptr<VXArtboard> german() { return at(1); }
    std::shared_ptr<VXArtboard> list() { return at(2); }
    QUuid title(const std::shared_ptr<VXArtboard> &artboard) { return artboard->textBlocks().front().id; }
    std::shared_ptr<VXArtboard> named(const QString &name, bool variant = false)
    {
        for (const auto &artboard : viewModel->artboards()) {
            if (artboard->name() == name && artboard->variation().has_value() == variant)
                return artboard;
        }
        return nullptr;
    }
    // Past the merge pause and the window in which base texts reach the variants.
    void waitOut() { scheduler->advance(VariantWrites::sourceTextWindow + 100ms); }
    // Long enough for a base artboard's changes to reach its variants, short of the pause
    // that commits a merged edit.
    void settle() { scheduler->advance(100ms); }

    [[nodiscard]] nlohmann::json savedCopy() const
    {
        auto json = nlohmann::json::parse(document->fileWrapper(document->snapshot()).documentJSON.toStdString());
        auto &artboards = json.at("artboards");
        // The JSON diff compares arrays by index, so without a fixed order an artboard at another
        // place would show up as changed entries.
        std::sort(artboards.begin(), artboards.end(),
            [](const nlohmann::json &a, const nlohmann::json &b) { return a.at("id") < b.at("id"); });
        return json;
    }
    // The saved copy, and the live values beside it: a save leaves out a generated
    // background's recipe once the background no longer shows its baked image.
    void keep(const std::string &label)
    {
        copies[label] = savedCopy();
        // Replaces a state kept earlier under the same label, as the paste test does in its second
        // pass, and unlike the index operator asks for no default constructor.
        states.insert_or_assign(label, DocumentState::of(*viewModel));
    }
    // The differences from the saved copy, as a patch; empty when the document is the same.
    [[nodiscard]] std::string differencesFrom(const std::string &label) const
    {
        // An unknown label gives a message instead of an empty string, so a mistyped copy name
        // fails a comparison with "" and says why.
        const auto it = copies.find(label);
        if (it == copies.end())
            return "no copy named " + label;
        const auto patch = nlohmann::json::diff(it->second, savedCopy());
        // The text is cut at 3000 characters to keep a failure readable when much of the document
        // differs.
        return patch.empty() ? std::string() : patch.dump(1).substr(0, 3000);
    }

    // Declared before the document, so the folder is removed after the document has been
    // destroyed.
    QTemporaryDir dir;
    std::vector<std::pair<const char *, QByteArray>> saved;
    std::shared_ptr<GlimmetDocument> document;
    std::shared_ptr<LanguageLayerManager> languages = std::make_shared<LanguageLayerManager>();
    std::map<std::string, nlohmann::json> copies;
    std::map<std::string, DocumentState> states;
    // Shared between the fixture and the scanners it creates, so a case can fill in the script
    // after the service has been replaced.
    std::shared_ptr<ScriptedScanner::Match> match = std::make_shared<ScriptedScanner::Match>();
    // Must come after match, which its initialiser copies. As a member it is in place before SetUp
    // makes the document, so the document finds the scripted scanner. The scan result is fixed and
    // does not depend on the folder.
    const ScopedServices<CanvasServices> scanner { [match = match](CanvasServices &canvas) {
        canvas.makeScreenshotFolderScanner = [match](std::weak_ptr<VXCanvasViewModel> vm) {
            return std::make_shared<ScriptedScanner>(std::move(vm), match,
                ScreenshotFolderScanning::Result {
                    QStringLiteral("2 images"), { { { QStringLiteral("en-US"), {} } }, 2 }, {}, {} });
        };
    } };
};

// A wait moves the clock without touching the history. It catches propagation that arrives late
// and changes what an undo or redo has just restored.
enum class Move { undo, redo, wait };
struct Expect {
    Move move;
    // The saved copy the document must equal afterwards.
    const char *copy;
};
struct SequenceCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    // Performs the edits, each in a turn of its own; may keep copies along the way. The
    // copies "original" (before) and "edited" (after) are kept around it.
    std::function<void(UndoSequence &)> edit;
    std::vector<Expect> sequence;
};

class UndoSequences : public UndoSequence, public testing::WithParamInterface<SequenceCase>
{
};

// Walks one case's moves and compares the document with the named copy after each, so a failure
// points at the first move that went wrong rather than at the end state.
TEST_P(UndoSequences, EachStepLeavesTheSavedDocumentOfItsPlace)
{
    keep("original");
    GetParam().edit(*this);
    // Lets the variants follow the base first; otherwise "edited" would hold a half-propagated
    // document that a later redo could not match.
    settle();
    keep("edited");
    // Guards against a case whose edit does nothing: its undo and redo would match the copies
    // without proving anything.
    ASSERT_NE(differencesFrom("original"), "") << "the edits change the document";
    int index = 0;
    for (const Expect &expect : GetParam().sequence) {
        ++index;
        switch (expect.move) {
        case Move::undo:
            // Fatal, since with no step left the remaining moves would be compared with the wrong
            // places.
            ASSERT_TRUE(manager->canUndo()) << "move " << index;
            manager->undo();
            break;
        case Move::redo:
            ASSERT_TRUE(manager->canRedo()) << "move " << index;
            manager->redo();
            break;
        case Move::wait:
            waitOut();
            break;
        }
        settle();
        EXPECT_EQ(differencesFrom(expect.copy), "") << "move " << index << " should leave " << expect.copy;
        // Compares the live values too, as the saved JSON can leave some of them out.
        EXPECT_DOCUMENT(*viewModel, states.at(expect.copy)) << "move " << index;
    }
}

// The second round shows that undoing and redoing once did not alter what the step has recorded.
const std::vector<Expect> undoRedoTwice { { Move::undo, "original" }, { Move::redo, "edited" },
    { Move::undo, "original" }, { Move::redo, "edited" } };

const SequenceCase sequenceCases[] = {
    { "LinkScreenshots",
        [](UndoSequence &t) {
            const QUrl first = t.image(QStringLiteral("shot-1.png"), Qt::blue);
            const QUrl second = t.image(QStringLiteral("shot-2.png"), Qt::green);
            // These are copied into the script below, which is stored in the fixture and outlives
            // this function's locals.
            const QUuid home = t.home()->id();
            const QUuid homeDevice = t.home()->models().front()->id();
            const QUuid list = t.list()->id();
            const QUuid listDevice = t.list()->models().front()->id();
            *t.match = [=](VXCanvasViewModel &vm) {
                ScreenImageWrites(vm).setScreenImage(first, homeDevice, home, VXScreenRole::primary);
                ScreenImageWrites(vm).setScreenImage(second, listDevice, list, VXScreenRole::primary);
            };
            ScreenImageOperations(*t.viewModel).applyLinkedScreenshotsFolder(std::nullopt, false);
            t.turn();
            EXPECT_EQ(t.manager->undoActionName(), "Link Screenshots");
        },
        undoRedoTwice },
    // A base text edit reaches the variants after the window and clears their
    // translations; its undo gives the hand-made German translation back for good.
    { "BaseTextKeepsTranslations",
        [](UndoSequence &t) {
            TextEdits(*t.coordinator).recordTextEdit(t.home()->id(), t.title(t.home()), QStringLiteral("Welcome"));
            t.waitOut();
            // Proves that the German translation was really cleared. Without this, the undo would
            // have nothing to give back and the case would pass for no reason.
            EXPECT_EQ(t.german()->textBlocks().front().translatedString, std::nullopt) << "the propagation ran";
        },
        { { Move::undo, "original" }, { Move::wait, "original" }, { Move::redo, "edited" }, { Move::wait, "edited" },
            { Move::undo, "original" }, { Move::wait, "original" } } },
    { "BasePhraseKeepsTranslations",
        [](UndoSequence &t) {
            TextEdits(*t.coordinator).recordPhraseEdit(t.home()->id(), t.title(t.home()), QStringLiteral("Say hello"));
            // Commits the phrase at once instead of leaving it to the pause; the wait that follows
            // is for the propagation to the variants.
            TextEdits(*t.coordinator).commitPhraseEdit(t.home()->id(), t.title(t.home()));
            t.waitOut();
            EXPECT_EQ(t.german()->textBlocks().front().translatedString, std::nullopt) << "the propagation ran";
        },
        { { Move::undo, "original" }, { Move::wait, "original" }, { Move::redo, "edited" }, { Move::wait, "edited" },
            { Move::undo, "original" }, { Move::wait, "original" } } },
    // The variants carry their base's name both ways.
    { "RenameOfABaseWithItsVariant",
        [](UndoSequence &t) {
            ArtboardListEdits(*t.coordinator).renameArtboard(t.home()->id(), QStringLiteral("Start"));
        },
        undoRedoTwice },
    // Redo brings the pasted artboards back under their identifiers, so the rename after
    // the paste is redone too.
    { "PasteRenameUndoTwiceRedoTwice",
        [](UndoSequence &t) {
            t.viewModel->assignSelection(
                { VXSelection::artboard(t.home()->id()), VXSelection::artboard(t.german()->id()) });
            QMimeData pasteboard;
            t.coordinator->copySelectedArtboards(pasteboard);
            // Holds the artboards from before the paste, so that the new ones can be told apart by
            // pointer.
            const auto before = t.viewModel->artboards();
            t.coordinator->pasteArtboards(pasteboard);
            t.settle();
            t.keep("pasted");
            std::shared_ptr<VXArtboard> pasted;
            for (const auto &artboard : t.viewModel->artboards()) {
                // The paste brings a base and its variant. The variant is skipped because the
                // rename below is meant for the base.
                if (!artboard->variation() && std::ranges::find(before, artboard) == before.end())
                    pasted = artboard;
            }
            // A fatal check returns from this lambda alone; the test goes on with its moves
            // afterwards.
            ASSERT_TRUE(pasted);
            ArtboardListEdits(*t.coordinator).renameArtboard(pasted->id(), QStringLiteral("Pasted"));
        },
        { { Move::undo, "pasted" }, { Move::undo, "original" }, { Move::redo, "pasted" }, { Move::redo, "edited" },
            { Move::undo, "pasted" }, { Move::undo, "original" }, { Move::redo, "pasted" },
            { Move::redo, "edited" } } },
    // The variants come back under their identifiers: the steps made on them before the
    // deletion still find them.
    { "DeleteLanguageUndoTwice",
        [](UndoSequence &t) {
            // Three steps build on each other: "original" becomes "translated", then "linked", and
            // the deletion gives "edited". Undoing past the deletion reaches steps that refer to
            // the German artboard by identifier, and the moves go back that way twice.
            TextEdits(*t.coordinator).recordVariantTextEdit(t.german()->id(), t.title(t.german()), "Willkommen");
            TextEdits(*t.coordinator).commitVariantTextEdit(t.german()->id(), t.title(t.german()));
            t.settle();
            t.keep("translated");
            VariantLinkToggles(*t.coordinator).setLinkImages(t.german()->id(), true);
            t.settle();
            t.keep("linked");
            LanguageDeletion(*t.coordinator)
                .deleteLocalization({ "de" }, t.languages, {}, t.document->appStoreMetadata());
        },
        { { Move::undo, "linked" }, { Move::undo, "translated" }, { Move::undo, "original" },
            { Move::redo, "translated" }, { Move::redo, "linked" }, { Move::redo, "edited" }, { Move::undo, "linked" },
            { Move::undo, "translated" }, { Move::undo, "original" } } },
    // A listed language without variants still loses its App Store texts, and gets
    // them back.
    { "DeleteLanguagesKeepsAppStoreTexts",
        [](UndoSequence &t) {
            LanguageDeletion(*t.coordinator)
                .deleteLocalization({ "de", "fr" }, t.languages, {}, t.document->appStoreMetadata());
            EXPECT_EQ(t.manager->undoActionName(), "Delete Localization");
            // Both entries must be gone, the French one included, although no French artboard was
            // there to delete.
            EXPECT_TRUE(t.document->appStoreMetadata()->entries().empty());
        },
        undoRedoTwice },
    // The template's shadow, generated background and callout link go back with the rest.
    { "ApplyTemplate",
        [](UndoSequence &t) {
            VXArtboard::Init init;
            init.name = QStringLiteral("Template");
            init.size = { 1.6f, 3.2f };
            const auto source = VXArtboard::make(std::move(init));
            VXShadowStyle shadow;
            shadow.angleDeg = 75;
            shadow.opacity = 0.9f;
            source->setShadowStyle(shadow);
            // A generated background shows its baked image, which the template brings along.
            const QString assets = t.dir.filePath(QStringLiteral("template"));
            // The folder has to exist before the baked picture can be saved into it.
            QDir().mkpath(assets);
            const QUrl baked = t.image(QStringLiteral("template/baked.png"), Qt::yellow);
            DynamicBackgroundRecipe recipe;
            recipe.designID = QStringLiteral("waves");
            recipe.seed = 9;
            // The recipe names the file that the background below shows, and the template record
            // passes the folder holding it.
            recipe.bakedAssetName = QStringLiteral("baked.png");
            source->setBackgroundStyle(VXArtboardBackgroundStyle::image(ImageRef::fromUrl(baked), FillMode::fill));
            source->setDynamicBackground(recipe);
            // The record is stored under the same identifier as the template applied below, which
            // is how the two are matched.
            GlimmetTemplateLoader::shared().setRecords(
                { { QStringLiteral("undo-template"), { VXArtboardSnapshot::from(*source), {}, assets } } });
            VXTemplate templ;
            templ.id = QStringLiteral("undo-template");
            templ.label = QStringLiteral("Undo");
            t.viewModel->assignSelection(
                { VXSelection::artboard(t.home()->id()), VXSelection::artboard(t.german()->id()) });
            ArtboardSizeEdits(*t.coordinator).applyTemplate(templ);
            // These checks show that the template took effect on the base and the variant, so the
            // undo has a shadow, a background and a callout link to take back.
            EXPECT_EQ(t.home()->shadowStyle(), shadow);
            EXPECT_TRUE(t.home()->activeDynamicBackground());
            EXPECT_TRUE(t.german()->langPayload().linkCallouts);
        },
        undoRedoTwice },
    // Typing, then Italic within the pause: two steps, each undone on its own.
    { "TypingThenItalic",
        [](UndoSequence &t) {
            TextEdits(*t.coordinator).recordTextEdit(t.list()->id(), t.title(t.list()), QStringLiteral("Typed"));
            // After 300 ms the typing is still waiting for its pause to end. Italic therefore has
            // to commit it first, or the two would not undo in the order they were made.
            t.scheduler->advance(300ms);
            t.keep("typed");
            TextStyleEdits(*t.coordinator).toggleItalic("Italic", { { t.list()->id(), t.title(t.list()) } }, true);
        },
        { { Move::undo, "typed" }, { Move::undo, "original" }, { Move::redo, "typed" }, { Move::redo, "edited" } } },
    // One colour change on two artboards merges per artboard; when the pause ends the
    // two commit together, as one step.
    { "ColorOfTwoArtboards",
        [](UndoSequence &t) {
            const QList<QUuid> ids { t.home()->id(), t.list()->id() };
            // Called before the colours change, so that the old backgrounds are there to be
            // recorded.
            BackgroundEdits(*t.coordinator).recordBackgroundEdit(ids, QStringLiteral("Background Color"));
            for (const QUuid &id : ids)
                t.viewModel->artboard(id)->setBackgroundStyle(
                    VXArtboardBackgroundStyle::color(Color::rgba(0, 0, 1, 1)));
            // No time has passed since the first call, so this one merges with the pending edit on
            // each artboard.
            BackgroundEdits(*t.coordinator).recordBackgroundEdit(ids, QStringLiteral("Background Color"));
            // Moves the clock by exactly the merge pause. Were the two committed as separate
            // steps, the first undo would leave one artboard blue and miss "original".
            t.scheduler->advance(UndoCoordinator::typingDebounce);
        },
        undoRedoTwice },
};

// Eight pastes keep none of the clipboard's bytes in the history, and rounds of undo and
// redo import nothing again: the artboards come back showing what the pastes imported.
TEST_F(UndoSequence, PastesKeepNoBytesAndRedoImportsNothing)
{
    struct Case {
        const char *name;
        bool documentAssets;
    };
    const QString assets = dir.filePath(QStringLiteral("assets"));
    QDir().mkpath(assets);
    for (const Case c : { Case { "into document assets", true }, Case { "into imported files", false } }) {
        SCOPED_TRACE(c.name);
        // The second pass runs on the document the first one left, pasted artboards included, so
        // the history is cleared here and the copies and file count are taken anew.
        manager->removeAllActions();
        // What the import is handed shares its bytes with whoever else keeps them.
        std::vector<QByteArray> handed;
        // Removes the first pass's functions, which refer to a byte list that no longer exists,
        // and leaves the second pass without document assets.
        coordinator->documentAssetImporter = nullptr;
        coordinator->documentAssetResolver = nullptr;
        if (c.documentAssets) {
            coordinator->documentAssetImporter
                = [&](const QString &name, const QByteArray &bytes) -> std::optional<QString> {
                // Keeping a QByteArray shares its data rather than copying it, which lets the
                // count below notice other holders.
                handed.push_back(bytes);
                QFile file(QDir(assets).filePath(name));
                // A short write counts as a failure too, so a partly written file is not reported
                // as imported.
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                    return std::nullopt;
                return name;
            };
            coordinator->documentAssetResolver = [&](const QString &name) -> std::optional<QUrl> {
                const QString path = QDir(assets).filePath(name);
                return QFile::exists(path) ? std::optional(QUrl::fromLocalFile(path)) : std::nullopt;
            };
        }
        const QString folder = c.documentAssets ? assets : FileLocations::importedImages();
        const auto files = [&] { return QDir(folder).entryList(QDir::Files).size(); };
        const auto retainedBytes = [&] {
            qsizetype retained = 0;
            // A detached array has no holder but this list and counts as 0. One that is still
            // shared counts in full: a single shared array of 2000 bytes makes the total 2000.
            for (const QByteArray &bytes : handed)
                retained += bytes.isDetached() ? 0 : bytes.size();
            return retained;
        };
        const qsizetype filesBefore = files();
        keep("before");
        viewModel->assignSelection({ VXSelection::artboard(home()->id()), VXSelection::artboard(german()->id()) });
        QMimeData pasteboard;
        // Copied once and pasted eight times, so the pastes all start from the same clipboard
        // content.
        coordinator->copySelectedArtboards(pasteboard);
        constexpr int pastes = 8;
        for (int i = 0; i < pastes; ++i) {
            coordinator->pasteArtboards(pasteboard);
            settle();
        }
        keep("pasted");
        const qsizetype imported = files() - filesBefore;
        // At least one file per paste, which shows that importing took place and gives the later
        // comparison a meaning.
        EXPECT_GE(imported, pastes);
        EXPECT_EQ(retainedBytes(), 0);
        // Each round takes eight undos back to "before" and eight redos forward to "pasted", so a
        // paste that left more or less than one step would miss the copy.
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < pastes; ++i)
                manager->undo();
            settle();
            EXPECT_EQ(differencesFrom("before"), "") << "round " << round;
            for (int i = 0; i < pastes; ++i)
                manager->redo();
            settle();
            EXPECT_EQ(differencesFrom("pasted"), "") << "round " << round;
        }
        // After 24 undos and 24 redos the folder must hold as many files as right after the
        // pastes.
        EXPECT_EQ(files() - filesBefore, imported) << "redo imports nothing again";
        EXPECT_EQ(retainedBytes(), 0);
    }
}

// Makes one test of each table row and names it after the row, so a single sequence can be picked
// by name.
INSTANTIATE_TEST_SUITE_P(Rows, UndoSequences, testing::ValuesIn(sequenceCases),
    [](const testing::TestParamInfo<SequenceCase> &info) { return std::string(info.param.name); });

} // namespace
