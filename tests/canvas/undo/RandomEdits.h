/*
 * Builds a synthetic document and drives it with weighted, seeded random edits, so that long mixed
 * histories of undo steps can be checked or timed. A caller makes the document with document(),
 * then calls edit() as often as it likes; each call delivers due translations, rolls a family,
 * lets that family pick its artboards and values, logs the choice and advances the manual clock.
 * While undoing, the caller moves the same clock with passTime(). The random draws come from one
 * generator, so an added, dropped or reordered draw changes everything a seed does afterwards.
 * Size limits in the families keep the document from emptying or growing without end.
 */
#pragma once

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/ArtboardSizeEdits.h"
#include "canvas/undo/ArtboardStyleEdits.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/CalloutEdits.h"
#include "canvas/undo/CalloutInsertion.h"
#include "canvas/undo/DeviceEdits.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/DevicePoseEdits.h"
#include "canvas/undo/DevicePoseOperations.h"
#include "canvas/undo/DeviceValueSteps.h"
#include "canvas/undo/ImageBlockEdits.h"
#include "canvas/undo/ImageBlockOperations.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/undo/MoveSessions.h"
#include "canvas/undo/ScreenImageEdits.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "canvas/undo/ShadowEdits.h"
#include "canvas/undo/ShapeBlockEdits.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/TextStyleEdits.h"
#include "canvas/undo/TranslationEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/VariantLinkToggles.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/CalloutImageFiles.h"
#include "canvas/writes/LocalizedScreenTarget.h"
#include "canvas/writes/ScreenImageWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXDeviceFinishCatalog.h"
#include "model/devices/VXDevicePoseCatalog.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/VXTemplate.h"
#include "platform/ManualScheduler.h"

#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QSet>
#include <QString>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>

// Random edits from every family of undo steps, each through the verb a user's action
// takes, with a seeded generator so that a failing run can be repeated. After each edit
// the clock moves on by a random amount, sometimes within the merge pause or the window
// in which base texts reach the variants, sometimes past them. Shared by the property
// test and the benchmark.
class RandomEdits
{
public:
    // What the window around the view model offers; the families that need an absent one
    // are left out.
    struct Services {
        // Pictures, screens and baked shapes of the document live here.
        QString folder;
        // The language deletion family needs both this and the metadata below, and does nothing
        // when either is null.
        std::shared_ptr<LanguageLayerManager> languages;
        std::shared_ptr<AppStoreMetadataStoring> metadata;
        // The template "Apply Template" applies, loaded by the caller.
        std::optional<VXTemplate> templ;
        // What the linked screenshots folder finds, set before each scan; the caller's
        // scanner runs it.
        std::shared_ptr<std::function<void(VXCanvasViewModel &)>> scan;
        // Translations come back from the languages' work between the edits, with no step
        // of their own.
        bool translationsLand = false;
    };

    // The coordinator, view model and scheduler are kept as references and must outlive this
    // object. The coordinator must also be owned by a shared pointer, because some families call
    // shared_from_this() on it.
    RandomEdits(UndoCoordinator &coordinator, VXCanvasViewModel &viewModel, ManualScheduler &scheduler, unsigned seed,
        Services services)
        : m_c(coordinator)
        , m_vm(viewModel)
        , m_scheduler(scheduler)
        , m_random(seed)
        , m_services(std::move(services))
    {
    }
    // With default services there is no folder, template, scan or store, so the edits that need
    // one of them do nothing. They are still rolled and logged.
    RandomEdits(UndoCoordinator &coordinator, VXCanvasViewModel &viewModel, ManualScheduler &scheduler, unsigned seed)
        : RandomEdits(coordinator, viewModel, scheduler, seed, Services())
    {
    }

    // Picture numbers run from 0 to 3. document() wraps its indices with this count and
    // anyPicture() draws within it, so both share the same few files.
    static constexpr int pictureCount = 4;
    // A picture of the folder, written when missing: the save reads every shown image.
    static QUrl picture(const QString &folder, int index)
    {
        // The folder must exist already, as saving an image does not create it. Size and colour
        // depend on the index, so the pictures differ: 0 is 24 wide with hue 0, 3 is 48 wide with
        // hue 210. An existing file is left alone, which keeps its bytes the same for the whole
        // run.
        const QString path = QDir(folder).filePath(QStringLiteral("picture-%1.png").arg(index));
        if (!QFileInfo::exists(path)) {
            QImage image(24 + 8 * index, 40, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(index * 70 % 360, 200, 220));
            image.save(path, "PNG");
        }
        return QUrl::fromLocalFile(path);
    }

    // A document of `count` screenshots in one group, the first of them with a German and
    // every third with a French variant. With a folder, each base shows a photo, a shape
    // and a screen picture from it.
    static VXCanvasViewModel::ArtboardList document(int count, const QString &folder = {})
    {
        // The device models repeat every three screenshots, so a document of three or more has
        // each of them. The edits of finishes, poses and hinges thereby meet different models.
        static const QString assets[]
            = { QStringLiteral("iPhone16Pro"), QStringLiteral("iPhoneDuo"), QStringLiteral("iPhone18ProMax") };
        VXCanvasViewModel::ArtboardList list;
        for (int i = 0; i < count; ++i) {
            VXArtboard::Init init;
            init.name = QStringLiteral("Screen %1").arg(i + 1);
            // The loop counts from 0 but sequence indices start at 1: the first screenshot is
            // "Screen 1" at place 1, with the text "Title 0".
            init.sequenceIndex = i + 1;
            // Artboards are 1.6 wide and start 2 apart, which leaves a gap of 0.4 between
            // neighbours.
            init.position = { float(i) * 2, 0, 0 };
            init.size = { 1.6f, 3.2f };
            init.textBlocks = { VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Title %1").arg(i)),
                VXTextBlock::makeDefault(QStringLiteral("subtitle"), 1, QStringLiteral("Sub")) };
            auto device = std::make_shared<VXModelInstance>(assets[i % 3]);
            if (!folder.isEmpty()) {
                // Screen, photo and shape take three consecutive picture numbers, wrapped at four,
                // so no two of them match on one base. For i = 3 they are 3, 0 and 1.
                device->setScreenImageURL(picture(folder, i % pictureCount));
                VXImageBlock photo;
                photo.role = QStringLiteral("Photo");
                photo.ref = ImageRef::fromUrl(picture(folder, (i + 1) % pictureCount));
                photo.xPct = 30;
                photo.scalePct = 40;
                VXImageBlock shape;
                shape.role = QStringLiteral("Rectangle 1");
                shape.index = 1;
                shape.ref = ImageRef::fromUrl(picture(folder, (i + 2) % pictureCount));
                VXShapeRecipe recipe;
                recipe.kindRaw = QStringLiteral("rectangle");
                recipe.fill = VXShapeColor { 0.2, 0.4, 0.9, 1 };
                // The recipe names the same file the block shows, so the shape and its baked
                // picture agree from the start.
                recipe.bakedAssetName = shape.ref.fileName();
                shape.shape = recipe;
                init.imageBlocks = { photo, shape };
            }
            init.models = { device };
            auto base = VXArtboard::make(std::move(init));
            list.push_back(base);
            for (const QString &language : { QStringLiteral("de"), QStringLiteral("fr") }) {
                // German goes to the even numbers and French to the multiples of three. A count of
                // 5 gives German on 0, 2 and 4 and French on 0 and 3, which makes ten artboards,
                // each variant following its base in the list.
                if ((language == u"de" && i % 2 != 0) || (language == u"fr" && i % 3 != 0))
                    continue;
                VXArtboard::Init v;
                v.name = base->name();
                v.parentID = base->id();
                v.variation = VXVariation { VXVariationKind::language, language };
                v.sequenceIndex = base->sequenceIndex();
                v.position = base->position();
                v.size = base->size();
                // The blocks are copied whole, ids included, so a base's block id also finds the
                // variant's copy. Translations rely on this: they are sent with the id of the
                // base's block. Just the first block gets a translated text.
                v.textBlocks = base->textBlocks();
                v.textBlocks.front().translatedString = language + QStringLiteral(" title %1").arg(i);
                v.imageBlocks = base->imageBlocks();
                // Devices are held by pointer. Without a duplicate the variant would share the
                // base's device, and a change to one would show on both.
                for (const auto &model : base->models())
                    v.models.push_back(model->duplicate());
                list.push_back(VXArtboard::make(std::move(v)));
            }
        }
        return list;
    }

    // One random edit, then the clock moves on.
    void edit()
    {
        // Counted up before anything else, so the first edit is number 1. The number goes into
        // names and texts, which makes them differ from those of earlier edits, and it is the
        // clock by which pending translations fall due.
        ++m_serial;
        deliverTranslations();
        struct Family {
            const char *name;
            void (RandomEdits::*run)();
            int weight;
        };
        // The order and the weights are part of what a seed means: changing either gives the old
        // seeds other runs. A weight of 0 keeps a family from being chosen, which is how
        // translations are switched off.
        const Family families[] = {
            { "list", &RandomEdits::listEdit, 5 },
            { "background", &RandomEdits::backgroundEdit, 6 },
            { "size", &RandomEdits::sizeEdit, 3 },
            { "text", &RandomEdits::textEdit, 6 },
            { "style", &RandomEdits::styleEdit, 5 },
            { "text block", &RandomEdits::textBlockEdit, 4 },
            { "image block", &RandomEdits::imageBlockEdit, 5 },
            { "shape block", &RandomEdits::shapeBlockEdit, 3 },
            { "device", &RandomEdits::deviceEdit, 4 },
            { "pose", &RandomEdits::poseEdit, 4 },
            { "callout", &RandomEdits::calloutEdit, 4 },
            { "screen", &RandomEdits::screenEdit, 3 },
            { "variant", &RandomEdits::variantEdit, 4 },
            { "language deletion", &RandomEdits::languageDeletion, 1 },
            { "paste", &RandomEdits::pasteEdit, 1 },
            { "template", &RandomEdits::templateEdit, 1 },
            { "translation", &RandomEdits::translationEdit, m_services.translationsLand ? 4 : 0 },
        };
        int total = 0;
        for (const Family &family : families)
            total += family.weight;
        // The weights add up to 59, or 63 with translations. The roll walks down the list: 12
        // passes "list" (5) and leaves 7, passes "background" (6) and leaves 1, and 1 is below the
        // 3 of "size", so that family runs.
        int roll = uniform(0, total - 1);
        for (const Family &family : families) {
            if (roll < family.weight) {
                // Reset first, so that a family which gives up early, or has no choices, is logged
                // with -1 and not with the choice of the edit before.
                m_variant = -1;
                (this->*family.run)();
                // Logged after the run, when the choice is known, as in "17 size.2". An entry does
                // not prove that a step was made: many choices do nothing when what they need is
                // absent.
                m_log << QStringLiteral("%1 %2.%3").arg(m_serial).arg(QLatin1String(family.name)).arg(m_variant);
                break;
            }
            roll -= family.weight;
        }
        passTime();
    }

    // "serial family.choice" of every edit so far, for the report of a failed run.
    [[nodiscard]] const QStringList &log() const { return m_log; }
    // The text blocks a translation was written on.
    [[nodiscard]] const QSet<QUuid> &translatedBlocks() const { return m_translatedBlocks; }
    // Every answer still out lands now, due or not, as the work finishes while the user
    // undoes or redoes.
    void landPendingTranslations()
    {
        // Delivery holds back entries due after the current serial, so setting them to it releases
        // the lot. An answer whose source or held text has changed is still dropped.
        for (auto &pending : m_pendingTranslations)
            pending.due = m_serial;
        deliverTranslations();
    }

    // A random stretch of the clock before the next action: a frame, the time a person
    // takes between two actions, past the merge pause, or past the window in which base
    // changes reach the variants. No two actions come closer than a frame, as no person's
    // do; within one the changes of the base reach its variants.
    void passTime()
    {
        using namespace std::chrono_literals;
        // Out of ten, three waits are a frame, three are 300 ms, two pass the merge pause and two
        // take 2.5 s. The draw uses the same generator as the edits, so waits taken while undoing
        // also move the sequence on.
        switch (uniform(0, 9)) {
        case 0:
        case 1:
        case 2:
            // The 4 ms on top carry the clock past the debounce, so that a propagation started by
            // the last action is due.
            m_scheduler.advance(VariantWrites::propagationDebounce + 4ms);
            return;
        case 3:
        case 4:
        case 5:
            m_scheduler.advance(300ms);
            return;
        case 6:
        case 7:
            m_scheduler.advance(UndoCoordinator::typingDebounce + 50ms);
            return;
        default:
            m_scheduler.advance(2500ms);
            return;
        }
    }

private:
    // --- Artboards: names, order, additions and deletions ---

    void listEdit()
    {
        // Drawn before the choice. A family's picks and its choice use one sequence, so moving
        // this line would change the runs of all seeds.
        const auto base = pickBase();
        switch (m_variant = uniform(0, 5)) {
        case 0:
            ArtboardListEdits(m_c).renameArtboard(base->id(), QStringLiteral("Name %1").arg(m_serial));
            break;
        case 1:
            // The second pick may be the same artboard, so a list with one id twice is among the
            // inputs tried here.
            ArtboardListEdits(m_c).renameArtboards(
                { base->id(), pickBase()->id() }, QStringLiteral("Both %1").arg(m_serial));
            break;
        case 2: {
            // Just the bases of this artboard's own group are shuffled. The old order goes along
            // with the new one, and the shuffle may leave it unchanged.
            const QString group = SelectionReads::groupKey(*base);
            const QList<QUuid> order = ArtboardRowWrites(m_vm).baseArtboards(group);
            QList<QUuid> shuffled = order;
            std::shuffle(shuffled.begin(), shuffled.end(), m_random);
            ArtboardListEdits(m_c).reorderArtboards(shuffled, order);
            break;
        }
        case 3:
            // Deleting needs at least four bases, so this choice never leaves fewer than three.
            // pickBase() depends on that, since it cannot pick from an empty list.
            if (bases().size() > 3)
                ArtboardListEdits(m_c).deleteArtboards({ base->id() }, QStringLiteral("Delete Screenshot"));
            break;
        case 4:
            // Adding and duplicating stop at nine bases; without a limit a long run would grow the
            // document and slow down every save.
            if (bases().size() < 9)
                ArtboardListEdits(m_c).duplicateArtboards({ base->id() });
            break;
        default:
            if (bases().size() < 9)
                ArtboardListEdits(m_c).addArtboard(base->sizePresetID(), base->assetPurpose(), base->id());
            break;
        }
    }

    // --- Backgrounds and shadows ---

    void backgroundEdit()
    {
        const auto target = pickEditable(&LangPayload::linkBackground);
        switch (m_variant = uniform(0, 5)) {
        case 0: {
            // A colour picker dragged: a burst that the pause or the next step commits.
            const QList<QUuid> ids { target->id() };
            // One to three changes follow each other without the clock moving, so they fall within
            // one merge pause.
            for (int i = uniform(1, 3); i > 0; --i) {
                // Recorded on both sides of the live change: this call sees the artboard as it
                // was, the one below sees it with the new colour.
                BackgroundEdits(m_c).recordBackgroundEdit(ids, QStringLiteral("Background Color"));
                target->setBackgroundStyle(VXArtboardBackgroundStyle::color(randomColor()));
                m_c.syncAndPublish(*target);
                BackgroundEdits(m_c).recordBackgroundEdit(ids, QStringLiteral("Background Color"));
            }
            break;
        }
        case 1: {
            if (!hasFolder())
                break;
            // The state to return to is read from the artboard before the call. The call makes the
            // change itself, so nothing is written by hand here; it takes the new states first and
            // the old ones last.
            BackgroundEdits::StyleMap before { { target->id(), target->backgroundStyle() } };
            BackgroundEdits::StyleMap after { { target->id(),
                VXArtboardBackgroundStyle::image(ImageRef::fromUrl(anyPicture()), FillMode::fill) } };
            BackgroundEdits(m_c).restoreBackgroundStates(after, QStringLiteral("Background Image"), before);
            break;
        }
        case 2: {
            if (!hasFolder())
                break;
            // Style and recipe travel as a pair, so that an undo returns both. The picture shown
            // and the recipe that made it would otherwise come apart.
            BackgroundEdits::DynamicMap before { { target->id(),
                { target->backgroundStyle(), target->dynamicBackground() } } };
            DynamicBackgroundRecipe recipe;
            recipe.designID = QStringLiteral("waves");
            // The serial as seed makes each recipe differ from those of earlier edits.
            recipe.seed = quint64(m_serial);
            const QUrl baked = anyPicture();
            recipe.bakedAssetName = baked.fileName();
            BackgroundEdits::DynamicMap after { { target->id(),
                { VXArtboardBackgroundStyle::image(ImageRef::fromUrl(baked), FillMode::fill), recipe } } };
            BackgroundEdits(m_c).restoreDynamicBackgroundStates(after, QStringLiteral("Dynamic Background"), before);
            break;
        }
        case 3: {
            // The shadow sliders of artboards that cast one.
            QList<QUuid> ids;
            // Artboards without a shadow are skipped, and the second pick is dropped when it is
            // the same as the first. The list can end up empty, in which case the loop below does
            // not run and no step is made.
            for (const auto &artboard : { target, pickEditable(&LangPayload::linkBackground) }) {
                if (artboard->shadowStyle() && !ids.contains(artboard->id()))
                    ids << artboard->id();
            }
            for (int i = uniform(1, 3); i > 0 && !ids.isEmpty(); --i) {
                ShadowEdits(m_c).recordShadowEdit(ids, QStringLiteral("Shadow Angle"));
                for (const QUuid &id : ids) {
                    const auto artboard = m_vm.artboard(id);
                    // There is a shadow to read, because ids lists artboards that cast one and
                    // this loop never takes it away.
                    VXShadowStyle style = *artboard->shadowStyle();
                    style.angleDeg = float(uniform(0, 360));
                    artboard->setShadowStyle(style);
                    m_c.syncAndPublish(*artboard);
                }
                ShadowEdits(m_c).recordShadowEdit(ids, QStringLiteral("Shadow Angle"));
            }
            break;
        }
        case 4:
            // The devices inspector's toggle, over the artboard and another.
            ShadowEdits(m_c).setCastsShadow({ target->id(), pickEditable(&LangPayload::linkBackground)->id() }, coin());
            break;
        default: {
            const ShadowEdits::States before { { target->id(), target->shadowStyle() } };
            // Flips the state: an artboard with a shadow loses it, one without gets the default
            // shadow.
            const ShadowEdits::States after { { target->id(),
                target->shadowStyle() ? std::nullopt : std::optional(VXShadowStyle {}) } };
            ShadowEdits(m_c).restoreShadowStates(after, QStringLiteral("Cast Shadow"), before);
            break;
        }
        }
    }

    // --- Sizes, presets and cameras ---

    void sizeEdit()
    {
        const auto base = pickBase();
        switch (m_variant = uniform(0, 4)) {
        case 0:
            // Half of the resizes give both measures, the other half leave the second one to the
            // edit.
            ArtboardSizeEdits(m_c).resizeArtboards(
                { base->id() }, uniform(800, 1400), coin() ? std::optional<qint64>(2000) : std::nullopt);
            break;
        case 1:
            ArtboardSizeEdits(m_c).changeCamera(
                { base->id() }, coin() ? VXCameraProjection::orthographic : VXCameraProjection::perspective);
            break;
        case 2:
            ArtboardSizeEdits(m_c).setDeviceOverflow({ base->id(), pickBase()->id() }, coin());
            break;
        case 3: {
            const auto &presets = ArtboardSizePreset::all();
            ArtboardSizeEdits(m_c).applyPreset(presets.at(size_t(uniform(0, int(presets.size()) - 1))), { base->id() });
            break;
        }
        default:
            ArtboardSizeEdits(m_c).applyCustomSize(base->id());
            break;
        }
    }

    // --- Texts: base content, phrases, translations ---

    void textEdit()
    {
        const auto base = pickBase();
        // Returns before a choice is taken, so the log shows -1 for this edit.
        if (base->textBlocks().empty())
            return;
        const QUuid block = pickTextBlock(*base);
        switch (m_variant = uniform(0, 2)) {
        case 0: {
            // Typing: a burst, committed by the pause, the next step or an undo; or the
            // inline editor's end, one step at once. Either way the base is announced, so
            // that its variants' copies of the text follow also when a phrase, not the
            // text, is what gets translated.
            QString text = QStringLiteral("Text %1").arg(m_serial);
            // With three rounds, edit 12 types "Text 12", "Text 12!" and "Text 12!!". The texts
            // differ within the burst, so its last state can be told from the earlier ones.
            for (int i = uniform(1, 3); i > 0; --i) {
                TextEdits(m_c).recordTextEdit(base->id(), block, text);
                text += QLatin1Char('!');
            }
            if (coin())
                TextEdits(m_c).commitTextEdit(base->id(), block);
            m_c.syncAndPublish(*base);
            break;
        }
        case 1: {
            const std::optional<QString> phrase
                = coin() ? std::optional(QStringLiteral("P%1").arg(m_serial)) : std::nullopt;
            TextEdits(m_c).recordPhraseEdit(base->id(), block, phrase);
            if (coin())
                TextEdits(m_c).commitPhraseEdit(base->id(), block);
            break;
        }
        default: {
            // Variants can be used up by deleted languages or screenshots. The choice is already
            // taken then, so the log shows "text.2" although nothing happened.
            const auto variant = pickVariant();
            if (!variant || variant->textBlocks().empty())
                return;
            // The block is drawn from the variant's own list, not from the base's: the id drawn
            // above belongs to another artboard and may be missing here.
            const QUuid own = pickTextBlock(*variant);
            TextEdits(m_c).recordVariantTextEdit(variant->id(), own, QStringLiteral("Übersetzt %1").arg(m_serial));
            if (coin())
                TextEdits(m_c).commitVariantTextEdit(variant->id(), own);
            break;
        }
        }
    }

    // --- Text styles and artboard styles ---

    void styleEdit()
    {
        const auto artboard = pickEditable(&LangPayload::linkTextStyles);
        if (artboard->textBlocks().empty())
            return;
        const TextStyleEdits::Target target { artboard->id(), pickTextBlock(*artboard) };
        switch (m_variant = uniform(0, 5)) {
        case 0: {
            // A size slider dragged.
            for (int i = uniform(1, 3); i > 0; --i) {
                const double size = uniform(20, 90);
                // The size is drawn outside and captured by value, so that the closure writes the
                // same number however often it is run. A draw inside it would also disturb the
                // generator.
                TextStyleEdits(m_c).recordTextStyleEdit(target.artboardID, target.blockID,
                    QStringLiteral("Change Font Size"), [size](VXTextBlock &b) { b.sizePt = size; });
            }
            break;
        }
        case 1: {
            const Color color = randomColor();
            TextStyleEdits(m_c).applyTextStyleChange(
                QStringLiteral("Text Color"), { target }, [color](VXTextBlock &b) { b.color = color; });
            break;
        }
        case 2:
            TextStyleEdits(m_c).changeFont(QStringLiteral("Change Font"), { target },
                coin() ? QStringLiteral("Avenir") : QStringLiteral("Helvetica"));
            break;
        case 3:
            TextStyleEdits(m_c).toggleItalic(QStringLiteral("Italic"), { target }, coin());
            break;
        case 4: {
            // The source may have another size preset than the target. It is passed along with the
            // style because the ratio of their scales decides the size that arrives.
            const auto source = pickBase();
            if (source->textBlocks().empty())
                return;
            const VXTextBlock &block = source->textBlocks().front();
            TextStyleEdits(m_c).copyTextStyleToAll(
                QStringLiteral("Copy Style to All"), { target }, TextBlockStyleSnapshot::of(block), *source);
            break;
        }
        default:
            // Both sides are drawn on their own, so an artboard's style is sometimes pasted onto
            // itself.
            ArtboardStyleEdits(m_c).pasteArtboardStyle({ { pickBase()->id(), pickBase()->id() } });
            break;
        }
    }

    // --- Text blocks: added, deleted, renamed, reordered, kept from translation ---

    void textBlockEdit()
    {
        const auto base = pickBase();
        switch (m_variant = uniform(0, 4)) {
        case 0: {
            // A fifth block is the last one added, which bounds the texts. The new block's index
            // is the present count, so it goes to the end.
            if (base->textBlocks().size() > 4)
                return;
            VXTextBlock block = VXTextBlock::makeDefault(QStringLiteral("caption"), qint64(base->textBlocks().size()),
                QStringLiteral("Caption %1").arg(m_serial));
            block.paddingTop = uniform(10, 80);
            TextBlockEdits(m_c).addTextBlock(base->id(), block, std::nullopt, {});
            break;
        }
        case 1:
            // The last text block is never deleted here, which leaves the text and style families
            // something to work on.
            if (base->textBlocks().size() > 1)
                TextBlockEdits(m_c).deleteTextBlock(base->id(), pickTextBlock(*base));
            break;
        case 2:
            if (!base->textBlocks().empty())
                TextBlockEdits(m_c).renameTextBlock(
                    base->id(), pickTextBlock(*base), QStringLiteral("Role %1").arg(m_serial));
            break;
        case 3: {
            QList<QUuid> current;
            // The present order is collected by id and handed over together with the shuffled one,
            // so the step knows both directions.
            for (const VXTextBlock &block : base->textBlocks())
                current << block.id;
            QList<QUuid> wanted = current;
            std::shuffle(wanted.begin(), wanted.end(), m_random);
            TextBlockEdits(m_c).reorderTextBlocks(base->id(), current, wanted);
            break;
        }
        default:
            if (!base->textBlocks().empty())
                TextBlockEdits(m_c).setDoNotTranslate(
                    { { base->id(), pickTextBlock(*base) } }, coin(), QStringLiteral("Do Not Translate"));
            break;
        }
    }

    // --- Image blocks ---

    void imageBlockEdit()
    {
        const auto artboard = pickEditable(&LangPayload::linkImages);
        const auto &blocks = artboard->imageBlocks();
        // The id is copied out, not the block. The edits below may rebuild the artboard's list,
        // which a pointer or reference into it would not survive.
        const std::optional<QUuid> block
            = blocks.empty() ? std::nullopt : std::optional(blocks.at(size_t(uniform(0, int(blocks.size()) - 1))).id);
        const QUuid id = artboard->id();
        switch (m_variant = uniform(0, 7)) {
        case 0:
            if (block && hasFolder())
                ImageBlockEdits(m_c).replaceImage(id, *block, ImageRef::fromUrl(anyPicture()));
            break;
        case 1:
            if (block)
                ImageBlockEdits(m_c).renameImageBlock(id, *block, QStringLiteral("Layer %1").arg(m_serial));
            break;
        case 2: {
            // The image inspector's scale field.
            if (!block)
                break;
            const double before = std::ranges::find(artboard->imageBlocks(), *block, &VXImageBlock::id)->scalePct;
            const double after = uniform(10, 150);
            // An unchanged value must not make a step, or an undo would seem to do nothing.
            if (before == after)
                break;
            // This call writes the value, and the step is registered separately below, as the
            // inspector does it. The closure takes ids and both values by copy, since it runs long
            // after this edit has ended.
            ImageBlockEdits(m_c).setImageTransform(id, *block, &VXImageBlock::scalePct, after);
            registerInspectorStep(
                QStringLiteral("Scale Image"), [id, block = *block, before, after](UndoCoordinator &c) {
                    ImageBlockEdits(c).revertImageTransform(
                        id, block, &VXImageBlock::scalePct, QStringLiteral("Scale Image"), before, after);
                });
            break;
        }
        case 3:
            if (block)
                ImageBlockEdits(m_c).resetImage(id, *block);
            break;
        case 4: {
            // "Add Image".
            if (!hasFolder() || blocks.size() > 3)
                break;
            VXImageBlock added;
            added.role = QStringLiteral("Image %1").arg(m_serial);
            added.ref = ImageRef::fromUrl(anyPicture());
            // Read before the insertion, when the count is the index just past the last block:
            // with two blocks, at 0 and 1, the new one goes to 2. The undo needs the same
            // position.
            const qsizetype position = qsizetype(blocks.size());
            ImageBlockEdits(m_c).insertImageBlock(id, added, position);
            registerInspectorStep(QStringLiteral("Add Image"), [id, added, position](UndoCoordinator &c) {
                ImageBlockEdits(c).revertImageBlockInsertion(id, added, QStringLiteral("Add Image"), position);
            });
            break;
        }
        case 5:
            if (block)
                ImageBlockOperations(m_vm).deleteImageBlock(*block, id);
            break;
        case 6: {
            QList<QUuid> order;
            for (const VXImageBlock &b : blocks)
                order << b.id;
            std::shuffle(order.begin(), order.end(), m_random);
            ImageBlockOperations(m_vm).reorderImageBlocks(id, order);
            break;
        }
        default:
            // A canvas drag.
            if (!block)
                break;
            // The session must open before the value is written and close after it, as the step is
            // the difference between the two moments. The range from -50 to 150 per cent also
            // takes blocks off the canvas.
            MoveSessions(m_c).beginImageMove(id, { *block });
            artboard->setImageBlockValue(uniform(-50, 150), &VXImageBlock::xPct, *block);
            MoveSessions(m_c).endImageMove(id);
            m_c.syncAndPublish(*artboard);
            break;
        }
    }

    // --- Shape blocks ---

    void shapeBlockEdit()
    {
        const auto base = pickBase();
        std::optional<QUuid> shape;
        // The last block with a shape wins. Shapes come from the pictures folder, so in a document
        // built without one this family does nothing.
        for (const VXImageBlock &block : base->imageBlocks()) {
            if (block.shape)
                shape = block.id;
        }
        if (!shape)
            return;
        switch (m_variant = uniform(0, 2)) {
        case 0: {
            // Red and green go from 0 to 1 in steps of a tenth; blue and opacity stay fixed.
            const VXShapeColor fill { uniform(0, 10) / 10.0, uniform(0, 10) / 10.0, 0.5, 1 };
            // The closure reads block.shape without a check, which holds because the block was
            // chosen for having one.
            m_c.editShapeBlock(base->id(), *shape, QStringLiteral("Fill Color"),
                [fill](VXImageBlock &block) { block.shape->fill = fill; });
            break;
        }
        case 1: {
            const double radius = uniform(0, 40);
            m_c.editShapeBlock(base->id(), *shape, QStringLiteral("Corner Radius"),
                [radius](VXImageBlock &block) { block.shape->cornerRadiusPx = radius; });
            break;
        }
        default:
            // The last value runs from 0.5 to 2.0, as 5 to 20 are divided by 10.
            m_c.resizeShapeBlock(base->id(), *shape, QStringLiteral("Resize Shape"), uniform(10, 90), uniform(10, 90),
                uniform(10, 80), uniform(5, 20) / 10.0);
            break;
        }
    }

    // --- Devices ---

    void deviceEdit()
    {
        // A variant's devices follow its base's in all but screens and callouts.
        const auto artboard = pickBase();
        // May be null, since an artboard can be without devices; the choices that use the device
        // test for it.
        const auto device = pickDevice(*artboard);
        switch (m_variant = uniform(0, 6)) {
        case 0:
            // No more than three devices per artboard, here and when duplicating. The deletion
            // below keeps the last one, so that poses, callouts and screens still find a device.
            if (artboard->models().size() < 3 && !artboard->variation())
                DeviceEdits(m_c).addDevice(artboard->id(), QStringLiteral("iPhone16Pro"));
            break;
        case 1:
            if (device && artboard->models().size() > 1)
                DeviceEdits(m_c).deleteDevice(device->id(), artboard->id());
            break;
        case 2:
            if (device && artboard->models().size() < 3 && !artboard->variation())
                DeviceEdits(m_c).duplicateDevice(*device, artboard->id());
            break;
        case 3:
            if (device)
                DeviceEdits(m_c).setDeviceStyle(
                    artboard->id(), device->id(), coin() ? VXDeviceStyle::clay : VXDeviceStyle::realistic);
            break;
        case 4:
            if (device)
                DeviceEdits(m_c).setClayColor(artboard->id(), device->id(), randomColor());
            break;
        case 5:
            if (device)
                DeviceEdits(m_c).setBezelSize(artboard->id(), device->id(), float(uniform(0, 40)) / 1000);
            break;
        default: {
            // The inspector's scale field, on the base and its variants.
            if (!device || artboard->variation())
                break;
            // The base comes first, then its variants. They are found under the base's device id,
            // so one step covers the same device on all of these artboards.
            QList<QUuid> ids { artboard->id() };
            for (const auto &variant : variantsOf(artboard->id()))
                ids << variant->id();
            DeviceValueSteps(m_c).changeDeviceScale(ids, device->id(), device->scale().x, float(uniform(5, 20)) / 10);
            break;
        }
        }
    }

    // --- Finishes, cutouts, hinges, moves, turns and poses ---

    void poseEdit()
    {
        const auto base = pickBase();
        const auto device = pickDevice(*base);
        if (!device)
            return;
        const DeviceSelection selection { base->id(), device->id() };
        switch (m_variant = uniform(0, 6)) {
        case 0:
            // A model need not have finishes; without them the edit does nothing. The finish drawn
            // can be the one the device already has.
            if (const auto finishes = VXDeviceFinishCatalog::finishes(device->assetName())) {
                const auto &all = finishes->finishes;
                DevicePoseEdits(m_c).changeDeviceFinish(
                    base->id(), device->id(), all.at(size_t(uniform(0, int(all.size()) - 1))).id);
            }
            break;
        case 1:
            DevicePoseEdits(m_c).changeCameraCutout(base->id(), device->id(), coin());
            break;
        case 2: {
            // Read before the live change, or the step would have nothing to go back to. The new
            // angle is then read back from the device instead of reusing the drawn number, so the
            // step holds what the device really took.
            const auto before = device->hingeAngleDeg();
            DevicePoseEdits::setHingeAngle(m_c, float(uniform(0, 180)), device->id(), base->id());
            DevicePoseEdits(m_c).registerHingeAngleChange(device->id(), base->id(), before, device->hingeAngleDeg());
            break;
        }
        case 3: {
            // A canvas drag: live moves, one step at the release.
            const Float3 before = device->positionOffset();
            DeviceOperations(m_vm).setDevicePositionOffset(
                { float(uniform(-10, 10)) / 100, float(uniform(-10, 10)) / 100, 0 }, selection);
            // The end position is read from the device after the live move, so the step matches
            // the result even if the operation adjusted the value.
            DevicePoseEdits(m_c).moveDevice(selection, before, device->positionOffset());
            break;
        }
        case 4: {
            const Float3 before = device->rotationEuler();
            DeviceOperations(m_vm).setDeviceRotationEuler(
                { float(uniform(-5, 5)) / 10, float(uniform(-5, 5)) / 10, 0 }, selection);
            DevicePoseEdits(m_c).rotateDevice(selection, before, device->rotationEuler(), coin());
            break;
        }
        case 5: {
            const auto presets = VXDevicePoseCatalog::presets(device->assetName());
            // Models without presets are passed over, since the draw below needs a list with at
            // least one entry.
            if (presets.empty())
                break;
            const auto &preset = presets.at(size_t(uniform(0, int(presets.size()) - 1)));
            DevicePoseOperations(m_vm).applyPosePreset(preset.id(), selection, m_c.shared_from_this());
            break;
        }
        default: {
            // An agent's edit of several properties.
            const auto before = device->duplicate();
            device->setScale({ 1.2f, 1.2f, 1.2f });
            device->setInstanceLabel(QStringLiteral("Hero %1").arg(m_serial));
            DevicePoseEdits(m_c).editDevice(base->id(), before, device->duplicate());
            // Announced after the step is registered, so that the direct changes to the device
            // reach the variants as well.
            m_c.syncAndPublishAlways(*base);
            break;
        }
        }
    }

    // --- Callouts ---

    void calloutEdit()
    {
        // A variant's callouts follow its base's in number and crop; an unlinked one keeps
        // its own look and place.
        const int choice = uniform(0, 4);
        const auto artboard = choice == 2 ? pickEditable(&LangPayload::linkCallouts) : pickBase();
        const auto device = pickDevice(*artboard);
        if (!device)
            return;
        const auto &callouts = device->callouts();
        const std::optional<QUuid> callout = callouts.empty()
            ? std::nullopt
            : std::optional(callouts.at(size_t(uniform(0, int(callouts.size()) - 1))).id);
        switch (m_variant = choice) {
        case 0: {
            // Three callouts per device are the most this choice makes.
            if (callouts.size() > 2)
                break;
            VXCallout added;
            // The crop is in fractions of the screen and stays inside it: the left edge is at most
            // 0.4 and the width 0.4, which ends at 0.8.
            added.sourceRect = QRectF(0.1 * uniform(0, 4), 0.1 * uniform(0, 4), 0.4, 0.3);
            added.positionOffset = { float(uniform(-5, 5)) / 10, 0 };
            CalloutInsertion(m_c).addCallout(
                device->id(), artboard->id(), added, std::nullopt, QStringLiteral("Add Callout"));
            break;
        }
        case 1:
            if (callout)
                CalloutInsertion(m_c).removeCallout(
                    device->id(), artboard->id(), *callout, QStringLiteral("Remove Callout"));
            break;
        case 2: {
            // A callout dragged: a burst of moves.
            if (!callout)
                break;
            const CalloutEdits::Key key { artboard->id(), device->id(), *callout };
            for (int i = uniform(1, 3); i > 0; --i)
                CalloutEdits(m_c).moveCallout(key, { float(uniform(-9, 9)) / 10, float(uniform(-9, 9)) / 10 });
            break;
        }
        case 3: {
            if (!callout)
                break;
            // This one stays within the picture too, reaching 0.8 across and 0.7 down at most. The
            // same rectangle cuts the image file and goes into the callout, so the two agree.
            const QRectF crop(0.1 * uniform(0, 5), 0.1 * uniform(0, 5), 0.3, 0.2);
            CalloutEdits(m_c).editCallout({ artboard->id(), device->id(), *callout },
                CalloutImageFiles::writeCalloutImage(device->screenImageURL(), crop), crop);
            break;
        }
        default: {
            VXCallout::Style style;
            style.cornerRadius = float(uniform(0, 5)) / 10;
            // Goes to the document's callouts and not to the one picked above, which serves only
            // the other choices.
            CalloutInsertion(m_c).copyCalloutStyleToAll(style);
            break;
        }
        }
    }

    // --- Screens: set, linked from the folder, given to the localizations ---

    void screenEdit()
    {
        if (!hasFolder())
            return;
        const auto base = pickBase();
        const auto device = pickDevice(*base);
        if (!device)
            return;
        switch (m_variant = uniform(0, 2)) {
        case 0:
            ScreenImageEdits(m_c).setScreenImage(base->id(), device->id(), anyPicture(), VXScreenRole::primary);
            break;
        case 1: {
            if (!m_services.scan)
                break;
            // Holds ids and not devices, because the scan looks them up when it runs. Two rounds
            // may pick the same device; the writes run in order, so the later picture stays.
            std::vector<std::pair<DeviceSelection, QUrl>> found;
            for (int i = uniform(1, 2); i > 0; --i) {
                const auto artboard = pickBase();
                if (const auto d = pickDevice(*artboard))
                    found.push_back({ { artboard->id(), d->id() }, anyPicture() });
            }
            *m_services.scan = [found](VXCanvasViewModel &vm) {
                for (const auto &[selection, url] : found)
                    ScreenImageWrites(vm).setScreenImage(
                        url, selection.modelID, selection.artboardID, VXScreenRole::primary);
            };
            // The scan has to be in place before this call, since the scanner runs whatever
            // function it finds there. That function holds its own copy of the list, which ends
            // with this case.
            ScreenImageOperations(m_vm).applyLinkedScreenshotsFolder(std::nullopt, false);
            break;
        }
        default: {
            // Takes all devices of the variants, not just the counterparts of the picked one, so
            // the call also meets targets that its own search for targets might not offer.
            std::vector<LocalizedScreenTarget> targets;
            for (const auto &variant : variantsOf(base->id())) {
                for (const auto &model : variant->models())
                    targets.push_back({ variant->id(), model->id() });
            }
            // A base without an image is left out here, so this choice never clears the
            // localizations' screens.
            if (!targets.empty() && device->screenImageURL())
                m_c.applyScreenshotToLocalizations(base->id(), device->id(), VXScreenRole::primary, targets,
                    QStringLiteral("Apply Screenshot to Localizations"));
            break;
        }
        }
    }

    // --- Variants: their links and their own devices ---

    void variantEdit()
    {
        const auto variant = pickVariant();
        if (!variant)
            return;
        switch (m_variant = uniform(0, 2)) {
        case 0: {
            static const VariantLinkToggles::Aspect aspects[]
                = { VariantLinkToggles::Aspect::textStyles, VariantLinkToggles::Aspect::images,
                      VariantLinkToggles::Aspect::callouts, VariantLinkToggles::Aspect::background };
            // The aspect may already be in the wanted state, so switching to the same value is
            // tried as well.
            VariantLinkToggles(m_c).setLink(aspects[uniform(0, 3)], variant->id(), coin());
            break;
        }
        case 1: {
            // A screenshot of its own language.
            const auto device = pickDevice(*variant);
            if (device && hasFolder())
                ScreenImageEdits(m_c).setScreenImage(variant->id(), device->id(), anyPicture(), VXScreenRole::primary);
            break;
        }
        default: {
            const auto &blocks = variant->imageBlocks();
            // A variant linked in its images shows those of its base, so only an unlinked one may
            // have a block moved.
            if (blocks.empty() || variant->langPayload().linkImages)
                break;
            const QUuid block = blocks.front().id;
            MoveSessions(m_c).beginImageMove(variant->id(), { block });
            variant->setImageBlockValue(uniform(0, 100), &VXImageBlock::yPct, block);
            MoveSessions(m_c).endImageMove(variant->id());
            m_c.syncAndPublish(*variant);
            break;
        }
        }
    }

    // --- Localizations, the clipboard and templates ---

    void languageDeletion()
    {
        if (!m_services.languages || !m_services.metadata)
            return;
        QStringList codes = LanguageLayerManager::languageCodes(m_vm.artboards());
        if (codes.isEmpty())
            return;
        std::shuffle(codes.begin(), codes.end(), m_random);
        // Together with the shuffle this takes a random selection that is never empty: from German
        // and French, shuffled to French and German, a draw of 1 deletes just French.
        codes = codes.mid(0, uniform(1, int(codes.size())));
        // A listed language without variants loses its App Store texts all the same.
        if (coin())
            codes << QStringLiteral("ja");
        // The empty hook leaves stopping the work to the window's queue.
        LanguageDeletion(m_c).deleteLocalization(codes, m_services.languages, {}, m_services.metadata);
    }

    void pasteEdit()
    {
        // Pasting stops at eight bases, as it is refused when there are more than seven.
        if (bases().size() > 7)
            return;
        const auto base = pickBase();
        // The base is always selected, each of its variants by a coin, so copies are made with
        // all, some or none of the localizations.
        QSet<VXSelection> selection { VXSelection::artboard(base->id()) };
        for (const auto &variant : variantsOf(base->id())) {
            if (coin())
                selection.insert(VXSelection::artboard(variant->id()));
        }
        // The copy reads the view model's selection, so this must come first.
        m_vm.assignSelection(selection);
        // A clipboard of its own: the system's clipboard is not touched, and whatever it holds
        // cannot change the run.
        QMimeData pasteboard;
        m_c.copySelectedArtboards(pasteboard);
        m_c.pasteArtboards(pasteboard);
    }

    void templateEdit()
    {
        if (!m_services.templ)
            return;
        // Being a set, it drops the second pick when it is the same artboard, so the template then
        // goes to one screenshot.
        QSet<VXSelection> selection;
        for (int i = uniform(1, 2); i > 0; --i)
            selection.insert(VXSelection::artboard(pickBase()->id()));
        m_vm.assignSelection(selection);
        ArtboardSizeEdits(m_c).applyTemplate(*m_services.templ);
    }

    // --- Translations: sent now, answered some edits later ---

    void translationEdit()
    {
        std::vector<std::shared_ptr<VXArtboard>> variants;
        for (const auto &artboard : m_vm.artboards()) {
            if (artboard->variation() && artboard->parentID())
                variants.push_back(artboard);
        }
        if (variants.empty())
            return;
        const auto variant = pick(variants);
        // The base may have been deleted since, or have no texts; nothing is sent then.
        const auto base = m_vm.artboard(*variant->parentID());
        if (!base || base->textBlocks().empty())
            return;
        const auto &blocks = base->textBlocks();
        const VXTextBlock &block = blocks.at(size_t(uniform(0, int(blocks.size()) - 1)));
        // The edits to pass before the answer comes.
        m_variant = uniform(0, 3);
        // Source and held translation are stored as they are at sending, because delivery compares
        // them with the document of that later moment. The text carries the serial, so each answer
        // can be told apart.
        m_pendingTranslations.push_back({ m_serial + m_variant, variant->id(), block.id,
            block.translationSource().trimmed(), TranslationEdits(m_vm).heldTranslation(variant->id(), block.id),
            QStringLiteral("Landed %1").arg(m_serial) });
    }

    // The answers due land, each only while its source is still the text sent and the
    // variant still holds the translation it held then.
    void deliverTranslations()
    {
        // There is no step in the loop header, because erasing already returns the next entry; a
        // step there as well would skip one.
        for (auto it = m_pendingTranslations.begin(); it != m_pendingTranslations.end();) {
            if (it->due > m_serial) {
                ++it;
                continue;
            }
            // A block is noted only when its text was really written, since comparisons of saved
            // documents leave out the translations of the noted blocks. A refused answer is erased
            // all the same and is not tried again.
            if (TranslationEdits(m_vm).landTranslation(it->variantID, it->blockID, it->sent, it->held, it->text))
                m_translatedBlocks.insert(it->blockID);
            it = m_pendingTranslations.erase(it);
        }
    }

    // --- Helpers ---

    void registerInspectorStep(const QString &actionName, std::function<void(UndoCoordinator &)> undo)
    {
        // The closure lives as long as its undo step. Holding the coordinator weakly keeps the
        // step from extending its life, and the step does nothing once the coordinator is gone.
        std::weak_ptr<UndoCoordinator> weak = m_c.shared_from_this();
        m_c.registerUndoStep(actionName, [weak, undo = std::move(undo)] {
            if (const auto c = weak.lock())
                undo(*c);
        });
    }
    std::vector<std::shared_ptr<VXArtboard>> artboards(bool variants) const
    {
        std::vector<std::shared_ptr<VXArtboard>> result;
        for (const auto &artboard : m_vm.artboards()) {
            // Any variation makes a variant here, tone as well as language.
            if (artboard->variation().has_value() == variants)
                result.push_back(artboard);
        }
        return result;
    }
    std::vector<std::shared_ptr<VXArtboard>> bases() const { return artboards(false); }
    std::vector<std::shared_ptr<VXArtboard>> variantsOf(const QUuid &baseID) const
    {
        // A new list of pointers, so a caller can walk it while an edit changes the view model's
        // own list.
        std::vector<std::shared_ptr<VXArtboard>> result;
        for (const auto &artboard : m_vm.artboards()) {
            if (artboard->variation() && artboard->parentID() == baseID)
                result.push_back(artboard);
        }
        return result;
    }
    // Both ends are included, so an index into n entries is drawn from 0 to n - 1. The low end
    // must not exceed the high one, which is why lists are tested for being empty first.
    int uniform(int low, int high) { return std::uniform_int_distribution(low, high)(m_random); }
    bool coin() { return uniform(0, 1) == 1; }
    std::shared_ptr<VXArtboard> pick(const std::vector<std::shared_ptr<VXArtboard>> &from)
    {
        // The list must not be empty, as the range would then run from 0 to -1.
        return from.at(size_t(uniform(0, int(from.size()) - 1)));
    }
    std::shared_ptr<VXArtboard> pickBase() { return pick(bases()); }
    std::shared_ptr<VXArtboard> pickVariant()
    {
        // Null when no variants are left, unlike pickBase(), which counts on there being a base;
        // callers have to check.
        const auto variants = artboards(true);
        return variants.empty() ? nullptr : pick(variants);
    }
    // Any artboard whose look of that kind is its own: a base, or a variant not linked to
    // its source in it, as the inspectors allow.
    std::shared_ptr<VXArtboard> pickEditable(bool LangPayload::*link)
    {
        // Draws from all artboards and falls back to a random base when the variant follows its
        // source in this aspect. That base need not be the variant's own.
        const auto artboard = pick(m_vm.artboards());
        return artboard->variation() && artboard->langPayload().*link ? pickBase() : artboard;
    }
    QUuid pickTextBlock(const VXArtboard &artboard)
    {
        // The artboard needs at least one text block; callers test this before they ask.
        const auto &blocks = artboard.textBlocks();
        return blocks.at(size_t(uniform(0, int(blocks.size()) - 1))).id;
    }
    std::shared_ptr<VXModelInstance> pickDevice(const VXArtboard &artboard)
    {
        const auto &models = artboard.models();
        return models.empty() ? nullptr : models.at(size_t(uniform(0, int(models.size()) - 1)));
    }
    bool hasFolder() const { return !m_services.folder.isEmpty(); }
    // Needs a folder, so callers ask hasFolder() first.
    QUrl anyPicture() { return picture(m_services.folder, uniform(0, pictureCount - 1)); }
    Color randomColor()
    {
        // Always opaque; the three channels take any of the 256 byte values.
        return Color::rgba(uniform(0, 255) / 255.0, uniform(0, 255) / 255.0, uniform(0, 255) / 255.0, 1);
    }

    UndoCoordinator &m_c;
    VXCanvasViewModel &m_vm;
    ManualScheduler &m_scheduler;
    // The engine's numbers are fixed by the C++ standard, but how distributions and shuffles use
    // them is left to the library. A seed therefore repeats its run with the same standard
    // library, not necessarily with another.
    std::mt19937 m_random;
    Services m_services;
    int m_serial = 0;
    // Which choice of its family the current edit took; -1 before one is taken.
    int m_variant = -1;
    QStringList m_log;
    // An answer still on its way. The due value is an edit serial, not a time; sent and held are
    // what the source and the variant must still match when it lands.
    struct PendingTranslation {
        int due;
        QUuid variantID;
        QUuid blockID;
        QString sent;
        std::optional<QString> held;
        QString text;
    };
    std::vector<PendingTranslation> m_pendingTranslations;
    // These ids are those of the bases' blocks, which the variants' copies share.
    QSet<QUuid> m_translatedBlocks;
};
