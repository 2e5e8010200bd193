/*
 * Drives the real widgets of the add sheet and the language list with clicks, keys and searches,
 * then checks both what they show and what reaches the document. A change usually travels from the
 * view model or queue through work posted on the test scheduler to the rows, so tests run the
 * pending work and then the Qt events before they look. Time-dependent behaviour, such as a pack
 * download or the shortest shimmer, is moved on by advancing the scheduler. Rows are found by
 * object name, and selection and masking are checked from the pixels drawn.
 */
#include "FakeOnDeviceTranslation.h"
#include "MemoryKeychain.h"
#include "TranslationTestSupport.h"
#include "canvas/BasicAppStoreMetadataStore.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "tests/support/ScopedServices.h"
#include "translation/AppTranslationSettings.h"
#include "translation/ui/LanguageAddSheet.h"
#include "translation/ui/LanguageLayerList.h"
#include "ui/SettingsRouter.h"
#include "ui/ShimmerBand.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QVariantAnimation>

namespace {

// A press and release at the widget's centre, as a user's click.
void clickPanelRow(QWidget *widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A failed ASSERT returns from this helper alone; the calling test goes on without the click.
    ASSERT_TRUE(widget);
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &press);
    // The button is named as the cause, but the set of held buttons is empty, because at a release
    // it is already up.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(widget, &release);
}

// Base for the sheet and list tests. It adds to the queue fixture a metadata store, a fake
// on-device translator driven by the same scheduler, and a count of how often a sheet asked to
// close.
class LanguagePanelViewTest : public QueueTest
{
protected:
    std::shared_ptr<BasicAppStoreMetadataStore> metadata = std::make_shared<BasicAppStoreMetadataStore>();
    std::shared_ptr<FakeOnDeviceTranslation> onDevice = std::make_shared<FakeOnDeviceTranslation>(scheduler);
    int closed = 0;

    std::unique_ptr<LanguageAddSheet> makeSheet()
    {
        LanguageAddSheetModel::Services services;
        services.viewModel = viewModel;
        services.languageManager = languages;
        services.metadata = metadata;
        services.translationQueue = queue;
        // The callback holds this, so a sheet must be gone before the fixture is; the tests keep
        // theirs as locals.
        services.onClose = [this] { ++closed; };
        // The pack cache reads the scheduler's clock, so advancing the scheduler also ages the
        // cached states.
        services.packStatuses = std::make_shared<LanguagePackStatuses>(onDevice, scheduler->clock());
        services.onDevice = onDevice;
        services.scheduler = scheduler;
        auto sheet = std::make_unique<LanguageAddSheet>(std::move(services));
        sheet->show();
        // Rows and their states arrive through posted events, so a sheet that has just been shown
        // is not ready to be read yet.
        QApplication::processEvents();
        return sheet;
    }
    template <typename T = QWidget> static T *child(QWidget &root, const QString &name)
    {
        // Gives null when nothing under the root has that name and type.
        return root.findChild<T *>(name);
    }
    // Reads what a row tells the user. A missing row gives an empty string, which matches none of
    // the states the tests expect.
    static QString rowStatus(QWidget &sheet, const QString &code)
    {
        auto *row = child(sheet, "languageAddSheet.row." + code);
        if (!row)
            return {};
        auto *status = row->findChild<QLabel *>("languageAddSheet.rowStatus");
        auto *download = row->findChild<QPushButton *>("languageAddSheet.download");
        // The download button and the label share the place. isVisibleTo asks about visibility
        // inside the row alone, so a row that is itself hidden can still be read.
        return download->isVisibleTo(row) ? download->text() : status->text();
    }
};

} // namespace

TEST_F(LanguagePanelViewTest, TheSheetTicksSearchesAndAddsWhatTheEngineReaches)
{
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("en-US"));
    const auto home = addBase();
    addVariant(home, QStringLiteral("ja"));
    // The translator knows de and fr but not it, which gives the three states below. fr is marked
    // as supported but not installed, hence Download; de has no status set and reads Ready.
    onDevice->languages = { { "en", {} }, { "de", {} }, { "fr", {} } };
    onDevice->statuses.insert("en->fr", OnDeviceTranslation::Status::supported);
    auto sheet = makeSheet();
    QApplication::processEvents();
    EXPECT_EQ(child<QLineEdit>(*sheet, "languageAddSheet.search")->placeholderText(), "Search 49 languages...");
    EXPECT_EQ(rowStatus(*sheet, "ja"), "Added");
    EXPECT_EQ(rowStatus(*sheet, "de-DE"), "Ready");
    EXPECT_EQ(rowStatus(*sheet, "fr-FR"), "Download");
    EXPECT_EQ(rowStatus(*sheet, "it"), "Cloud only");

    auto *add = child<QPushButton>(*sheet, "languageAddSheet.addButton");
    EXPECT_EQ(add->text(), "Add Localizations");
    EXPECT_FALSE(add->isEnabled());
    // A row the engine cannot reach ignores the click; a reachable one ticks.
    clickPanelRow(child(*sheet, "languageAddSheet.row.it"));
    clickPanelRow(child(*sheet, "languageAddSheet.row.ja"));
    clickPanelRow(child(*sheet, "languageAddSheet.row.de-DE"));
    // Three clicks give one tick: it is out of the engine's reach, ja is already in the document,
    // and de-DE is left.
    EXPECT_EQ(add->text(), "Add 1 Localization");

    // Manual reaches every language; the new choice empties the ticks.
    auto *picker = child<QComboBox>(*sheet, "languageAddSheet.enginePicker");
    picker->setCurrentIndex(picker->findText("Manual"));
    EXPECT_EQ(add->text(), "Add Localizations");
    EXPECT_EQ(rowStatus(*sheet, "it"), "Ready");
    child<QLineEdit>(*sheet, "languageAddSheet.search")->setText("ital");
    EXPECT_FALSE(child(*sheet, "languageAddSheet.row.de-DE")->isVisibleTo(sheet.get()));
    clickPanelRow(child(*sheet, "languageAddSheet.row.it"));
    // it was ticked before this search hides its row. The tick must survive the filter, since the
    // add below still brings it in.
    child<QLineEdit>(*sheet, "languageAddSheet.search")->setText("nothing like it");
    EXPECT_EQ(child<QStackedWidget>(*sheet, "languageAddSheet.list")->currentWidget()->objectName(),
        "languageAddSheet.empty");
    EXPECT_EQ(child<QLabel>(*sheet, "languageAddSheet.empty")->text(), "No matching languages");
    add->click();
    // de-DE is absent although it was ticked at first, because the change of engine dropped that
    // tick.
    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), QStringList({ "it", "ja" }));
    EXPECT_EQ(TranslationSettingsReads(*viewModel).translationEngine("it"), TranslationEngine::manual);
    // The sheet shows the language it added; addLanguage alone does not switch the layer.
    EXPECT_EQ(languages->activeLanguage(), "it");
    EXPECT_EQ(closed, 1);
}

TEST_F(LanguagePanelViewTest, TheSheetAsksForItsIdealHeightAndItsListShowsEightLanguagesOrMore)
{
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("en-US"));
    addBase();
    auto sheet = makeSheet();
    // The sheet is brought to the size it asks for, so the height and the row count below test its
    // own wish and not what the window system gave it.
    sheet->resize(sheet->sizeHint());
    sheet->show();
    QApplication::processEvents();
    EXPECT_EQ(sheet->height(), 650);
    auto *list = child<QStackedWidget>(*sheet, "languageAddSheet.list");
    const QRect shown = list->rect();
    int whole = 0;
    // findChildren also returns the labels and buttons inside the rows, so the name prefix picks
    // out the rows themselves.
    for (QWidget *row : list->findChildren<QWidget *>()) {
        if (!row->objectName().startsWith("languageAddSheet.row.") || !row->isVisibleTo(sheet.get()))
            continue;
        // The row's place is put into the list's coordinates, because a row lies in nested
        // widgets. A row cut off at the edge is not contained and does not count.
        const QRect place(row->mapTo(list, QPoint(0, 0)), row->size());
        whole += shown.contains(place) ? 1 : 0;
    }
    EXPECT_GE(whole, 8);
}

TEST_F(LanguagePanelViewTest, TheSheetsDownloadButtonStartsThePackAndTheRowTurnsReady)
{
    // Motion is switched on explicitly, as the fade checked below depends on it and the machine
    // may ask for reduced motion.
    ScopedServices<UiServices> motion { [](UiServices &s) { s.reduceMotion = [] { return false; }; } };
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("en-US"));
    addBase();
    onDevice->languages = { { "en", {} }, { "fr", {} } };
    onDevice->statuses.insert("en->fr", OnDeviceTranslation::Status::supported);
    auto sheet = makeSheet();
    auto *row = child(*sheet, "languageAddSheet.row.fr-FR");
    row->findChild<QPushButton *>("languageAddSheet.download")->click();
    QApplication::processEvents();
    EXPECT_EQ(rowStatus(*sheet, "fr-FR"), "Downloading");
    auto *fade = row->findChild<QVariantAnimation *>();
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running) << "the new status fades in";
    EXPECT_EQ(fade->duration(), 200);
    EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::InOutQuad);
    // The fade is stopped by hand so that finding it running later proves that a second fade was
    // started.
    fade->stop();
    onDevice->statuses.insert("en->fr", OnDeviceTranslation::Status::installed);
    // The fake now reports the pack as installed, but the row learns of it only as scheduler time
    // passes; two seconds must be enough.
    scheduler->advance(std::chrono::seconds(2));
    QApplication::processEvents();
    EXPECT_EQ(rowStatus(*sheet, "fr-FR"), "Ready");
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    // One click leads to one preparation, and the wait for the pack must not start another.
    EXPECT_EQ(onDevice->preparations, 1);
}

namespace {

// Adds undo and a separate settings store for the tests of the list. The view model and scheduler
// used in these initialisers belong to base classes and so exist already.
class LanguageListViewTest : public LanguagePanelViewTest
{
protected:
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });

    // A random name gives each test its own settings domain, so no stored choice carries over from
    // another test or run.
    UserDefaults defaults { QStringLiteral("language-list-") + QUuid::createUuid().toString(QUuid::Id128) };
    MemoryKeychain keychain;

    // The settings of a machine with an on-device translator, or of one without (Linux).
    std::shared_ptr<AppTranslationSettings> machine(bool hasOnDeviceTranslator)
    {
        return std::make_shared<AppTranslationSettings>(defaults, keychain, hasOnDeviceTranslator);
    }
    std::unique_ptr<LanguageLayerList> makeList(std::shared_ptr<AppTranslationSettings> settings = {})
    {
        // The coordinator is bound and attached on each call, and the last test calls this
        // repeatedly within one document, so doing it again must not disturb the state.
        coordinator->bindUndoManager(undo);
        viewModel->setUndoCoordinator(coordinator);
        LanguageLayerList::Inputs inputs;
        inputs.services = { viewModel, languages, queue, metadata, {} };
        inputs.settings = std::move(settings);
        inputs.scheduler = scheduler;
        auto list = std::make_unique<LanguageLayerList>(std::move(inputs));
        // A fixed size gives the rows room to be laid out and drawn, which the clicks and pixel
        // checks need.
        list->resize(300, 300);
        list->show();
        QApplication::processEvents();
        return list;
    }
    // Gives the titles of the rows on show. They come in widget-tree order, which need not be the
    // order on screen; a test that depends on positions sorts by y instead.
    static QStringList rowNames(QWidget &list)
    {
        QStringList names;
        for (auto *row : list.findChildren<QWidget *>(QRegularExpression("^languageList\\.row\\."))) {
            // A row widget may still exist while hidden, so existence alone does not mean it is
            // listed.
            if (row->isVisibleTo(&list))
                names.append(row->findChild<QLabel *>("languageList.title")->text());
        }
        return names;
    }
};

} // namespace

TEST_F(LanguageListViewTest, RowsSwitchTheLayerAndDeleteKeyRemovesTheSelectionInOneStep)
{
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("en-US"));
    const auto home = addBase();
    addVariant(home, "fr");
    addVariant(home, "de");
    addVariant(home, "en-GB");
    auto list = makeList();
    // The source row is first and the others follow by code, not by title: de, en-GB, fr puts
    // German before English.
    EXPECT_EQ(rowNames(*list), QStringList({ "English", "German (de)", "English (gb)", "French (fr)" }));
    EXPECT_TRUE(child(*list, "languageList.row.source")->findChild<QWidget *>("languageList.sourceTag"));

    clickPanelRow(child(*list, "languageList.row.fr"));
    EXPECT_EQ(languages->activeLanguage(), "fr");
    // A click with Control extends the selection but leaves the shown layer as it was.
    clickPanelRow(child(*list, "languageList.row.de"), Qt::ControlModifier);
    EXPECT_EQ(languages->activeLanguage(), "fr");
    EXPECT_EQ(list->model().selection(), (LanguageLayerListModel::Selection { "fr", "de" }));
    // Selected rows have the sidebar lists' own fill: the text colour at 0.18 over the list.
    const auto topMiddle = [&](const char *row) {
        QWidget *widget = child(*list, row);
        const QImage picture = widget->grab().toImage();
        // The sample is taken two logical pixels below the top edge, away from the text. The
        // factor turns logical into device pixels on scaled screens.
        return picture.pixelColor(picture.width() / 2, 2 * int(picture.devicePixelRatio()));
    };
    // en-GB is not selected, so its pixel gives the bare list colour to mix with.
    const QColor plain = topMiddle("languageList.row.en-GB");
    const QColor text = list->palette().color(QPalette::WindowText);
    for (const char *row : { "languageList.row.fr", "languageList.row.de" }) {
        const QColor fill = topMiddle(row);
        // A text colour of 0 over a ground of 255, for example, gives 255 * 0.82 = 209.1. The
        // tolerance of 3 takes up rounding.
        EXPECT_NEAR(fill.red(), plain.red() * 0.82 + text.red() * 0.18, 3) << row;
        EXPECT_NEAR(fill.green(), plain.green() * 0.82 + text.green() * 0.18, 3) << row;
        EXPECT_NEAR(fill.blue(), plain.blue() * 0.82 + text.blue() * 0.18, 3) << row;
    }

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(list.get(), &press);
    EXPECT_TRUE(press.isAccepted());
    QApplication::processEvents();
    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), QStringList({ "en-GB" }));
    // fr was both shown and deleted, so the shown layer and the selection fall back to the source.
    EXPECT_EQ(languages->activeLanguage(), std::nullopt);
    EXPECT_EQ(list->model().selection(), (LanguageLayerListModel::Selection { std::nullopt }));
    EXPECT_EQ(undo->undoActionName(), "Delete 2 Localizations");
    // The model is up to date right after the key, but the rows follow when the scheduled refresh
    // has run.
    scheduler->runPending();
    QApplication::processEvents();
    EXPECT_EQ(rowNames(*list), QStringList({ "English", "English (gb)" }));

    // The active layer changed elsewhere moves the selection.
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("en-GB"));
    // The list hears of the change through the scheduler, so the selection is right only after
    // this.
    scheduler->runPending();
    EXPECT_EQ(list->model().selection(), (LanguageLayerListModel::Selection { "en-GB" }));
}

// A loading document adds its artboards in batches, each of which refreshes the list:
// a row repaints only when what it paints itself, the selection, changes.
// After rows go, by a deletion or by the undo that brings them back, the selection is
// the row drawn selected, and the next Delete acts on that row alone.
TEST_F(LanguageListViewTest, AfterRowsAreDeletedOrBroughtBackTheNextDeleteActsOnTheRowShownSelected)
{
    // Each case lists the clicks made before the first Delete and what must be left. Rows lie in
    // the order source, de, fr, ja, so a range from source to fr takes in de and leaves ja. Two
    // plain clicks, ja then de, select de alone.
    const struct {
        const char *name;
        std::vector<std::pair<const char *, Qt::KeyboardModifiers>> clicks;
        QStringList left;
        std::optional<QString> active;
    } cases[] = {
        { "the source layer active",
            { { "source", Qt::NoModifier }, { "fr", Qt::ControlModifier }, { "de", Qt::ControlModifier } }, { "ja" },
            std::nullopt },
        { "a deleted language active", { { "fr", Qt::NoModifier }, { "de", Qt::ControlModifier } }, { "ja" },
            std::nullopt },
        { "a range from the source row", { { "source", Qt::NoModifier }, { "fr", Qt::ShiftModifier } }, { "ja" },
            std::nullopt },
        { "one language, another kept", { { "ja", Qt::NoModifier }, { "de", Qt::NoModifier } }, { "fr", "ja" },
            std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the artboards and the shown layer are reset before each.
        viewModel->setArtboards({});
        LanguageLayerWrites(*languages).setActiveLanguage(std::nullopt);
        const auto home = addBase();
        for (const char *code : { "fr", "de", "ja" })
            addVariant(home, code);
        auto list = makeList();
        for (const auto &[row, modifiers] : c.clicks)
            clickPanelRow(child(*list, QStringLiteral("languageList.row.") + QLatin1String(row)), modifiers);
        // Sends Delete and lets the rows settle. The result tells whether the list took the key or
        // let it pass on.
        const auto pressDelete = [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(list.get(), &press);
            scheduler->runPending();
            QApplication::processEvents();
            return press.isAccepted();
        };
        // The one row that looks selected, by its fill against the others'.
        const auto shownSelected = [&] {
            // Rows are grouped by the colour of one pixel. No selection gives one group, and two
            // selected rows out of four give two groups of two; both end as "none alone", which
            // matches no expected row.
            QMap<QRgb, QStringList> byFill;
            for (auto *row : list->findChildren<QWidget *>(QRegularExpression("^languageList\\.row\\."))) {
                if (!row->isVisibleTo(list.get()))
                    continue;
                const QImage picture = row->grab().toImage();
                // The prefix is cut off, so the answers are plain codes or "source".
                byFill[picture.pixel(picture.width() / 2, 2 * int(picture.devicePixelRatio()))].append(
                    row->objectName().mid(QStringLiteral("languageList.row.").size()));
            }
            for (const auto &names : byFill) {
                if (names.size() == 1 && byFill.size() == 2)
                    return names.front();
            }
            return QStringLiteral("none alone");
        };

        EXPECT_TRUE(pressDelete());
        EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), c.left);
        EXPECT_EQ(languages->activeLanguage(), c.active);
        EXPECT_EQ(list->model().selection(), (LanguageLayerListModel::Selection { c.active }));
        EXPECT_EQ(shownSelected(), "source");
        // The key is not accepted when there is nothing to delete, so a parent widget can still
        // use it, and the document must stay as it was.
        EXPECT_FALSE(pressDelete()) << "only the source row is selected: the key passes on";
        EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), c.left);

        // The undo brings the rows back; the selection stays on the row drawn selected.
        undo->undo();
        scheduler->runPending();
        QApplication::processEvents();
        EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), QStringList({ "de", "fr", "ja" }));
        // The source is nullopt in the model but "source" in the object names, hence the fallback.
        // The test asks that picture and model agree, without fixing which row it is.
        EXPECT_EQ(shownSelected(), list->model().selection().cbegin()->value_or(QStringLiteral("source")));
        EXPECT_EQ(list->model().selection().size(), 1);

        // The next row chosen is the one the next Delete removes.
        clickPanelRow(child(*list, "languageList.row.ja"));
        EXPECT_EQ(shownSelected(), "ja");
        EXPECT_TRUE(pressDelete());
        EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), QStringList({ "de", "fr" }));
        // After the second deletion the selection is back on the source row, as after the first.
        EXPECT_EQ(shownSelected(), "source");
    }
}

TEST_F(LanguageListViewTest, ARowRepaintsForItsSelectionNotForEveryRefresh)
{
    const auto home = addBase();
    addVariant(home, "fr");
    auto list = makeList();
    QWidget *row = child(*list, "languageList.row.fr");
    // Counts paint events on their way to the row. Returning false lets the row handle them as
    // usual, and the bool adds 0 or 1.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    // Installed after makeList has processed its events, so the first drawing of the row is not
    // counted.
    row->installEventFilter(&counter);

    addBase();
    // The refresh has to run and its paint events have to be delivered before a count of 0 means
    // anything.
    scheduler->runPending();
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0) << "another artboard changes nothing the row shows";

    clickPanelRow(row);
    scheduler->runPending();
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0) << "the selection fill";
}

TEST_F(LanguageListViewTest, TheProviderMenuTicksTheEngineAndChangesItUndoably)
{
    const auto home = addBase();
    addVariant(home, "fr");
    TranslationSettingsWrites(*viewModel).setTranslationEngine(TranslationEngine::manual, "fr");
    const auto settings = machine(true);
    // With no cloud model stored, the third entry of the menu has nothing to offer and is
    // disabled.
    settings->saveCloudConfigs({});
    auto list = makeList(settings);
    scheduler->runPending();
    EXPECT_TRUE(
        child(*list, "languageList.row.fr")->findChild<QWidget *>("languageList.manualTag")->isVisibleTo(list.get()));
    QMenu holder;
    QMenu *menu = list->buildProviderMenu("fr", &holder);
    const auto actions = menu->actions();
    // An ASSERT, because the indexes below would run past the end of a shorter list.
    ASSERT_EQ(actions.size(), 3);
    // Entry 0 is the manual engine stored above, and entry 1, triggered below, stores the
    // on-device one.
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_FALSE(actions[2]->isEnabled()) << actions[2]->text().toStdString();
    actions[1]->trigger();
    EXPECT_EQ(TranslationSettingsReads(*viewModel).translationEngine("fr"), TranslationEngine::apple);
    EXPECT_EQ(undo->undoActionName(), "Change Translation Provider");
    scheduler->runPending();
    QApplication::processEvents();
    // The tag goes away only after the refresh, since the row is told of the new engine through
    // the scheduler.
    EXPECT_FALSE(
        child(*list, "languageList.row.fr")->findChild<QWidget *>("languageList.manualTag")->isVisibleTo(list.get()));
}

// The source menu names every App Store language by its whole name, also under the C locale
// (no names there: the menu listed bare codes), ticked at the source.
TEST_F(LanguageListViewTest, TheSourceMenuNamesTheLanguagesByTheirWholeNames)
{
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    // A guard, not a last line, because the ASSERT in the loop can leave the test early and the C
    // locale would then stay in force for later tests.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    // The source code is set in both the language manager and the view model, so the two agree
    // when the list is made.
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("pt-BR"));
    viewModel->setBaseLanguageCode(QStringLiteral("pt-BR"));
    addVariant(addBase(), "de-DE");
    auto list = makeList();
    QMenu holder;
    QMenu *menu = list->buildSourceLanguageMenu(&holder);
    const std::pair<const char *, const char *> names[]
        = { { "ar-SA", "Arabic (Saudi Arabia)" }, { "bn-BD", "Bangla (Bangladesh)" }, { "de-DE", "German (Germany)" },
              { "ja", "Japanese" }, { "pt-BR", "Portuguese (Brazil)" } };
    for (const auto &[code, name] : names) {
        const auto *action = menu->findChild<QAction *>(QStringLiteral("languageList.source.") + code);
        ASSERT_TRUE(action) << code;
        EXPECT_EQ(action->text(), name) << code;
        // Exactly the source is ticked: true for pt-BR and false for the other names in the table.
        EXPECT_EQ(action->isChecked(), QString(code) == "pt-BR") << code;
    }
    // Rows use the short form, so de-DE reads German (de) here and German (Germany) in the menu.
    EXPECT_EQ(rowNames(*list), QStringList({ "Portuguese", "German (de)" }));
}

// Each row reads the name of its language subtag and the subtags after it; the source row
// reads the name of its code's language alone.
TEST_F(LanguageListViewTest, RowsNameTheLanguageAndItsSubtags)
{
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("pt-BR"));
    const auto home = addBase();
    const std::pair<const char *, const char *> rows[]
        = { { "en", "English (en)" }, { "en-US", "English (us)" }, { "de-DE", "German (de)" }, { "fr", "French (fr)" },
              { "pt-PT", "Portuguese (pt)" }, { "zh-Hans", "Chinese (hans)" }, { "zh-Hant", "Chinese (hant)" },
              { "es-419", "Spanish (419)" }, { "zh-HK", "Chinese (hant)" }, { "xx-YY", "XX (yy)" } };
    for (const auto &[code, title] : rows)
        addVariant(home, code);
    auto list = makeList();
    // Looks the title up anew on each call, so it gives the current text after a refresh.
    const auto title = [&](const QString &row) {
        return child(*list, "languageList.row." + row)->findChild<QLabel *>("languageList.title")->text();
    };
    for (const auto &[code, expected] : rows)
        EXPECT_EQ(title(code), expected) << code;
    EXPECT_EQ(title("source"), "Portuguese");
    const std::pair<const char *, const char *> sources[]
        = { { "en-US", "English" }, { "zh-Hans", "Chinese" }, { "es-419", "Spanish" }, { "xx-YY", "XX-YY" } };
    // The list stays alive while the source changes, so this also checks that its title is updated
    // and not just set when the list is made.
    for (const auto &[code, expected] : sources) {
        LanguageLayerWrites(*languages).setBaseLanguage(QString(code));
        scheduler->runPending();
        QApplication::processEvents();
        EXPECT_EQ(title("source"), expected) << code;
    }
}

// Where no on-device translator exists (Linux) the menu offers only what can translate.
TEST_F(LanguageListViewTest, TheProviderMenuOffersNoOnDeviceEngineWhereThereIsNone)
{
    const auto home = addBase();
    addVariant(home, "fr");
    // On a machine without an on-device translator the entry for it must be missing altogether,
    // not merely disabled.
    const auto settings = machine(false);
    CloudModelConfig model { QUuid::createUuid(), QStringLiteral("Model A") };
    // No key for the model is stored in this test, yet the menu still lists it.
    settings->saveCloudConfigs({ model });
    auto list = makeList(settings);
    QMenu holder;
    QStringList offered;
    for (const QAction *action : list->buildProviderMenu("fr", &holder)->actions())
        offered.append(action->text());
    // The label has a non-breaking hyphen, U+2011; with an ordinary hyphen the texts would not be
    // equal.
    EXPECT_EQ(offered, QStringList({ "Manual (No auto\u2011translate)", "Model A" }));
}

TEST_F(LanguagePanelViewTest, AModelWithoutItsKeyShowsTheNoticeWhoseButtonOpensTheTranslationSettings)
{
    addBase();
    const CloudModelConfig model { QUuid::createUuid(), QStringLiteral("Model A") };
    // Built by hand instead of through makeSheet, because the test needs a cloud engine as the
    // default and no on-device services.
    LanguageAddSheetModel::Services services;
    services.viewModel = viewModel;
    services.languageManager = languages;
    services.onClose = [this] { ++closed; };
    services.settings.defaultEngine = QStringLiteral("openAI");
    services.settings.cloudConfigs = { model };
    // No model has a key, which is what brings up the notice and blocks the add.
    services.settings.hasAPIKey = [](const QUuid &) { return false; };
    LanguageAddSheet sheet(std::move(services));
    sheet.show();
    // The rows come once availability is in, and are laid out a turn later.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(child<QComboBox>(sheet, "languageAddSheet.enginePicker")->currentText(), "Model A");
    EXPECT_TRUE(child(sheet, "languageAddSheet.apiKeyNotice")->isVisibleTo(&sheet));
    clickPanelRow(child(sheet, "languageAddSheet.row.de-DE"));
    auto *add = child<QPushButton>(sheet, "languageAddSheet.addButton");
    EXPECT_EQ(add->text(), "Add 1 Localization");
    // The tick is counted in the button's text, but without a key the button stays disabled.
    EXPECT_FALSE(add->isEnabled());

    int opened = 0;
    // The router is shared by the whole process and the opener refers to a local variable, so it
    // has to be taken out again before the test ends.
    SettingsRouter::shared().setOpener([&] { ++opened; });
    child<QPushButton>(sheet, "languageAddSheet.addKey")->click();
    // One click does both: the sheet closes and the settings open on the translations tab.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(SettingsRouter::shared().selected(), SettingsRouter::Tab::translations);
    SettingsRouter::shared().setOpener({});
    // Puts the shared tab back, so that a later test does not start on the translations page.
    SettingsRouter::shared().setSelected(SettingsRouter::Tab::general);
}

TEST_F(LanguageListViewTest, ARowShimmersWhileItsLanguageTranslatesAndAtLeast1point5Seconds)
{
    const auto home = addBase();
    addVariant(home, "fr");
    auto list = makeList();
    // The same label is kept for the whole test, so the row must be updated in place and not
    // rebuilt by the refreshes.
    auto *title = child(*list, "languageList.row.fr")->findChild<ShimmerLabel *>("languageList.title");
    EXPECT_FALSE(title->isShimmering());
    queue->enqueueArtboard(home->id(), QStringLiteral("fr"), std::nullopt);
    ASSERT_TRUE(queue->hasWork(QStringLiteral("fr")));
    scheduler->runPending();
    EXPECT_TRUE(title->isShimmering());
    queue->cancel(QStringLiteral("fr"));
    // The work is gone after the cancel, but 1.0 s is short of the 1.5 s minimum. The next 0.6 s
    // brings the total to 1.6 s, and the shimmer must have ended.
    scheduler->advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(title->isShimmering()) << "a short run still shimmers 1.5 s";
    scheduler->advance(std::chrono::milliseconds(600));
    EXPECT_FALSE(title->isShimmering());
}

TEST_F(LanguageListViewTest, TheRingEasesToTheNewFractionAndTheTitleShimmersAsAMaskedBand)
{
    ScopedServices<UiServices> motion { [](UiServices &s) { s.reduceMotion = [] { return false; }; } };
    const auto home = addBase();
    addVariant(home, "fr");
    // A second source artboard makes two items of work for fr, so finishing one moves the ring to
    // a half and not straight to the end.
    const auto other = addBase({ "Four" }, QStringLiteral("Other"));
    addVariant(other, "fr");
    auto list = makeList();
    list->resize(320, 200);
    list->show();
    queue->enqueueArtboard(home->id(), QStringLiteral("fr"), std::nullopt);
    queue->enqueueArtboard(other->id(), QStringLiteral("fr"), std::nullopt);
    scheduler->runPending();
    auto *row = child(*list, "languageList.row.fr");
    auto *ring = row->findChild<QWidget *>("languageList.progressRing");
    ASSERT_TRUE(ring->isVisibleTo(row));
    auto *ease = ring->findChild<QVariantAnimation *>();
    // There is no earlier value to ease from, so nothing may move yet.
    EXPECT_EQ(ease->state(), QAbstractAnimation::Stopped) << "the first fraction is drawn as it is";

    // Finishes whichever item is first; both are for fr, so the progress is 1 of 2 either way.
    queue->finishArtboardItem(*queue->workQueue().begin());
    ASSERT_EQ(queue->progress(QStringLiteral("fr")), (std::pair { 1, 2 }));
    scheduler->runPending();
    EXPECT_EQ(ease->state(), QAbstractAnimation::Running);
    EXPECT_EQ(ease->duration(), 300);
    EXPECT_EQ(ease->easingCurve().type(), QEasingCurve::InOutQuad);
    // The ring eases from the fraction it showed, 0 of 2, to the new one, 1 / 2 = 0.5.
    EXPECT_DOUBLE_EQ(ease->startValue().toDouble(), 0);
    EXPECT_DOUBLE_EQ(ease->endValue().toDouble(), 0.5);

    // Before the band has moved in, the whole title is at the mask's 0.3.
    auto *title = row->findChild<ShimmerLabel *>("languageList.title");
    ASSERT_TRUE(title->isShimmering());
    // Gives the largest grey difference between a pixel of the title and its top left corner,
    // which serves as the ground. The absolute value makes it work for dark text on light and
    // light on dark.
    const auto darkestInk = [&] {
        const QImage picture = title->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRgb ground = picture.pixel(0, 0);
        int most = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                most = std::max(most, std::abs(qGray(picture.pixel(x, y)) - qGray(ground)));
        return most;
    };
    // Measured before the scheduler moves on, while the band has not yet reached the text.
    const int masked = darkestInk();
    title->setShimmering(false);
    const int plain = darkestInk();
    // Proves that the title was drawn at all, without which the comparison would say nothing.
    EXPECT_GT(plain, 0);
    // At 0.3, a contrast of 100 falls to about 30, well under the limit of 50, while an unmasked
    // title would stay at 100.
    EXPECT_LT(masked, plain * 0.5) << masked << " against " << plain;
}

// A loading document's batches each refresh the list, which reads the new boards alone:
// after each batch, and after any other change between them, it lists what a list made
// afresh lists.
TEST_F(LanguageListViewTest, AfterEveryBatchTheListIsTheOneMadeAfresh)
{
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("en-US"));
    // Made while the document is still empty, so each row it shows later comes from a refresh.
    auto list = makeList();
    // Top to bottom, as the list lays its rows out.
    const auto shownRows = [](QWidget &shown) {
        // Paired with y and sorted, because the rows of a list that grew in steps may have been
        // created in another order than they are shown.
        std::vector<std::pair<int, QString>> rows;
        for (auto *row : shown.findChildren<QWidget *>(QRegularExpression("^languageList\\.row\\."))) {
            if (row->isVisibleTo(&shown))
                rows.emplace_back(row->y(), row->findChild<QLabel *>("languageList.title")->text());
        }
        std::sort(rows.begin(), rows.end());
        QStringList names;
        for (const auto &[y, name] : rows)
            names << name;
        return names;
    };
    // Compares the long-lived list with a new one made from the same document, so the test needs
    // no expected titles of its own. The label tells which step failed.
    const auto expectAsMadeAfresh = [&](const std::string &when) {
        scheduler->runPending();
        QApplication::processEvents();
        const auto fresh = makeList();
        EXPECT_EQ(shownRows(*list), shownRows(*fresh)) << when;
        // Guards against both lists being wrong in the same way. The codes include one nullopt for
        // the source when it has artboards, so the number of codes is the number of rows.
        EXPECT_EQ(shownRows(*list).size(),
            qsizetype(LanguageLayerManager::variantLanguageCodes(viewModel->artboards()).size()))
            << when;
    };
    const auto home = addBase();
    expectAsMadeAfresh("a base");
    const auto french = addVariant(home, "fr");
    expectAsMadeAfresh("a translation");
    addVariant(home, "de");
    // Added before the refresh has run, so one refresh has to take in both changes.
    addBase({ "Four" }, QStringLiteral("Away"));
    expectAsMadeAfresh("two batches");
    // The artboard changes in place and the number of artboards stays the same, so a list that
    // looked just for new ones would go on showing French.
    french->setVariation(VXVariation { VXVariationKind::language, QStringLiteral("ja") });
    expectAsMadeAfresh("a translation changed its language");
    addVariant(home, "it");
    expectAsMadeAfresh("a batch after that");
    // This is a copy; the erase reaches the document through setArtboards.
    auto boards = viewModel->artboards();
    boards.erase(boards.begin() + 2);
    viewModel->setArtboards(boards);
    expectAsMadeAfresh("one removed");
    viewModel->setArtboards({ boards[1], boards[2] });
    expectAsMadeAfresh("the source boards removed");
}
