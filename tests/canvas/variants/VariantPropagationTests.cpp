/*
 * Checks how changes to a base reach its variants and how translations that fall out of date get
 * queued. A change id sent by the view model starts a debounced propagation, which writes the
 * variants and announces their ids; the fixture counts those announcements. Typing is gathered in
 * a window of its own, and a translation refresh follows after a further delay. Time moves only
 * when a test advances the scheduler, so limits can be checked to the millisecond. Propagation has
 * to be started before a change id has an effect, whereas a direct call to propagateToVariants
 * works without it.
 */
#include "VariantTestSupport.h"
#include "canvas/reads/VariantReads.h"
#include "canvas/translation/StaleTranslations.h"
#include "canvas/translation/TranslationEngine.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "canvas/writes/VariantWrites.h"

#include <QLocale>
#include <QScopeGuard>

using namespace std::chrono_literals;

namespace {

class VariantPropagationTest : public VariantTest
{
protected:
    std::shared_ptr<VXArtboard> home;
    // Holds the subscription that fills the counter below. It hangs on the view model's subject,
    // so a test that destroys the view model cancels it first.
    Cancellable watch;
    // How often each variant was written, from the ids the propagation announces.
    QHash<QUuid, int> written;

    // The variant is put at the end of the list directly instead of through VariantWrites, so
    // adding it leaves no queued translation to disturb the checks.
    std::shared_ptr<VXArtboard> addVariant(const QString &code, VXVariationKind kind = VXVariationKind::language)
    {
        auto made = VariantWrites::makeVariant(*home, kind, code, home->name());
        auto artboards = vm->artboards();
        artboards.push_back(made);
        vm->setArtboards(artboards);
        return made;
    }
    void openHome(std::vector<VXTextBlock> texts = { text(QStringLiteral("Hello")) })
    {
        home = base({ deviceWithCallout(screen(QStringLiteral("s.png"), 100, 200)) }, std::move(texts));
        open({ home });
        watch = vm->artboardChangeSubject().subscribe([this](const QUuid &id) {
            // The base's own ids are left out, so the counter holds writes to variants alone.
            if (id != home->id())
                ++written[id];
        });
    }
    // Announces a change without making one, which is enough to start a propagation.
    void publishBase() { vm->artboardChangeSubject().send(home->id()); }
    // Builds an entry as the translation recorder writes it: base id, language code and scope. The
    // scope here is a count of blocks, so "2" means that two were queued.
    QString queued(const QString &code, const QString &scope) const
    {
        return home->id().toString(QUuid::WithoutBraces) + QLatin1Char(' ') + code + QLatin1Char(' ') + scope;
    }
};

struct LinkCase {
    const char *name;
    // The flag that, off, stops the edit; none: the edit always reaches the variant.
    bool LangPayload::*flag;
    std::function<void(VXArtboard &)> edit;
    // Tells whether the edit has arrived. It has to be false for a variant that was left alone,
    // since the unlinked one is checked with it too.
    std::function<bool(const VXArtboard &variant, const VXArtboard &base)> follows;
};

TEST_F(VariantPropagationTest, ABaseEditReachesLinkedFieldsOfEveryVariantAndLeavesUnlinkedOnes)
{
    // Edits the first block in a copy and writes the list back, as the artboard hands out its
    // blocks for reading.
    const auto retitle = [](VXArtboard &a, const std::function<void(VXTextBlock &)> &edit) {
        auto blocks = a.textBlocks();
        edit(blocks[0]);
        a.setTextBlocks(blocks);
    };
    const auto restyleCallout = [](VXArtboard &a) {
        auto callouts = a.models()[0]->callouts();
        callouts[0].borderWidth = 0.01f;
        a.models()[0]->setCallouts(callouts);
    };
    // Rows with a flag cover what a link can hold back. Rows with a null flag cover text, size,
    // camera, order and device pose, which reach the variant whatever its links say.
    const LinkCase cases[] = {
        { "background", &LangPayload::linkBackground,
            [](VXArtboard &a) { a.setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0, 1))); },
            [](const VXArtboard &v, const VXArtboard &b) { return v.backgroundStyle() == b.backgroundStyle(); } },
        { "shadow", &LangPayload::linkBackground,
            [](VXArtboard &a) { a.setShadowStyle(VXShadowStyle { .enabled = true, .distance = 7 }); },
            [](const VXArtboard &v, const VXArtboard &b) { return v.shadowStyle() == b.shadowStyle(); } },
        { "images", &LangPayload::linkImages, [](VXArtboard &a) { a.appendImageBlock(VXImageBlock {}); },
            [](const VXArtboard &v, const VXArtboard &b) { return v.imageBlocks() == b.imageBlocks(); } },
        { "text style", &LangPayload::linkTextStyles,
            [&](VXArtboard &a) { retitle(a, [](VXTextBlock &t) { t.sizePt = 99; }); },
            [](const VXArtboard &v, const VXArtboard &) { return v.textBlocks()[0].sizePt == 99; } },
        { "callout style", &LangPayload::linkCallouts, restyleCallout,
            [](const VXArtboard &v, const VXArtboard &) { return v.models()[0]->callouts()[0].borderWidth == 0.01f; } },
        { "text", nullptr, [&](VXArtboard &a) { retitle(a, [](VXTextBlock &t) { t.string = QStringLiteral("Hi"); }); },
            [](const VXArtboard &v, const VXArtboard &) { return v.textBlocks()[0].string == QStringLiteral("Hi"); } },
        { "size", nullptr,
            [](VXArtboard &a) {
                a.setSize({ 2, 4 });
            },
            [](const VXArtboard &v, const VXArtboard &b) { return v.size() == b.size(); } },
        { "camera", nullptr,
            [](VXArtboard &a) {
                a.setCameraProjection(VXCameraProjection::orthographic);
                a.setOrthoHeight(0.5f);
            },
            [](const VXArtboard &v, const VXArtboard &) {
                return v.cameraProjection() == VXCameraProjection::orthographic && v.orthoHeight() == 0.5f;
            } },
        { "order and group", nullptr,
            [](VXArtboard &a) {
                a.setSequenceIndex(4);
                a.setSizePresetID(QStringLiteral("app_store_ipad"));
                a.setSpanDevicesEnabled(true);
            },
            [](const VXArtboard &v, const VXArtboard &b) {
                return v.sequenceIndex() == 4 && v.sizePresetID() == b.sizePresetID() && v.spanDevicesEnabled()
                    && v.assetPurpose() == b.assetPurpose();
            } },
        { "device pose", nullptr,
            [](VXArtboard &a) {
                a.models()[0]->setScale({ 3, 3, 3 });
            },
            [](const VXArtboard &v, const VXArtboard &) {
                return v.models()[0]->scale() == Float3 { 3, 3, 3 };
            } },
    };
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.name);
        openHome();
        const auto linked = addVariant("de");
        const auto other = addVariant("fr");
        const auto unlinked = addVariant("ja");
        LangPayload payload = unlinked->langPayload();
        // Only the flag under test is off.
        if (c.flag)
            payload.*(c.flag) = false;
        unlinked->setLangPayload(payload);
        const QString name = linked->name();
        // The place on the canvas belongs to the variant, so the propagation must leave it, and
        // the name, untouched.
        const Float3 position { 9, 9, 0 };
        linked->setPosition(position);

        c.edit(*home);
        // Called directly, so neither a subscription nor the debounce is involved and the result
        // can be read at once.
        VariantWrites(*vm).propagateToVariants(home->id());
        EXPECT_TRUE(c.follows(*linked, *home));
        EXPECT_TRUE(c.follows(*other, *home));
        // The unlinked variant follows exactly when the row has no flag. With linkImages off, for
        // example, the base's new image must not appear on it.
        EXPECT_EQ(c.follows(*unlinked, *home), c.flag == nullptr);
        EXPECT_EQ(linked->name(), name);
        EXPECT_EQ(linked->position(), position);
        // One propagation announces the variant once, however many of its fields were written.
        EXPECT_EQ(written.value(linked->id()), 1);
        vm->tearDown();
        // The next row has new artboards with new ids; clearing keeps the counter to that row's
        // writes.
        written.clear();
    }
}

TEST_F(VariantPropagationTest, AVariantWithoutVariationFollowsAsLinkedButKeepsItsTexts)
{
    openHome();
    // This artboard has a parent but neither a language nor a tone, so it has no link flags that
    // could hold an edit back.
    VXArtboard::Init init;
    init.parentID = home->id();
    init.textBlocks = { text(QStringLiteral("Mine")) };
    const auto plain = VXArtboard::make(std::move(init));
    vm->setArtboards({ home, plain });
    home->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::rgba(0, 1, 0, 1)));
    home->appendImageBlock(VXImageBlock {});
    VariantWrites(*vm).propagateToVariants(home->id());
    EXPECT_EQ(plain->backgroundStyle(), home->backgroundStyle());
    EXPECT_EQ(plain->imageBlocks(), home->imageBlocks());
    // No device was given at creation, so this one has come from the base. The texts are the
    // exception and stay the artboard's own.
    ASSERT_EQ(plain->models().size(), 1u);
    EXPECT_EQ(plain->textBlocks()[0].string, QStringLiteral("Mine"));
}

TEST_F(VariantPropagationTest, OnlyABaseWithVariantsPropagates)
{
    openHome();
    engine->calls.clear();
    VariantWrites(*vm).propagateToVariants(home->id());
    // Without variants the call ends before it writes, so the engine hears nothing.
    EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_TRUE(written.isEmpty());

    const auto german = addVariant("de");
    // A size unlike the base's would be overwritten if a variant's or an unknown id started a
    // propagation.
    german->setSize({ 5, 5 });
    VariantWrites(*vm).propagateToVariants(german->id());
    VariantWrites(*vm).propagateToVariants(QUuid::createUuid());
    EXPECT_EQ(german->size(), (Float2 { 5, 5 }));
    EXPECT_TRUE(VariantReads(*vm).variants(german->id()).empty());
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(VariantPropagationTest, ABurstOfChangesBecomesOnePropagationAfterTheLast)
{
    openHome();
    const auto german = addVariant("de");
    VariantWrites(*vm).startVariantPropagation();
    // A variant's own change starts nothing: only its announcement is seen.
    vm->artboardChangeSubject().send(german->id());
    scheduler->advance(1s);
    // The one count comes from the id sent by the test itself; a propagation would have added
    // another.
    EXPECT_EQ(written.value(german->id()), 1);
    written.clear();

    // Three changes at 0, 5 and 10 ms. Each restarts the wait, so the delay is measured from the
    // last of them.
    for (int i = 0; i < 3; ++i) {
        if (i)
            scheduler->advance(5ms);
        publishBase();
    }
    scheduler->advance(VariantWrites::propagationDebounce - 1ms);
    EXPECT_TRUE(written.isEmpty());
    scheduler->advance(1ms);
    EXPECT_EQ(written.value(german->id()), 1);
    // The base is marked as propagating just while the variants are being written, and the mark
    // must be gone afterwards or later changes would be ignored.
    EXPECT_FALSE(vm->isPropagating(home->id()));

    // Nor does one of a base whose writes are suppressed.
    vm->insertPropagating(home->id());
    publishBase();
    scheduler->advance(1s);
    // The count stays at 1 although a full second has passed. With the mark removed, the next
    // change gets through and makes it 2.
    EXPECT_EQ(written.value(german->id()), 1);
    vm->removePropagating(home->id());
    publishBase();
    scheduler->advance(1s);
    EXPECT_EQ(written.value(german->id()), 2);
}

TEST_F(VariantPropagationTest, SubscriptionsFollowTheBaseArtboards)
{
    openHome();
    const auto german = addVariant("de");
    // A base without variants is followed as well, so it is ready when it gets its first one.
    const auto other = base();
    vm->setArtboards({ home, german, other });
    VariantWrites(*vm).startVariantPropagation();
    auto ids = vm->propagationSubscriptionIDs();
    EXPECT_EQ(QSet<QUuid>(ids.begin(), ids.end()), QSet<QUuid>({ home->id(), other->id() }));

    // The mark is set by hand on a base about to leave the document. Starting again must clear it
    // along with the subscription, so that no trace of the base stays behind.
    vm->insertPropagating(other->id());
    vm->setArtboards({ home, german });
    VariantWrites(*vm).startVariantPropagation();
    EXPECT_EQ(vm->propagationSubscriptionIDs(), QList<QUuid>({ home->id() }));
    EXPECT_FALSE(vm->isPropagating(other->id()));
}

// Many bases share one listener for the view model's change ids; a change still reaches
// the variants of its own base alone, and a base no longer followed starts nothing.
TEST_F(VariantPropagationTest, AChangeReachesTheVariantsOfItsOwnBaseAlone)
{
    openHome();
    const auto german = addVariant("de");
    const auto second = base();
    const auto secondGerman = VariantWrites::makeVariant(*second, VXVariationKind::language, "de", second->name());
    VXCanvasViewModel::ArtboardList artboards { home, german, second, secondGerman };
    // The extra bases bring the number followed to 22, so a listener for each of them would
    // clearly break the limit of one more.
    for (int i = 0; i < 20; ++i)
        artboards.push_back(base());
    // Counted before propagation starts, so the fixture's own listener is already included.
    const size_t listeners = vm->artboardChangeSubject().subscriberCount();
    vm->setArtboards(artboards);
    VariantWrites(*vm).startVariantPropagation();
    EXPECT_LE(vm->artboardChangeSubject().subscriberCount(), listeners + 1);

    // The steps run in order on one document and build on each other: the fifth stops following
    // the first base, and the sixth needs it stopped to show that following again works.
    const struct {
        const char *step;
        std::function<void()> change;
        int germanWrites;
        int secondGermanWrites;
    } steps[] = {
        { "the first base", [&] { publishBase(); }, 1, 0 },
        { "the second base", [&] { vm->artboardChangeSubject().send(second->id()); }, 0, 1 },
        { "a base without variants", [&] { vm->artboardChangeSubject().send(artboards.back()->id()); }, 0, 0 },
        { "both",
            [&] {
                publishBase();
                vm->artboardChangeSubject().send(second->id());
            },
            1, 1 },
        { "the first, no longer followed",
            [&] {
                VariantWrites(*vm).cancelPropagation(home->id());
                publishBase();
                vm->artboardChangeSubject().send(second->id());
            },
            0, 1 },
        { "the first, followed again",
            [&] {
                VariantWrites(*vm).subscribeVariantPropagation(home);
                publishBase();
            },
            1, 0 },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        // Emptied for each step, so the expected numbers are that step's writes and not a running
        // total.
        written.clear();
        step.change();
        scheduler->advance(1s);
        EXPECT_EQ(written.value(german->id()), step.germanWrites);
        EXPECT_EQ(written.value(secondGerman->id()), step.secondGermanWrites);
    }
}

TEST_F(VariantPropagationTest, TypingIsCollectedIntoOneSetAndRefreshesTheTranslationsLater)
{
    openHome({ text(QStringLiteral("Hello")), text(QStringLiteral("World"), QStringLiteral("Sub")) });
    // An automatic engine is set for both languages because the manual one would keep the old
    // translations, and there would be nothing to refresh.
    TranslationSettingsWrites(*vm).setTranslationEngine(TranslationEngine::apple, "de");
    TranslationSettingsWrites(*vm).setTranslationEngine(TranslationEngine::apple, "fr");
    const auto german = addVariant("de");
    const auto french = addVariant("fr");
    // A tone variant takes part in the propagation but has no language, so no entry for it may
    // show up in the queue.
    addVariant("warm", VXVariationKind::tone);
    for (const auto &variant : { german, french }) {
        auto blocks = variant->textBlocks();
        for (auto &block : blocks)
            block.translatedString = QStringLiteral("done");
        variant->setTextBlocks(blocks);
    }
    VariantWrites(*vm).startVariantPropagation();
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de"));

    const QUuid first = home->textBlocks()[0].id;
    const QUuid second = home->textBlocks()[1].id;
    home->setString(QStringLiteral("Hi"), first);
    scheduler->advance(1500ms);
    home->setString(QStringLiteral("Earth"), second);
    // 1500 and 499 ms put the clock at 1999 ms after the first edit. The second edit did not
    // restart the window, which closes at 2000 ms.
    scheduler->advance(499ms);
    EXPECT_EQ(german->textBlocks()[0].translatedString, QStringLiteral("done"));
    scheduler->advance(1ms);
    // One window: both blocks, their translations cleared in every language variant.
    for (const auto &variant : { german, french }) {
        EXPECT_EQ(variant->textBlocks()[0].string, QStringLiteral("Hi"));
        EXPECT_FALSE(variant->textBlocks()[0].translatedString);
        EXPECT_FALSE(variant->textBlocks()[1].translatedString);
    }
    // Closing the window clears the translations but queues nothing yet; the refresh has a delay
    // of its own that begins here.
    EXPECT_TRUE(translations->calls.isEmpty());
    scheduler->advance(VariantWrites::translationRefreshDelay - 1ms);
    EXPECT_TRUE(translations->calls.isEmpty());
    scheduler->advance(1ms);
    // One entry per language with both blocks in it, rather than one for each edit.
    EXPECT_EQ(translations->calls, QStringList({ queued("de", "2"), queued("fr", "2") }));
    EXPECT_FALSE(vm->hasTranslationEnqueueTasks());
}

// A refresh queues the blocks whose translation is out of date, on the source layer as on
// a language layer; one the user translated by hand is no part of it.
TEST_F(VariantPropagationTest, ARefreshQueuesTheOutOfDateBlocksWhicheverLayerIsShown)
{
    openHome({ text(QStringLiteral("Hello")), text(QStringLiteral("World"), QStringLiteral("Sub")) });
    const auto german = addVariant("de");
    auto blocks = german->textBlocks();
    // The second block now has a translation, which leaves the first as the one out of date.
    blocks[1].translatedString = QStringLiteral("Welt, von Hand");
    german->setTextBlocks(blocks);
    VariantWrites variants(*vm);
    // An empty set means that no block changed, so not even a waiting task is made. It differs
    // from a missing set, which stands for whatever is out of date.
    variants.scheduleVariantTranslationRefresh(home->id(), QSet<QUuid> {});
    EXPECT_FALSE(vm->hasTranslationEnqueueTasks());
    // One id names a block already translated and the other no block at all. Once the delay is
    // over, nothing remains to be queued.
    variants.scheduleVariantTranslationRefresh(
        home->id(), QSet<QUuid> { home->textBlocks()[1].id, QUuid::createUuid() });
    scheduler->advance(10s);
    EXPECT_TRUE(translations->calls.isEmpty());

    // Absent means every block that is out of date.
    for (const std::optional<QString> &layer : { std::optional<QString>(), std::optional<QString>("de") }) {
        translations->calls.clear();
        LanguageLayerWrites(*languages).setActiveLanguage(layer);
        variants.scheduleVariantTranslationRefresh(home->id(), std::nullopt);
        scheduler->advance(VariantWrites::translationRefreshDelay);
        // The count is 1 on both layers: the hand-translated block is left out, and the layer
        // shown makes no difference.
        EXPECT_EQ(translations->calls, QStringList({ queued("de", "1") })) << layer.value_or("source").toStdString();
    }
}

// What a load queues once it ends: each base's language variants with blocks out of date,
// base by base and each base's in list order; a tone variant and a current language are left.
TEST_F(VariantPropagationTest, EveryOutOfDateTranslationIsQueuedBaseByBaseInListOrder)
{
    openHome({ text(QStringLiteral("Hello")), text(QStringLiteral("World"), QStringLiteral("Sub")) });
    const auto other = base({}, { text(QStringLiteral("Other")) }, QStringLiteral("Other"));
    const auto german = VariantWrites::makeVariant(*home, VXVariationKind::language, "de", home->name());
    const auto japanese = VariantWrites::makeVariant(*other, VXVariationKind::language, "ja", other->name());
    const auto french = VariantWrites::makeVariant(*home, VXVariationKind::language, "fr", home->name());
    const auto tone = VariantWrites::makeVariant(*home, VXVariationKind::tone, "bold", home->name());
    const auto italian = VariantWrites::makeVariant(*other, VXVariationKind::language, "it", other->name());
    auto current = italian->textBlocks();
    // A translation for the base's single block makes Italian current, so it must be missing from
    // the queue.
    current[0].translatedString = QStringLiteral("Altro");
    italian->setTextBlocks(current);
    // The two bases' variants are mixed on purpose. Going through this list from front to back
    // would give German, Japanese, French; going base by base gives German, French, Japanese.
    vm->setArtboards({ home, other, german, japanese, tone, french, italian });
    // Makes sure the Italian variant really is current; otherwise its absence from the queue would
    // prove nothing.
    ASSERT_TRUE(StaleTranslations::outOfDateBlockIDs(*other, *italian).isEmpty());
    translations->calls.clear();

    VariantWrites(*vm).enqueueEveryOutOfDateTranslation();

    const auto otherQueued = [&](const QString &code, const QString &scope) {
        return other->id().toString(QUuid::WithoutBraces) + QLatin1Char(' ') + code + QLatin1Char(' ') + scope;
    };
    EXPECT_EQ(translations->calls, QStringList({ queued("de", "2"), queued("fr", "2"), otherQueued("ja", "1") }));
}

TEST_F(VariantPropagationTest, ANewerRefreshCutsTheOlderShortOnALaterTurn)
{
    openHome({ text(QStringLiteral("Hello")), text(QStringLiteral("World"), QStringLiteral("Sub")) });
    addVariant("de");
    VariantWrites variants(*vm);
    // Limited to the first block, so the older refresh can be told from the newer by its count: 1
    // against 2.
    variants.scheduleVariantTranslationRefresh(home->id(), QSet<QUuid> { home->textBlocks()[0].id });
    scheduler->advance(1s);
    variants.scheduleVariantTranslationRefresh(home->id(), std::nullopt);
    // Never inside the cancelling call.
    EXPECT_TRUE(translations->calls.isEmpty());
    // Runs what is due without moving the clock. The replaced refresh ends its wait here and
    // queues its block early instead of losing it.
    scheduler->runPending();
    EXPECT_EQ(translations->calls, QStringList({ queued("de", "1") }));
    // The older one's end leaves the newer in place.
    EXPECT_TRUE(vm->hasTranslationEnqueueTasks());
    // The newer refresh keeps its full delay, counted from its own scheduling, and is not hurried
    // by the end of the older one.
    scheduler->advance(VariantWrites::translationRefreshDelay - 1ms);
    EXPECT_EQ(translations->calls.size(), 1);
    scheduler->advance(1ms);
    EXPECT_EQ(translations->calls, QStringList({ queued("de", "1"), queued("de", "2") }));
}

// A language translated by hand keeps its translation when the source changes, and that
// translation counts as out of date until the user writes it again or the source returns.
TEST_F(VariantPropagationTest, AKeptTranslationIsOutOfDateUntilWrittenAgain)
{
    const QLocale saved;
    // The description contains a language name in the default locale's language, so "German
    // (Home)" needs a fixed one. The guard puts the former default back however the test ends.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    openHome();
    TranslationSettingsWrites(*vm).setTranslationEngine(TranslationEngine::manual, "de");
    const auto german = addVariant("de");
    const QUuid block = home->textBlocks()[0].id;
    // Stands for the user writing a translation by hand: it changes the variant's block and leaves
    // the base alone.
    const auto write = [&](const QString &text) {
        auto blocks = german->textBlocks();
        blocks[0].translatedString = text;
        german->setTextBlocks(blocks);
    };
    write(QStringLiteral("Hallo"));
    // An empty string means that nothing is out of date, and the description is asked for only
    // when there is something to describe.
    const auto stale = [&] {
        const auto found = StaleTranslations(*vm).find(vm->artboards());
        return found.empty() ? QString() : StaleTranslations::describe(found);
    };
    EXPECT_EQ(stale(), QString());

    // Changes the source and propagates at once for this block, so the check does not depend on a
    // typing window.
    const auto edit = [&](const QString &text) {
        home->setString(text, block);
        VariantWrites(*vm).propagateToVariants(home->id(), QSet<QUuid> { block });
    };
    // Out of date at once, before the propagation has reached the variant.
    home->setString(QStringLiteral("Hi"), block);
    EXPECT_EQ(stale(), QStringLiteral("German (Home)"));
    for (const QString &text : { QStringLiteral("Hi"), QStringLiteral("Hey") }) {
        edit(text);
        // The manual engine keeps "Hallo" through both edits; being out of date shows in the
        // report and not in the text.
        EXPECT_EQ(german->textBlocks()[0].translatedString, QStringLiteral("Hallo"));
        EXPECT_EQ(stale(), QStringLiteral("German (Home)")) << text.toStdString();
    }
    // Back at the text it was written for: current again.
    edit(QStringLiteral("Hello"));
    // What counts is the text the translation was written for. That was "Hello", so returning to
    // it makes "Hallo" current without a new translation.
    EXPECT_EQ(stale(), QString());
    edit(QStringLiteral("Hi"));
    EXPECT_EQ(stale(), QStringLiteral("German (Home)"));
    // Written while the source reads "Hi", so the new translation belongs to that text and is
    // current.
    write(QStringLiteral("Hallo du"));
    EXPECT_EQ(stale(), QString());
    // A language translated by hand is reported as out of date but not sent to the translation
    // queue.
    EXPECT_TRUE(translations->calls.isEmpty());
}

TEST_F(VariantPropagationTest, ClosingTheDocumentWhileAPropagationOrARefreshWaitsQueuesNothing)
{
    openHome();
    addVariant("de");
    VariantWrites(*vm).startVariantPropagation();
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de"));
    VariantWrites(*vm).scheduleVariantTranslationRefresh(home->id(), std::nullopt);
    // A debounced change and an open typing window are pending too.
    home->setString(QStringLiteral("Hi"), home->textBlocks()[0].id);
    publishBase();
    // Closing has to drop the debounced propagation, the typing window and the waiting refresh
    // together; ten seconds later none of them may have written or queued.
    vm->tearDown();
    scheduler->advance(10s);
    EXPECT_TRUE(translations->calls.isEmpty());
    EXPECT_TRUE(written.isEmpty());
    EXPECT_FALSE(vm->hasTranslationEnqueueTasks());

    // Nor when the view model is gone altogether.
    openHome();
    // No propagation is started this time, so the waiting refresh is the one thing that could
    // still run.
    addVariant("de");
    VariantWrites(*vm).scheduleVariantTranslationRefresh(home->id(), std::nullopt);
    watch.cancel();
    // The scheduler outlives the view model, so a task left in it must cope with the view model
    // being gone when its time comes.
    vm.reset();
    scheduler->advance(10s);
    EXPECT_TRUE(translations->calls.isEmpty());
}

} // namespace
