#include "TranslationWindowTest.h"
#include "app/shell/GlimEditCommands.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "inspector/frame/ui/VXInspectorPane.h"

namespace {

// The document's three screens translated into German and French by the cloud model,
// edited through the Edit menu's commands of its window.
class NewScreenLanguagesTest : public TranslationWindowTest
{
public:
    void SetUp() override
    {
        for (const char *code : { "fr", "de" })
            ASSERT_FALSE(tool("localization_add_language", { { "languageCode", code } }).isError.value_or(false));
        ASSERT_TRUE(runUntilIdle());
        ASSERT_TRUE(everyBlockTranslated("de") && everyBlockTranslated("fr"));
        server.clearLog();
    }
    GlimEditCommands editMenu() const { return GlimEditCommands(document->viewModel(), QApplication::focusWidget()); }
    // As a click on the artboard: the inspector then shows it, a variant in the variant
    // inspector, which opens on its Devices tab.
    void select(const std::shared_ptr<VXArtboard> &artboard) const
    {
        SelectionWrites(*document->viewModel()).setSelection({ VXSelection::artboard(artboard->id()) });
        auto *pane = window->findChild<VXInspectorPane *>();
        ASSERT_TRUE(pane);
        const auto shown = artboard->variation() ? ArtboardInspectorController::PaneContent::variant
                                                 : ArtboardInspectorController::PaneContent::artboard;
        ASSERT_TRUE(TestSupport::spinUntil([&] { return pane->content() == shown; }));
    }
    // The layer switch, once the canvas carried the selection onto that layer.
    void show(const std::optional<QString> &code) const
    {
        LanguageLayerWrites(*document->viewModel()->languageManager()).setActiveLanguage(code);
        const auto &viewModel = *document->viewModel();
        ASSERT_TRUE(TestSupport::spinUntil([&] {
            return std::ranges::all_of(viewModel.selection(), [&](const VXSelection &selected) {
                const auto artboard = viewModel.artboard(selected.artboardID);
                return artboard && artboard->languageCode() == code;
            });
        }));
    }
    // The one selected artboard, none for another selection.
    std::shared_ptr<VXArtboard> selected() const
    {
        const auto &selection = document->viewModel()->selection();
        return selection.size() == 1 ? document->viewModel()->artboard(selection.begin()->artboardID) : nullptr;
    }
    std::vector<QUuid> ids() const
    {
        std::vector<QUuid> all;
        for (const auto &artboard : document->viewModel()->artboards())
            all.push_back(artboard->id());
        return all;
    }
};

// A copy of the second screen, pasted or duplicated, comes with a German and a French
// variant right after it, which the cloud model translates; undoing the step takes the
// three away and redoing brings them back as they were, sending nothing again.
TEST_F(NewScreenLanguagesTest, APastedOrDuplicatedScreenTakesEveryLanguageAndItsTranslation)
{
    struct Case {
        const char *name;
        std::function<void(NewScreenLanguagesTest &)> make;
        QString step;
    };
    const Case cases[] = {
        { "copied and pasted",
            [](NewScreenLanguagesTest &t) {
                t.editMenu().copy();
                t.editMenu().paste();
            },
            "Paste" },
        { "duplicated", [](NewScreenLanguagesTest &t) { t.editMenu().duplicate(); }, "Duplicate" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QUuid> before = ids();
        select(base(1));
        c.make(*this);
        QApplication::processEvents();
        ASSERT_TRUE(base(3));
        EXPECT_EQ(undo().undoActionName(), c.step);
        const auto copy = base(3);
        const auto german = variant("de", 3);
        const auto french = variant("fr", 3);
        ASSERT_TRUE(german && french) << "a variant in each language of the document";
        const auto &artboards = document->viewModel()->artboards();
        const auto at = std::ranges::find(artboards, copy);
        ASSERT_LT(std::distance(artboards.begin(), at) + 2, std::ptrdiff_t(artboards.size()));
        EXPECT_EQ(*(at + 1), german) << "right after the copy, in the order of their codes";
        EXPECT_EQ(*(at + 2), french);
        EXPECT_EQ(german->sequenceIndex(), copy->sequenceIndex());

        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(translation("de", 3, 0), "de: Title 1");
        EXPECT_EQ(translation("de", 3, 1), "de: Subtitle 1");
        EXPECT_EQ(translation("fr", 3, 0), "fr: Title 1");
        const auto sent = sentInputs();
        EXPECT_EQ(sent, std::vector<nlohmann::json>(2, nlohmann::json::array({ "Title 1", "Subtitle 1" })))
            << "one request per language";

        EXPECT_EQ(pressUndo(), c.step);
        EXPECT_EQ(ids(), before) << "the copy goes with its variants";
        undo().redo();
        QApplication::processEvents();
        ASSERT_TRUE(base(3));
        EXPECT_EQ(base(3)->id(), copy->id());
        ASSERT_TRUE(variant("de", 3) && variant("fr", 3));
        EXPECT_EQ(variant("de", 3)->id(), german->id());
        EXPECT_EQ(variant("fr", 3)->id(), french->id());
        EXPECT_EQ(translation("de", 3, 0), "de: Title 1");
        EXPECT_EQ(translation("fr", 3, 1), "fr: Subtitle 1");
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(sentInputs().size(), sent.size()) << "nothing is sent again";

        pressUndo();
        ASSERT_EQ(ids(), before);
        server.clearLog();
    }
}

// An artboard the agent creates has a variant in each language, and the headline it
// then writes on it is translated into both; its undo takes the three away.
TEST_F(NewScreenLanguagesTest, AnArtboardTheAgentCreatesTakesEveryLanguage)
{
    const std::vector<QUuid> before = ids();
    const std::string created = text(tool("design_create_artboard", { { "name", "Hero" } }));
    ASSERT_TRUE(base(3)) << created;
    ASSERT_TRUE(variant("de", 3) && variant("fr", 3));
    EXPECT_EQ(variant("de", 3)->name(), "Hero");
    ASSERT_FALSE(tool("design_upsert_text_block", { { "artboardId", id(base(3)->id()) }, { "string", "Plan ahead" } })
                     .isError.value_or(false));
    runTimers();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(translation("de", 3, 0), "de: Plan ahead");
    EXPECT_EQ(translation("fr", 3, 0), "fr: Plan ahead");

    // The text, then the artboard.
    for (int step = 0; step < 2; ++step)
        pressUndo();
    EXPECT_EQ(ids(), before);
}

// With German shown, a screen copied on the source layer pastes in German: the copy
// comes with its German translation. A click there selects a screen's German variant,
// whose inspector opens on the Devices tab; without a device there, Copy copies the
// variant alone, which pastes nothing: the window says why, and neither the selection nor
// the undo history changes.
TEST_F(NewScreenLanguagesTest, OnALanguageLayerABaseCopyPastesInThatLanguageAndAVariantSaysWhyItCannot)
{
    std::vector<StudioToastRequest> toasts;
    const Cancellable watching
        = StudioToastRequest::observe([&](const StudioToastRequest &toast) { toasts.push_back(toast); });
    select(base(1));
    editMenu().copy();
    show(QStringLiteral("de"));
    editMenu().paste();
    QApplication::processEvents();
    EXPECT_EQ(undo().undoActionName(), "Paste");
    ASSERT_TRUE(base(3) && variant("de", 3));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(translation("de", 3, 0), "de: Title 1");

    select(variant("de", 1));
    const std::vector<QUuid> before = ids();
    editMenu().copy();
    editMenu().paste();
    QApplication::processEvents();
    EXPECT_EQ(ids(), before);
    EXPECT_EQ(undo().undoActionName(), "Paste") << "no step that would undo nothing";
    EXPECT_EQ(selected(), variant("de", 1));
    // The paste's translation is summed up in a toast of its own once its answers have been
    // quiet a while, which on a busy machine can come at any point here: only the refusal is
    // counted, and nothing else may have been said.
    ASSERT_TRUE(TestSupport::spinUntil([&] {
        return std::ranges::any_of(toasts, [](const StudioToastRequest &toast) { return toast.symbol == "globe"; });
    })) << "the paste's translation is summed up";
    std::vector<StudioToastRequest> refusals;
    for (const StudioToastRequest &toast : toasts) {
        if (toast.symbol == "globe")
            continue;
        refusals.push_back(toast);
    }
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].title, "Can't Paste Localization Variant");
    EXPECT_EQ(refusals[0].message,
        "Switch to the source language and copy the base artboard instead: its copy gets every language.");
    EXPECT_EQ(refusals[0].symbol, "exclamationmark.triangle");
    pressUndo();
    EXPECT_FALSE(base(3)) << "the undo takes back the paste before";
}

} // namespace
