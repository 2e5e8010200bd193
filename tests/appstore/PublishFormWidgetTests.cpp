#include "PublishFixture.h"
#include "appstore/ui/VXExporterASCForm.h"
#include "appstore/ui/VXExporterASCSheet.h"
#include "canvas/export/ExportSheetModel.h"
#include "canvas/ports/AppStoreDocumentReading.h"
#include "canvas/ui/export/VXExporter.h"
#include "model/core/VXTextBlock.h"
#include "tests/support/SpinUntil.h"
#include "ui/GMInfoTooltip.h"
#include "ui/GMPopover.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

using Sheet = VXExporterASC;

// The publish sheet's views over a state signed in to the fake App Store Connect, held
// by an export sheet's model as the studio's export sheet holds it.
class PublishFormWidgetTest : public PublishTest
{
protected:
    std::shared_ptr<ExportSheetModel> exportModel;
    std::shared_ptr<Sheet> state;
    std::unique_ptr<VXExporterASCSheet> view;

    void SetUp() override
    {
        PublishTest::SetUp();
        ExportSheetModel::Environment environment;
        environment.scheduler = scheduler;
        exportModel = std::make_shared<ExportSheetModel>(
            document->viewModel(), ExportSheetModel::Destination::appStoreConnect, std::move(environment));
        state = makeState(exportModel);
    }
    void TearDown() override
    {
        view.reset();
        state.reset();
        PublishTest::TearDown();
    }
    // One screen and its German variant, whose title has no translation yet, in a form set
    // to publish their images to every language.
    std::pair<std::shared_ptr<VXArtboard>, std::shared_ptr<VXArtboard>> openOnAScreenWhoseGermanIsNotCurrent(
        const std::optional<QString> &name = std::nullopt)
    {
        addScreens(1);
        const auto &boards = document->viewModel()->artboards();
        const auto base = boards[0];
        const auto german = boards[1];
        base->setTextBlocks({ VXTextBlock::makeDefault("title", 0, "Track it") });
        german->setTextBlocks(base->textBlocks());
        if (name) {
            for (const auto &board : { base, german })
                board->setName(*name);
        }
        openToPublishImagesInEveryLanguage();
        return { base, german };
    }
    void openToPublishImagesInEveryLanguage()
    {
        state->state().selectedAppID.set(QString("app"));
        state->state().selectedVersionID.set(QString("ver"));
        state->state().publishVersionString.set("1.0");
        state->selectAllLocales();
        state->state().uploadMode.set(Sheet::UploadMode::images);
        open();
    }

    std::shared_ptr<Sheet> makeState(const std::shared_ptr<ExportSheetModel> &model)
    {
        Sheet::Environment environment;
        environment.languageManager = document->viewModel()->languageManager().get();
        environment.asc = settings.get();
        environment.appStoreMetadata = document->appStoreMetadata().get();
        auto made = std::make_shared<Sheet>(AppStoreDocumentReading::of(document->viewModel()), document->engine(),
            Sheet::Binding {
                [model] { return model->isPublishing(); }, [model](bool value) { model->setIsPublishing(value); } },
            environment, clock);
        Sheet::PublishConnection connection;
        connection.pipeline = render.port();
        connection.makeClient = [this] { return fakeClient(); };
        made->setServices({ std::move(connection), {} });
        return made;
    }
    void open()
    {
        view = std::make_unique<VXExporterASCSheet>(state, nullptr);
        view->resize(740, 600);
        view->show();
    }
    template <typename T = QWidget> T *find(const QString &name) const
    {
        T *found = view->findChild<T *>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QString text(const QString &name) const
    {
        if (auto *label = view->findChild<QLabel *>(name))
            return label->text();
        if (auto *button = view->findChild<QAbstractButton *>(name))
            return button->text();
        ADD_FAILURE() << name.toStdString();
        return {};
    }
    bool shown(const QString &name) const { return find(name)->isVisibleTo(view.get()); }
    // Waits for the form to show `value` under `name`.
    bool shows(const QString &name, const QString &value) const
    {
        return TestSupport::spinUntil([&] { return text(name) == value; });
    }
    QAction *item(const QString &menu, const QString &title) const
    {
        view->form()->prepareMenus();
        for (QAction *action : find<QToolButton>(menu)->menu()->actions()) {
            if (action->text() == title)
                return action;
        }
        ADD_FAILURE() << title.toStdString();
        return nullptr;
    }
    QStringList logLines() const
    {
        QStringList lines;
        for (auto *label : find("publishSheet.log")->findChildren<QLabel *>())
            lines << label->text();
        return lines;
    }
};

// The localization menu names the source by its code's language subtag and what follows,
// after "Source — ", and every other language the same way; the label of one chosen
// language is its code's language alone.
TEST_F(PublishFormWidgetTest, TheLocalizationMenuNamesTheLanguageAndItsSubtags)
{
    addScreens(1, false);
    const auto base = document->viewModel()->artboards().front();
    VXCanvasViewModel::ArtboardList boards = document->viewModel()->artboards();
    for (const char *code : { "fr", "de-DE", "zh-Hans", "es-419", "zh-HK", "xx-YY" }) {
        VXArtboard::Init variant;
        variant.name = base->name();
        variant.size = base->size();
        variant.sizePresetID = base->sizePresetID();
        variant.variation = VXVariation { VXVariationKind::language, code };
        variant.parentID = base->id();
        boards.push_back(VXArtboard::make(variant));
    }
    document->viewModel()->setArtboards(boards);
    document->viewModel()->setBaseLanguageCode(QString("pt-BR"));
    open();
    view->form()->prepareMenus();
    QStringList titles;
    for (QAction *action : find<QToolButton>("publishSheet.localizationMenu")->menu()->actions()) {
        if (action->isCheckable())
            titles << action->text();
    }
    // Other languages in the order of their names.
    EXPECT_EQ(titles,
        QStringList({ "Source \u2014 Portuguese (br)", "Chinese (hant)", "Chinese (hans)", "French (fr)", "German (de)",
            "Spanish (419)", "XX (yy)" }));
    state->state().selectedLocaleKeys.set({ "de-DE" });
    EXPECT_TRUE(shows("publishSheet.localizationMenu", "German"));
}

TEST_F(PublishFormWidgetTest, TheFormLeadsFromAnAppToAPublishedRunAndBack)
{
    setTexts(AppStoreMetadataStoring::baseKey, { "A description", "Promo", "News" });
    state->state().selectedAppID.set(std::nullopt);
    state->state().selectedVersionID.set(std::nullopt);
    state->state().publishVersionString.set("");
    open();
    ASSERT_TRUE(shows("publishSheet.appMenu", "Select App"));
    EXPECT_EQ(text("publishSheet.accountStatus"), "Connected to App Store Connect");
    EXPECT_FALSE(shown("publishSheet.credentialsNote"));
    EXPECT_TRUE(shown("publishSheet.appHint"));
    EXPECT_FALSE(find<QPushButton>("publishSheet.publishButton")->isEnabled());
    EXPECT_FALSE(find<QToolButton>("publishSheet.platformMenu")->isEnabled());
    ASSERT_TRUE(TestSupport::spinUntil([&] { return logLines().contains("Loaded 1 apps."); }));

    item("publishSheet.appMenu", "Example (com.example.app)")->trigger();
    ASSERT_TRUE(shows("publishSheet.versionMenu", "1.0"));
    EXPECT_EQ(text("publishSheet.appMenu"), "Example (com.example.app)");
    EXPECT_FALSE(shown("publishSheet.appHint"));
    EXPECT_EQ(state->publishBundleID(), "com.example.app");
    EXPECT_EQ(settings->defaultBundleID(), "com.example.app");
    // Nothing to upload yet: the button stays off until there is artwork.
    EXPECT_EQ(text("publishSheet.publishButton"), "Upload 0 Artboards");
    EXPECT_FALSE(find<QPushButton>("publishSheet.publishButton")->isEnabled());
    // The summary's tip stays open and follows the document.
    auto *eligibleTip = qobject_cast<GMInfoTooltip *>(find<QLabel>("publishSheet.eligibleSummary")->parentWidget());
    ASSERT_TRUE(eligibleTip);
    eligibleTip->setPresented(true);
    auto *tipMessage = eligibleTip->popover()->findChild<QLabel *>("infoTooltip.message");
    ASSERT_TRUE(tipMessage);
    EXPECT_FALSE(tipMessage->text().contains("1320 × 2868"));
    addScreens(2, false);
    ASSERT_TRUE(shows("publishSheet.publishButton", "Upload 2 Artboards"));
    EXPECT_TRUE(tipMessage->text().endsWith("\n\n1320 × 2868: 2 artboards")) << tipMessage->text().toStdString();
    EXPECT_TRUE(eligibleTip->popover()->findChild<QWidget *>("infoTooltip.learnMore"));
    eligibleTip->setPresented(false);
    EXPECT_TRUE(find<QPushButton>("publishSheet.publishButton")->isEnabled());
    EXPECT_EQ(text("publishSheet.eligibleSummary"), "2 Screenshots Eligible");
    EXPECT_EQ(text("publishSheet.localizationMenu"), "Source Only");

    // No languages: the hint shows and Publish is off; Select All brings the source back.
    item("publishSheet.localizationMenu", "Clear Selection")->trigger();
    ASSERT_TRUE(shows("publishSheet.localizationMenu", "None"));
    EXPECT_TRUE(shown("publishSheet.localizationHint"));
    EXPECT_FALSE(find<QPushButton>("publishSheet.publishButton")->isEnabled());
    item("publishSheet.localizationMenu", "Select All")->trigger();
    // The source is the document's only language.
    ASSERT_TRUE(shows("publishSheet.localizationMenu", "Source Only"));

    find<QToolButton>("publishSheet.uploadMode.metadata")->click();
    ASSERT_TRUE(shows("publishSheet.publishButton", "Publish Metadata"));
    EXPECT_FALSE(shown("publishSheet.watchNote"));
    find<QPushButton>("publishSheet.publishButton")->click();
    EXPECT_TRUE(exportModel->isPublishing());
    ASSERT_TRUE(TestSupport::spinUntil([&] { return view->showsPublishingScreen(); }));
    ASSERT_TRUE(TestSupport::spinUntil([&] { return state->publishOutcome().has_value(); }));
    EXPECT_TRUE(state->publishOutcome()->success) << state->publishOutcome()->message.toStdString();
    EXPECT_EQ(localizationFor("en-US")->description, QString("A description"));
    // The outcome stays until "Done".
    EXPECT_TRUE(exportModel->isPublishing());
    find<QPushButton>("publishing.done")->click();
    EXPECT_FALSE(exportModel->isPublishing());
    ASSERT_TRUE(TestSupport::spinUntil([&] { return !view->showsPublishingScreen(); }));
}

// Every row of the form shows its symbol; the version row's alone is in the secondary
// colour, as is the iPhone-size warning's triangle, which is a secondary caption label.
TEST_F(PublishFormWidgetTest, EveryRowShowsItsSymbol)
{
    open();
    struct Symbol {
        const char *within;
        const char *name;
        QPalette::ColorRole ink;
    };
    for (const Symbol &symbol : { Symbol { nullptr, "app.badge", QPalette::WindowText },
             Symbol { nullptr, "macbook.and.iphone", QPalette::WindowText },
             Symbol { nullptr, "number.square", QPalette::PlaceholderText },
             Symbol { nullptr, "globe", QPalette::WindowText }, Symbol { nullptr, "cloud", QPalette::WindowText },
             Symbol { "publishSheet.iPhoneSizeWarning", "exclamationmark.triangle", QPalette::PlaceholderText } }) {
        SCOPED_TRACE(symbol.name);
        const QWidget *within = symbol.within ? find<QWidget>(QString::fromLatin1(symbol.within)) : view.get();
        ASSERT_TRUE(within);
        const auto *label
            = within->findChild<QLabel *>(QStringLiteral("publishSheet.symbol.") + QString::fromLatin1(symbol.name));
        ASSERT_TRUE(label);
        const QImage drawn = label->pixmap().toImage();
        ASSERT_FALSE(drawn.isNull());
        // The most inked pixel's colour: the text colour, or the secondary one.
        QColor ink;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (!ink.isValid() || drawn.pixelColor(x, y).alpha() > ink.alpha())
                    ink = drawn.pixelColor(x, y);
            }
        }
        ASSERT_GT(ink.alpha(), 100);
        EXPECT_EQ(ink.rgb(), QApplication::palette().color(symbol.ink).rgb());
    }
}

TEST_F(PublishFormWidgetTest, TextsOverTheLimitAreNamedBeforePublish)
{
    addScreens(1, false);
    setTexts(AppStoreMetadataStoring::baseKey, { "A description", QString(186, QLatin1Char('p')), "News" });
    state->state().uploadMode.set(Sheet::UploadMode::both);
    open();
    const QString sentence
        = "Promotional Text (" + Sheet::languageDisplayName("en-US") + ") will be cut to 170 characters.";
    ASSERT_TRUE(shows("publishSheet.cutTextWarningText", sentence));
    EXPECT_TRUE(shown("publishSheet.cutTextWarning"));
    // Screenshots only: no text is sent, nothing to say.
    state->state().uploadMode.set(Sheet::UploadMode::images);
    EXPECT_TRUE(TestSupport::spinUntil([&] { return !shown("publishSheet.cutTextWarning"); }));
}

// The cut texts are one folded note under the Publish button, so the choice of what to
// upload stays where it was however many texts are long.
TEST_F(PublishFormWidgetTest, TheCutTextsAreOneFoldedNoteUnderThePublishButton)
{
    addScreens(1, false);
    state->state().uploadMode.set(Sheet::UploadMode::both);
    open();
    // Tall enough that the whole form shows when no text is long.
    view->resize(740, 720);
    auto *segment = find<QToolButton>("publishSheet.uploadMode.both");
    auto *publish = find<QPushButton>("publishSheet.publishButton");
    ASSERT_TRUE(TestSupport::spinUntil([&] { return segment->isVisible(); }));
    // Seen whole in the options' visible part, with the note and without.
    QWidget *viewport = find<QScrollArea>("publishSheet.options")->viewport();
    const auto seenWhole = [&] {
        const QRect area(segment->mapTo(viewport, QPoint()), segment->size());
        return viewport->rect().contains(area);
    };
    ASSERT_TRUE(TestSupport::spinUntil(seenWhole));
    const QString longText(186, QLatin1Char('p'));
    setTexts(AppStoreMetadataStoring::baseKey,
        { QString(4100, QLatin1Char('d')), longText, QString(4200, QLatin1Char('w')) });
    ASSERT_TRUE(TestSupport::spinUntil([&] { return shown("publishSheet.cutTextWarning"); }));
    ASSERT_TRUE(shows("publishSheet.cutTextToggle", "3 texts will be cut to App Store Connect's limits"));
    EXPECT_FALSE(shown("publishSheet.cutTextWarningText"));
    QApplication::processEvents();
    EXPECT_TRUE(seenWhole());
    EXPECT_GT(
        find("publishSheet.cutTextWarning")->mapTo(view.get(), QPoint()).y(), publish->mapTo(view.get(), QPoint()).y());
    find<QToolButton>("publishSheet.cutTextToggle")->click();
    EXPECT_TRUE(shown("publishSheet.cutTextWarningText"));
    EXPECT_EQ(text("publishSheet.cutTextWarningText").count('\n'), 2);
    find<QToolButton>("publishSheet.cutTextToggle")->click();
    EXPECT_FALSE(shown("publishSheet.cutTextWarningText"));
}

// Hidden control characters, which the App Store texts pane flags, are removed by the run:
// the folded note's title says so rather than calling them cut.
TEST_F(PublishFormWidgetTest, TheNoteSaysHiddenCharactersAreRemoved)
{
    addScreens(1, false);
    state->state().uploadMode.set(Sheet::UploadMode::both);
    open();
    // Texts edited once the form has loaded all it shows: nothing else refreshes it then.
    ASSERT_TRUE(TestSupport::spinUntil(
        [&] { return !state->isLoadingApps() && !state->isLoadingPlatforms() && !state->isLoadingVersions(); }));
    QCoreApplication::processEvents();
    const QString en = Sheet::languageDisplayName("en-US");
    struct Case {
        const char *name;
        AppStoreMetadataEntry texts;
        QString title;
        QString note;
    };
    const Case cases[] = {
        { "a bell in the description", { "Ring\u0007 the bell.", "Promo", "News" },
            "Hidden characters will be removed from 1 text",
            "Hidden characters (U+0007) will be removed from Description (" + en + ")." },
        { "and a long promotional text", { "Ring\u0007 the bell.", QString(186, QLatin1Char('p')), "News\u0008" },
            "1 text will be cut to App Store Connect's limit; hidden characters will be removed from 2 texts",
            "Promotional Text (" + en + ") will be cut to 170 characters.\nHidden characters (U+0007) will be "
                + "removed from Description (" + en + ").\nHidden characters (U+0008) will be removed from "
                + "What\u2019s New (" + en + ")." },
    };
    for (const Case &c : cases) {
        setTexts(AppStoreMetadataStoring::baseKey, c.texts);
        EXPECT_TRUE(shows("publishSheet.cutTextToggle", c.title))
            << c.name << ": " << text("publishSheet.cutTextToggle").toStdString();
        EXPECT_TRUE(shows("publishSheet.cutTextWarningText", c.note))
            << c.name << ": " << text("publishSheet.cutTextWarningText").toStdString();
        EXPECT_TRUE(shown("publishSheet.cutTextWarning")) << c.name;
    }
}

// A screenshot whose translation is not current is named under the languages and holds
// Publish back; the translation arriving lets it go.
TEST_F(PublishFormWidgetTest, TranslationsNotCurrentAreNamedAndHoldPublishBack)
{
    const auto [base, german] = openOnAScreenWhoseGermanIsNotCurrent();
    const QString sentence = "Translations are not current for German (Germany) (Screen 1). Nothing is translating "
                             "them: show that language on the canvas to translate it again, or deselect that language "
                             "before uploading.";
    ASSERT_TRUE(shows("publishSheet.translationsWarningText", sentence));
    EXPECT_TRUE(shown("publishSheet.translationsWarning"));
    EXPECT_FALSE(find<QPushButton>("publishSheet.publishButton")->isEnabled());

    auto translated = base->textBlocks();
    translated[0].translatedString = "Verfolge es";
    german->setTextBlocks(translated);
    EXPECT_TRUE(TestSupport::spinUntil([&] { return !shown("publishSheet.translationsWarning"); }));
    EXPECT_TRUE(find<QPushButton>("publishSheet.publishButton")->isEnabled());
}

// A screenshot German has no variant of, as an earlier version left a pasted one, is
// named under the languages and holds Publish back; leaving German out lets it go.
TEST_F(PublishFormWidgetTest, AScreenshotALanguageLacksIsNamedAndHoldsPublishBack)
{
    addScreens(2);
    addSourceOnlyScreen("Hero", 3);
    openToPublishImagesInEveryLanguage();

    const QString sentence = "Screenshots are missing for " + Sheet::languageDisplayName("de-DE")
        + " (3. Hero): that language has no variant of them. Deselect it under Localizations to upload the other "
          "languages.";
    ASSERT_TRUE(view->findChild<QLabel *>("publishSheet.missingWarningText"));
    ASSERT_TRUE(shows("publishSheet.missingWarningText", sentence))
        << text("publishSheet.missingWarningText").toStdString();
    EXPECT_TRUE(shown("publishSheet.missingWarning"));
    EXPECT_EQ(find<QLabel>("publishSheet.missingWarningText")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(shows("publishSheet.eligibleSummary", "5 Screenshots Eligible"));
    EXPECT_FALSE(find<QPushButton>("publishSheet.publishButton")->isEnabled());

    state->setLocaleSelected(false, "de-DE");
    EXPECT_TRUE(TestSupport::spinUntil([&] { return !shown("publishSheet.missingWarning"); }));
    EXPECT_TRUE(find<QPushButton>("publishSheet.publishButton")->isEnabled());
}

// A key App Store Connect refuses is never shown as connected: the account box names the
// key and points to Settings, the app menu says why it is empty, and once the store takes
// the key again the box is connected.
TEST_F(PublishFormWidgetTest, AKeyTheStoreRefusesAtOpenIsNamedAndNeverConnected)
{
    for (const int status : { 401, 403 }) {
        SCOPED_TRACE(status);
        fake.intercept = [status](const FakeAppStoreConnect::Request &r) -> std::optional<FakeAppStoreConnect::Reply> {
            if (r.method == "GET" && r.path == "/v1/apps")
                return FakeAppStoreConnect::error(status, "NOT_AUTHORIZED", "Unauthorized");
            return std::nullopt;
        };
        state = makeState(exportModel);
        state->state().selectedAppID.set(std::nullopt);
        open();
        ASSERT_TRUE(TestSupport::spinUntil([&] { return !logLines().filter("Failed to load apps: ").isEmpty(); }));
        ASSERT_TRUE(shows("publishSheet.accountStatus", "Key refused by App Store Connect"));
        EXPECT_TRUE(shown("publishSheet.credentialsNote"));
        EXPECT_EQ(text("publishSheet.credentialsNote"),
            QString("The API key %1 was refused by App Store Connect (HTTP %2): it may have been revoked, or its role "
                    "or resource access no longer allows this. Check it or add a new key in Settings \u203a "
                    "Integrations.")
                .arg(account.keyID)
                .arg(status));
        EXPECT_NE(item("publishSheet.appMenu", "No apps: the API key was refused"), nullptr);
        EXPECT_FALSE(find<QPushButton>("publishSheet.publishButton")->isEnabled());

        // The store takes the key again.
        fake.intercept = {};
        finished(state->catalog().loadApps(true));
        ASSERT_TRUE(shows("publishSheet.accountStatus", "Connected to App Store Connect"));
        EXPECT_FALSE(shown("publishSheet.credentialsNote"));
        ASSERT_TRUE(TestSupport::spinUntil([&] { return state->ascApps().size() == 1; }));
        view.reset();
    }
}

// The refused key's note wraps inside the sheet at a narrow and a wide window: the options
// column needs no horizontal scrolling, and every control of the form stays in view.
TEST_F(PublishFormWidgetTest, TheRefusedKeysNoteWrapsInsideTheSheetAtAnyWidth)
{
    fake.intercept = [](const FakeAppStoreConnect::Request &r) -> std::optional<FakeAppStoreConnect::Reply> {
        if (r.method == "GET" && r.path == "/v1/apps")
            return FakeAppStoreConnect::error(401, "NOT_AUTHORIZED", "Unauthorized");
        return std::nullopt;
    };
    state = makeState(exportModel);
    state->state().selectedAppID.set(std::nullopt);
    open();
    ASSERT_TRUE(shows("publishSheet.accountStatus", "Key refused by App Store Connect"));
    for (const int width : { 600, 1100 }) {
        SCOPED_TRACE(width);
        view->resize(width, 640);
        QCoreApplication::processEvents();
        auto *options = find<QScrollArea>("publishSheet.options");
        auto *note = find<QLabel>("publishSheet.credentialsNote");
        ASSERT_TRUE(note->isVisibleTo(view.get()));
        EXPECT_FALSE(options->horizontalScrollBar()->isVisible());
        const QRect viewport(options->viewport()->mapTo(view.get(), QPoint(0, 0)), options->viewport()->size());
        const QRect noteRect(note->mapTo(view.get(), QPoint(0, 0)), note->size());
        EXPECT_LE(noteRect.right(), viewport.right()) << noteRect.right() << " " << viewport.right();
        EXPECT_LE(note->width(), view->width());
        // Wrapped where it does not fit on one line, as it does not at the narrow window.
        const bool oneLine = note->fontMetrics().horizontalAdvance(note->text()) <= note->width();
        EXPECT_EQ(note->height() > note->fontMetrics().height() * 3 / 2, !oneLine);
        if (width == 600) {
            EXPECT_FALSE(oneLine);
        }
        for (const char *control : { "publishSheet.appMenu", "publishSheet.openSettings" }) {
            auto *widget = find(control);
            const QRect rect(widget->mapTo(view.get(), QPoint(0, 0)), widget->size());
            EXPECT_LE(rect.right(), viewport.right()) << control;
            EXPECT_GE(rect.left(), viewport.left()) << control;
        }
    }
}

const QString markup = QStringLiteral("<h1 style='color:red'>x</h1><a href='y'>Sign in again</a>");

// The status log quotes App Store Connect's refusal as written: no heading, no link.
TEST_F(PublishFormWidgetTest, TheLogShowsAServersReplyAsWritten)
{
    fake.intercept = [](const FakeAppStoreConnect::Request &r) -> std::optional<FakeAppStoreConnect::Reply> {
        if (r.method == "GET" && r.path == "/v1/apps")
            return FakeAppStoreConnect::error(409, "CONFLICT", "Refused", markup);
        return std::nullopt;
    };
    open();
    QLabel *line = nullptr;
    ASSERT_TRUE(TestSupport::spinUntil([&] {
        for (auto *label : find("publishSheet.log")->findChildren<QLabel *>()) {
            if (label->text().startsWith("Failed to load apps: "))
                line = label;
        }
        return line != nullptr;
    })) << logLines().join('\n').toStdString();
    EXPECT_TRUE(line->text().contains(markup)) << line->text().toStdString();
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
}

// A board whose name is markup is named in the form's warning as written.
TEST_F(PublishFormWidgetTest, TheWarningNamesABoardAsWritten)
{
    openOnAScreenWhoseGermanIsNotCurrent(markup);
    ASSERT_TRUE(TestSupport::spinUntil([&] { return text("publishSheet.translationsWarningText").contains(markup); }))
        << text("publishSheet.translationsWarningText").toStdString();
    EXPECT_EQ(find<QLabel>("publishSheet.translationsWarningText")->textFormat(), Qt::PlainText);
}

TEST_F(PublishFormWidgetTest, WithoutAnAccountTheFormSaysSoAndOffersNothing)
{
    settings->removeAccount(settings->activeAccountID().value_or(""));
    open();
    ASSERT_TRUE(shows("publishSheet.accountStatus", "Credentials missing"));
    EXPECT_TRUE(shown("publishSheet.credentialsNote"));
    EXPECT_FALSE(find<QToolButton>("publishSheet.appMenu")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("publishSheet.publishButton")->isEnabled());
    // Credentials are the first blocker, so the app hint stays hidden.
    EXPECT_FALSE(shown("publishSheet.appHint"));
    EXPECT_EQ(logLines(), QStringList { "\u2014" });
    for (QAction *action : find<QToolButton>("publishSheet.logMenu")->menu()->actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();

    state->appendStatus("One line");
    ASSERT_TRUE(TestSupport::spinUntil([&] { return logLines().contains("One line"); }));
    QAction *copy = find<QToolButton>("publishSheet.logMenu")->menu()->actions().front();
    EXPECT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(" \u2014 One line"));
}

TEST_F(PublishFormWidgetTest, AVersionNoGreaterThanTheLiveOneIsQuestioned)
{
    QString shownText;
    QString shownInformative;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(alert);
        shownText = alert->text();
        shownInformative = alert->informativeText();
        for (QAbstractButton *button : alert->buttons())
            buttons << button->text();
        for (QAbstractButton *button : alert->buttons()) {
            if (button->text() == "Back")
                button->click();
        }
    });
    EXPECT_FALSE(VXExporterASCSheet::askToUseSuggestion(nullptr, "2.1", "2.1.1"));
    EXPECT_EQ(shownText, "Version should be greater than 2.1");
    EXPECT_EQ(shownInformative, "Use 2.1.1 instead?");
    EXPECT_EQ(buttons.size(), 2);
    EXPECT_TRUE(buttons.contains("Use 2.1.1"));
}

TEST_F(PublishFormWidgetTest, TheExportSheetCannotBeClosedWhileARunShows)
{
    VXExporter exporter(
        exportModel, nullptr, nullptr, [this](const std::shared_ptr<ExportSheetModel> &, QWidget *parent) -> QWidget * {
            return new VXExporterASCSheet(state, nullptr, {}, parent);
        });
    exporter.show();
    auto *close = exporter.findChild<QToolButton *>("exportSheet.close");
    ASSERT_TRUE(close);
    ASSERT_TRUE(exporter.findChild<VXExporterASCSheet *>("exportSheet.publish"));
    EXPECT_TRUE(close->isEnabled());
    exportModel->setIsPublishing(true);
    EXPECT_FALSE(close->isEnabled());
    exporter.reject();
    EXPECT_TRUE(exporter.isVisible());
    exportModel->setIsPublishing(false);
    EXPECT_TRUE(close->isEnabled());
    exporter.reject();
    EXPECT_FALSE(exporter.isVisible());
}

TEST_F(PublishFormWidgetTest, ClosingTheSheetWhileItLoadsLeavesTheLoadsNothingToTouch)
{
    // The app list answers after the sheet is gone, and so may the app's icon and platforms.
    auto late = FakeAppStoreConnect::error(500, "LATE", "Too late");
    late.delayMilliseconds = 200;
    fake.fault("GET", "/v1/apps", { late });
    state->state().selectedAppID.set(std::nullopt);
    state->state().ascApps.set({ { "app", "com.example.app", "Example" } });
    open();
    // The icon and the platforms of the chosen app, and a new app list, are under way.
    state->selectApp(QString("app"));
    auto reload = state->catalog().loadApps(true);
    (void)reload;
    ASSERT_TRUE(TestSupport::spinUntil([&] { return !fake.requests("GET", "/v1/apps").empty(); }));
    ASSERT_TRUE(state->isLoadingApps());
    // Meanwhile the app row waits.
    ASSERT_TRUE(shows("publishSheet.appMenu", "Loading\u2026"));
    EXPECT_FALSE(find<QToolButton>("publishSheet.appMenu")->isEnabled());
    EXPECT_FALSE(shown("publishSheet.appHint"));
    const std::weak_ptr<Sheet> gone = state;
    view.reset();
    state.reset();
    ASSERT_TRUE(gone.expired());
    // Whatever comes back now finds no sheet (a sanitizer build reports any touch).
    TestSupport::spinUntil([&] { return false; }, 600);
}

TEST_F(PublishFormWidgetTest, ReturnPublishesOnlyWhenTheFormIsReady)
{
    VXExporter exporter(
        exportModel, nullptr, nullptr, [this](const std::shared_ptr<ExportSheetModel> &, QWidget *parent) -> QWidget * {
            return new VXExporterASCSheet(state, nullptr, {}, parent);
        });
    exporter.show();
    const auto pressReturn = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&exporter, &press);
    };
    auto *button = exporter.findChild<QPushButton *>("publishSheet.publishButton");
    ASSERT_TRUE(button);
    // Not ready: Return does nothing.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return !state->ascApps().isEmpty(); }));
    state->selectApp(QString("app"));
    ASSERT_TRUE(TestSupport::spinUntil([&] { return state->selectedVersionID() && !state->isLoadingVersions(); }));
    // An empty document has no source language to publish.
    ASSERT_EQ(state->publishBlocker().value_or(Sheet::PublishBlocker {}).kind,
        Sheet::PublishBlockerKind::missingLocalizations);
    ASSERT_TRUE(TestSupport::spinUntil([&] { return !button->isEnabled(); }));
    pressReturn();
    EXPECT_FALSE(exportModel->isPublishing());
    EXPECT_TRUE(state->statusLog().isEmpty() || state->statusLog().back().text != "Starting publish\u2026");
    addScreens(1, false);
    ASSERT_TRUE(TestSupport::spinUntil([&] { return button->isEnabled(); }));
    pressReturn();
    EXPECT_TRUE(exportModel->isPublishing());
    ASSERT_TRUE(TestSupport::spinUntil([&] { return state->publishOutcome().has_value(); }));
    state->dismissOutcome();
}

// Esc answers what is open: on the open localizations menu it closes the menu, and the
// sheet with the choices just made stays.
TEST_F(PublishFormWidgetTest, EscapeOnTheOpenLocalizationsMenuClosesOnlyTheMenu)
{
    // Through the window, as the window system hands a key press to the application.
    const auto pressEscape = [](QWidget *widget) {
        QObject *target = widget->windowHandle() ? static_cast<QObject *>(widget->windowHandle()) : widget;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    };
    VXExporter exporter(
        exportModel, nullptr, nullptr, [this](const std::shared_ptr<ExportSheetModel> &, QWidget *parent) -> QWidget * {
            return new VXExporterASCSheet(state, nullptr, {}, parent);
        });
    exporter.show();
    ASSERT_TRUE(
        TestSupport::spinUntil([&] { return exporter.windowHandle() && exporter.windowHandle()->isExposed(); }));
    auto *button = exporter.findChild<QToolButton *>("publishSheet.localizationMenu");
    ASSERT_TRUE(button);
    bool opened = false;
    QTimer::singleShot(0, &exporter, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        opened = popup && popup == button->menu();
        // The window system gives the key to the window that has the keyboard focus, the
        // sheet's, since a menu takes none.
        if (popup)
            pressEscape(&exporter);
    });
    button->showMenu();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(button->menu()->isVisible());
    TestSupport::spinUntil([] { return false; }, 50);
    EXPECT_TRUE(exporter.isVisible());
    // With no menu open, Esc still closes the sheet.
    pressEscape(&exporter);
    EXPECT_TRUE(TestSupport::spinUntil([&] { return !exporter.isVisible(); }));
}

} // namespace
