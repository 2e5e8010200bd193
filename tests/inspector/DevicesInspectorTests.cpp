#include "canvas/undo/CalloutEdits.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/writes/CalloutImageFiles.h"
#include "inspector/callouts/ui/VXCalloutsArea.h"
#include "inspector/devices/DevicesInspectorController.h"
#include "inspector/devices/ui/DeviceColorSelectorWithHex.h"
#include "inspector/devices/ui/DevicePoseGrid.h"
#include "inspector/devices/ui/DevicePoseTile.h"
#include "inspector/devices/ui/VXDeviceFinishControl.h"
#include "inspector/devices/ui/VXDuoScreenControls.h"
#include "inspector/devices/ui/VXInspectorDevices.h"
#include "inspector/frame/ui/VXInspectorArtboard.h"
#include "inspector/frame/ui/VXInspectorTabBar.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXDeviceFinishCatalog.h"
#include "model/devices/VXDevicePoseCatalog.h"
#include "model/devices/VXDevicePosePreset.h"
#include "model/devices/VXModelTransforms.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/ScopedServices.h"
#include "ui/RichTipInfoGlyph.h"
#include "ui/RichTipModifier.h"
#include "ui/UiServices.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Home (an iPhone 16 Pro) with its German variant, List (an iPhone 18 Pro Max) and
// Detail (the foldable), each selected alone unless a test selects more.
class DevicesInspectorTest : public UndoTest
{
public:
    void SetUp() override
    {
        openFixture();
        select({ 0 });
    }
    void select(QList<int> artboards)
    {
        QSet<VXSelection> set;
        m_ids.clear();
        for (int index : artboards) {
            set.insert(VXSelection::artboard(at(index)->id()));
            m_ids << at(index)->id();
        }
        viewModel->assignSelection(set);
    }
    DevicesInspectorController devices(bool withUndo = true)
    {
        return DevicesInspectorController(viewModel, withUndo ? coordinator : nullptr, m_ids);
    }
    std::shared_ptr<VXModelInstance> device(int artboard) const { return at(artboard)->models().front(); }
    // The 0.7 s after the last change of a burst.
    void settleMerges() { scheduler->advance(UndoCoordinator::typingDebounce + std::chrono::milliseconds(10)); }

    QList<QUuid> m_ids;
    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler, .reduceMotion = [] { return true; } } };
};

// Pictures alike but for a channel off by at most 3 on at most one pixel in a thousand.
::testing::AssertionResult closeTo(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "the sizes differ";
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    qsizetype differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 3 || std::abs(qGreen(p) - qGreen(q)) > 3
                || std::abs(qBlue(p) - qBlue(q)) > 3 || std::abs(qAlpha(p) - qAlpha(q)) > 3)
                ++differing;
        }
    }
    if (differing > a.width() * a.height() / 1000)
        return ::testing::AssertionFailure() << differing << " pixels differ";
    return ::testing::AssertionSuccess();
}

QByteArray deviceFileDigest(const QUrl &url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST_F(DevicesInspectorTest, TheSectionsShownFollowTheSelectionAndTheDeviceKind)
{
    auto generic = UndoTest::board(QStringLiteral("Plain"), 5, 6, QStringLiteral("Generic"));
    auto empty = UndoTest::board(QStringLiteral("Empty"), 6, 8);
    empty->setModels({});
    auto clay = UndoTest::board(QStringLiteral("Clay"), 7, 10);
    clay->models().front()->setDeviceStyle(VXDeviceStyle::clay);
    auto flat = UndoTest::board(QStringLiteral("Flat"), 8, 12, QStringLiteral("Generic"));
    flat->models().front()->setDeviceStyle(VXDeviceStyle::uiOnly);
    auto all = viewModel->artboards();
    for (const auto &extra : { generic, empty, clay, flat })
        all.push_back(extra);
    viewModel->setArtboards(all);

    const QStringList names { "devices", "screenImages", "duoScreens", "hinge", "deviceStyle", "cameraCutout", "finish",
        "clayColor", "cornerRadius", "bezelSize", "shadow" };
    const struct {
        const char *name;
        QList<int> selected;
        QStringList shown;
    } cases[] = {
        { "two artboards", { 0, 2 }, { "shadow" } },
        { "an artboard without devices", { 5 }, { "devices" } },
        { "a phone", { 0 }, { "devices", "screenImages", "deviceStyle", "finish", "shadow" } },
        { "the foldable", { 3 }, { "devices", "duoScreens", "hinge", "deviceStyle", "finish", "shadow" } },
        { "a generic device", { 4 }, { "devices", "screenImages", "deviceStyle", "bezelSize", "shadow" } },
        { "a clay phone", { 6 }, { "devices", "screenImages", "deviceStyle", "clayColor", "shadow" } },
        { "a flat generic device", { 7 }, { "devices", "screenImages", "deviceStyle", "cornerRadius", "shadow" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        select(c.selected);
        const auto sections = devices().sections();
        const bool flags[] = { sections.devices, sections.screenImages, sections.duoScreens, sections.hinge,
            sections.deviceStyle, sections.cameraCutout, sections.finish, sections.clayColor, sections.cornerRadius,
            sections.bezelSize, sections.shadow };
        QStringList shown;
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (flags[i])
                shown << names[i];
        }
        // The finish row needs a realistic device whose asset offers finishes.
        QStringList expected = c.shown;
        const auto selected = devices().selectedModel();
        const auto finishes = selected ? VXDeviceFinishCatalog::finishes(selected->assetName()) : std::nullopt;
        if (!finishes || finishes->finishes.empty())
            expected.removeAll("finish");
        // The cutout row needs an asset with a display cutout.
        expected.removeAll("cameraCutout");
        if (selected && c.selected.size() == 1 && selected->supportsDisplayCutout())
            expected.insert(expected.indexOf("deviceStyle") + 1, "cameraCutout");
        EXPECT_EQ(shown, expected);

        // The widget builds exactly the sections it has views for, by object name.
        QWidget window;
        auto *widget = new VXInspectorDevices(viewModel, coordinator, m_ids, {}, &window);
        for (const char *built : { "devices", "screenImages", "duoScreens", "deviceStyle", "shadow", "cameraCutout",
                 "clayColor", "cornerRadius", "bezelSize" }) {
            const bool found
                = widget->findChild<QWidget *>(QStringLiteral("inspector.devices.") + QLatin1String(built)) != nullptr;
            EXPECT_EQ(found, expected.contains(QLatin1String(built))) << built;
        }
    }
}

TEST_F(DevicesInspectorTest, PlacementRowsShowXNegatedRotationInDegreesAndClampTheScale)
{
    auto controller = devices();
    controller.setShownPosition(0, 0.25);
    turn();
    EXPECT_FLOAT_EQ(device(0)->positionOffset().x, -0.25f);
    EXPECT_DOUBLE_EQ(controller.shownPosition(0), 0.25);
    EXPECT_EQ(coordinator->undoActionName(), "Offset Device");

    controller.setShownRotation(1, 90);
    turn();
    EXPECT_EQ(device(0)->rotationEuler().y, float(3.141592653589793 / 2));
    EXPECT_EQ(coordinator->undoActionName(), "Rotate Device");
    EXPECT_NEAR(DevicesInspectorController::degreesFromRadians(3.1415925f), 180.0, 1e-9);

    // Inside the tolerance nothing is written or registered: one undo goes back to 0.
    controller.setShownRotation(1, 90.001);
    turn();
    EXPECT_EQ(device(0)->rotationEuler().y, float(3.141592653589793 / 2));
    coordinator->undo();
    turn();
    EXPECT_EQ(device(0)->rotationEuler().y, 0.0f);
    coordinator->redo();
    turn();

    const struct {
        double typed;
        float stored;
    } scales[] = { { 2, 2 }, { 0.01, 0.1f }, { 9, 5 } };
    for (const auto &s : scales) {
        controller.setShownScale(s.typed);
        turn();
        EXPECT_EQ(device(0)->scale().x, s.stored) << s.typed;
        EXPECT_EQ(device(0)->scale().z, s.stored);
    }
    EXPECT_EQ(coordinator->undoActionName(), "Scale Device");
    coordinator->undo();
    turn();
    EXPECT_EQ(device(0)->scale().x, 0.1f);
}

TEST_F(DevicesInspectorTest, ShadowPercentagesMapToTheStoredBounds)
{
    using Field = DevicesInspectorController::ShadowField;
    const struct {
        Field field;
        double percent;
        float stored;
    } cases[] = {
        { Field::distance, 100, 0.15f },
        { Field::distance, 150, 0.15f },
        { Field::distance, -5, 0 },
        { Field::softness, 50, 0.025f },
        { Field::opacity, 35, 0.35f },
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(DevicesInspectorController::shadowValue(c.field, c.percent), c.stored) << c.percent;
    const auto style = VXShadowStyle::defaultStyle();
    EXPECT_NEAR(DevicesInspectorController::shadowPercent(style, Field::distance), 8, 1e-4);
    EXPECT_NEAR(DevicesInspectorController::shadowPercent(style, Field::softness), 16, 1e-4);
    EXPECT_NEAR(DevicesInspectorController::shadowPercent(style, Field::opacity), 35, 1e-4);
}

TEST_F(DevicesInspectorTest, CastShadowIsOneStepAndADragOfSoftnessMergesIntoOne)
{
    select({ 0, 2 });
    at(0)->setShadowStyle(std::nullopt);
    auto controller = devices();
    controller.setCastsShadow(true);
    turn();
    EXPECT_EQ(coordinator->undoActionName(), "Cast Shadow");
    EXPECT_EQ(at(0)->shadowStyle(), VXShadowStyle::defaultStyle());

    for (double percent : { 20.0, 40.0, 60.0, 80.0 }) {
        controller.setShadowPercent(DevicesInspectorController::ShadowField::softness, percent);
        turn();
        scheduler->advance(std::chrono::milliseconds(100));
    }
    settleMerges();
    EXPECT_FLOAT_EQ(at(2)->shadowStyle()->softness, 0.04f);
    EXPECT_EQ(coordinator->undoActionName(), "Shadow Softness");
    coordinator->undo();
    turn();
    EXPECT_EQ(at(2)->shadowStyle()->softness, VXShadowStyle::defaultStyle().softness);
    EXPECT_EQ(at(0)->shadowStyle()->softness, VXShadowStyle::defaultStyle().softness);
    EXPECT_EQ(coordinator->undoActionName(), "Cast Shadow");
    coordinator->undo();
    turn();
    EXPECT_FALSE(at(0)->shadowStyle());
}

// With several artboards selected, an edit of a shadow value leaves the shadow of one that
// had none switched off, and its undo takes the style away again.
TEST_F(DevicesInspectorTest, AShadowValueEditNeverSwitchesOnTheShadowOfAnArtboardThatHadNone)
{
    using Field = DevicesInspectorController::ShadowField;
    const std::pair<const char *, std::function<void(DevicesInspectorController &)>> edits[] = {
        { "Shadow Angle", [](DevicesInspectorController &c) { c.setShadowAngle(45); } },
        { "Shadow Distance", [](DevicesInspectorController &c) { c.setShadowPercent(Field::distance, 50); } },
        { "Shadow Opacity", [](DevicesInspectorController &c) { c.setShadowPercent(Field::opacity, 80); } },
        { "Shadow Color", [](DevicesInspectorController &c) { c.setShadowColor(Color::white()); } },
    };
    select({ 0, 2 });
    at(0)->setShadowStyle(VXShadowStyle::defaultStyle());
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        at(2)->setShadowStyle(std::nullopt);
        auto controller = devices();
        edit(controller);
        settleMerges();
        turn();
        ASSERT_TRUE(at(2)->shadowStyle());
        EXPECT_FALSE(at(2)->shadowStyle()->enabled) << "still off";
        EXPECT_TRUE(at(0)->shadowStyle()->enabled);
        EXPECT_EQ(coordinator->undoActionName(), name);
        coordinator->undo();
        turn();
        EXPECT_EQ(at(2)->shadowStyle(), std::nullopt);
        EXPECT_EQ(at(0)->shadowStyle(), VXShadowStyle::defaultStyle());
        coordinator->redo();
        turn();
        EXPECT_FALSE(at(2)->shadowStyle()->enabled);
        coordinator->undo();
        turn();
    }
}

TEST_F(DevicesInspectorTest, FinishAndCutoutAreNamedStepsThatUndoToTheAbsentValue)
{
    select({ 2 });
    auto controller = devices();
    const auto finishes = VXDeviceFinishCatalog::finishes(device(2)->assetName());
    ASSERT_TRUE(finishes && !finishes->finishes.empty());
    ASSERT_FALSE(device(2)->realisticFinish());
    controller.setFinish(finishes->finishes.back().id);
    turn();
    EXPECT_EQ(device(2)->realisticFinish(), finishes->finishes.back().id);
    EXPECT_EQ(coordinator->undoActionName(), "Device Finish");
    coordinator->undo();
    turn();
    EXPECT_FALSE(device(2)->realisticFinish());

    ASSERT_TRUE(device(2)->supportsDisplayCutout());
    controller.setCameraCutout(false);
    turn();
    EXPECT_EQ(device(2)->showsDisplayCutout(), false);
    EXPECT_EQ(coordinator->undoActionName(), "Camera Cutout");
    coordinator->undo();
    turn();
    EXPECT_FALSE(device(2)->showsDisplayCutout());
}

// The finish menu of a realistic iPhone 18 Pro Max: the current finish (the stored one, the
// stock "Black" when none is stored, none for an identifier the catalog does not list) as a
// colour dot and a name, a check mark on its item, and one undoable step per choice.
TEST_F(DevicesInspectorTest, TheFinishMenuShowsTheCurrentFinishAndChoosesOneAsAStep)
{
    select({ 2 });
    QWidget window;
    auto *tab = new VXInspectorDevices(viewModel, coordinator, m_ids, {}, &window);
    window.show();
    auto *menu = tab->findChild<QToolButton *>("inspector.deviceFinish");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->accessibleName(), "Device Finish");
    ASSERT_TRUE(menu->menu());
    QStringList ids;
    QStringList labels;
    for (const QAction *action : menu->menu()->actions()) {
        ids << action->objectName();
        labels << action->text();
    }
    EXPECT_EQ(ids,
        (QStringList { "inspector.deviceFinish.iphone18pro.burgundy.v1",
            "inspector.deviceFinish.iphone18pro.glacier.v1", "inspector.deviceFinish.iphone18pro.silver.v1",
            "inspector.deviceFinish.iphone18pro.black.v1" }));
    EXPECT_EQ(labels, (QStringList { "Burgundy", "Glacier", "Silver", "Black" }));

    struct Case {
        std::optional<QString> stored;
        const char *shown;
        QColor dot;
    };
    const Case cases[] = {
        { std::nullopt, "Black", QColor::fromRgbF(0.23f, 0.23f, 0.23f) },
        { "iphone18pro.burgundy.v1", "Burgundy", QColor::fromRgbF(0.32f, 0.09f, 0.14f) },
        { "iphone18pro.glacier.v1", "Glacier", QColor::fromRgbF(0.81f, 0.88f, 0.97f) },
        { "iphone18pro.gold.v9", "Original", QColor(Qt::gray) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        device(2)->setRealisticFinish(c.stored);
        turn();
        EXPECT_EQ(menu->text(), c.shown);
        EXPECT_EQ(menu->accessibleDescription(), c.shown) << "the accessibility value";
        QStringList checked;
        for (const QAction *action : menu->menu()->actions()) {
            if (!action->icon().isNull())
                checked << action->text();
        }
        EXPECT_EQ(checked, c.shown == QLatin1String("Original") ? QStringList() : QStringList { c.shown });
        const QImage dot = menu->icon().pixmap(VXDeviceFinishControl::dotSide).toImage();
        ASSERT_FALSE(dot.isNull());
        const QColor middle = dot.pixelColor(dot.width() / 2, dot.height() / 2);
        EXPECT_LE(std::abs(middle.red() - c.dot.red()) + std::abs(middle.green() - c.dot.green())
                + std::abs(middle.blue() - c.dot.blue()),
            6)
            << middle.name().toStdString();
        EXPECT_EQ(dot.pixelColor(0, 0).alpha(), 0) << "a round dot";
    }

    // Choosing Burgundy on a new device is one step; its undo makes the finish absent again.
    device(2)->setRealisticFinish(std::nullopt);
    turn();
    auto *burgundy = menu->menu()->findChild<QAction *>("inspector.deviceFinish.iphone18pro.burgundy.v1");
    ASSERT_TRUE(burgundy);
    burgundy->trigger();
    turn();
    EXPECT_EQ(device(2)->realisticFinish(), "iphone18pro.burgundy.v1");
    EXPECT_EQ(coordinator->undoActionName(), "Device Finish");
    EXPECT_EQ(menu->text(), "Burgundy");
    coordinator->undo();
    turn();
    EXPECT_FALSE(device(2)->realisticFinish());
    EXPECT_EQ(menu->text(), "Black");
    // Choosing the stock finish on a new device stores it, although the look stays.
    menu->menu()->findChild<QAction *>("inspector.deviceFinish.iphone18pro.black.v1")->trigger();
    turn();
    EXPECT_EQ(device(2)->realisticFinish(), "iphone18pro.black.v1");
    EXPECT_EQ(coordinator->undoActionName(), "Device Finish");
}

TEST_F(DevicesInspectorTest, CopyToGroupsTheOtherBaseArtboardsBySize)
{
    at(2)->setPixelSize(1000, 2000);
    auto controller = devices();
    const auto groups = controller.destinationGroups();
    ASSERT_EQ(groups.size(), 2u);
    // Home's own size first as one custom group, then the other; variants never.
    EXPECT_EQ(groups[0].id, "custom:1000x2000");
    EXPECT_EQ(groups[0].title, "1000\u00D72000 px");
    ASSERT_EQ(groups[1].artboards.size(), 1u);
    EXPECT_EQ(groups[1].artboards.front()->id(), at(3)->id());
    for (const auto &group : groups) {
        for (const auto &artboard : group.artboards)
            EXPECT_FALSE(artboard->variation());
    }
}

// Presets the catalog no longer lists are named from their identifiers, word by word, and
// ordered as the Finder orders names, numbers by value.
TEST_F(DevicesInspectorTest, CopyToNamesAndOrdersPresetsMissingFromTheCatalog)
{
    at(2)->setSizePresetID(QStringLiteral("legacy_10"));
    at(3)->setSizePresetID(QStringLiteral("legacy_9"));
    auto groups = devices().destinationGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].title, "Legacy 9");
    EXPECT_EQ(groups[1].title, "Legacy 10");

    at(3)->setSizePresetID(QStringLiteral("old_IPHONE-tall_9"));
    groups = devices().destinationGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].id, "preset:old_IPHONE-tall_9");
    EXPECT_EQ(groups[1].title, "Old Iphone Tall 9");

    // Within a group, artboards without a place in it are ordered by their titles alike.
    for (const int index : { 2, 3 }) {
        at(index)->setSizePresetID(QStringLiteral("legacy_9"));
        at(index)->setSequenceIndex(std::nullopt);
    }
    at(2)->setName(QStringLiteral("Shot 10"));
    at(3)->setName(QStringLiteral("shot 9"));
    groups = devices().destinationGroups();
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].artboards.size(), 2u);
    EXPECT_EQ(groups[0].artboards[0]->id(), at(3)->id());
    EXPECT_EQ(groups[0].artboards[1]->id(), at(2)->id());
}

TEST_F(DevicesInspectorTest, ACopiedDeviceIsOneStepAndItsCalloutsOwnTheirFiles)
{
    QTemporaryDir files;
    QImage screen(200, 400, QImage::Format_RGB32);
    screen.fill(Qt::blue);
    const QString screenPath = files.filePath(QStringLiteral("screen.png"));
    ASSERT_TRUE(screen.save(screenPath, "PNG"));
    const QUrl screenURL = QUrl::fromLocalFile(screenPath);
    device(0)->setScreenImageURL(screenURL);
    VXCallout callout;
    callout.sourceRect = QRectF(0.1, 0.1, 0.3, 0.2);
    callout.imageURL = CalloutImageFiles::writeCalloutImage(screenURL, callout.sourceRect);
    ASSERT_TRUE(callout.imageURL);
    device(0)->setCallouts({ callout });
    const QByteArray sourceBytes = deviceFileDigest(*callout.imageURL);

    auto controller = devices();
    const size_t before = at(2)->models().size();
    controller.copyDevice(device(0)->id(), at(2)->id());
    turn();
    ASSERT_EQ(at(2)->models().size(), before + 1);
    EXPECT_EQ(coordinator->undoActionName(), "Copy Device");
    const auto copy = at(2)->models().back();
    EXPECT_NE(copy->id(), device(0)->id());
    ASSERT_EQ(copy->callouts().size(), 1u);
    ASSERT_TRUE(copy->callouts().front().imageURL);
    EXPECT_NE(*copy->callouts().front().imageURL, *callout.imageURL);

    // Cropping the copy's callout again leaves the source's file as it was.
    CalloutEdits(*coordinator)
        .editCallout({ at(2)->id(), copy->id(), copy->callouts().front().id },
            CalloutImageFiles::writeCalloutImage(screenURL, QRectF(0.5, 0.5, 0.4, 0.4)), QRectF(0.5, 0.5, 0.4, 0.4));
    turn();
    EXPECT_EQ(deviceFileDigest(*callout.imageURL), sourceBytes);
    EXPECT_EQ(device(0)->callouts().front().imageURL, callout.imageURL);

    coordinator->undo();
    coordinator->undo();
    turn();
    EXPECT_EQ(at(2)->models().size(), before);
}

TEST_F(DevicesInspectorTest, APosePresetButtonTurnsTheDeviceAsOneStepAndShowsAsSelected)
{
    select({ 3 });
    QWidget window;
    auto *tab = new VXInspectorDevices(viewModel, coordinator, m_ids, {}, &window);
    const auto presets = VXDevicePoseCatalog::presets(device(3)->assetName());
    ASSERT_GE(presets.size(), 2u);
    // A pose other than the device's own.
    const auto current = VXDevicePoseCatalog::currentPreset(*device(3));
    QString id;
    for (const auto &preset : presets) {
        if (!current || preset.id() != current->id())
            id = preset.id();
    }
    auto *button = tab->findChild<QPushButton *>(QStringLiteral("inspector.devicePose.") + id);
    ASSERT_TRUE(button);
    const auto before = DocumentState::of(*viewModel);
    button->click();
    turn();
    EXPECT_EQ(VXDevicePoseCatalog::currentPreset(*device(3))->id(), id);
    EXPECT_TRUE(coordinator->canUndo());
    turn();
    auto *again = window.findChild<QPushButton *>(QStringLiteral("inspector.devicePose.") + id);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isChecked());
    // The box is the one element that names the pose in use.
    auto *box = window.findChild<QWidget *>(QStringLiteral("inspector.devicePose.current"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->accessibleName(), "Device Pose");
    EXPECT_EQ(box->accessibleDescription(), again->text());
    coordinator->undo();
    turn();
    EXPECT_DOCUMENT(*viewModel, before);
}

TEST_F(DevicesInspectorTest, TheCornerRadiusIsClampedOnEverySelectedArtboardAndTheBezelPassesAsTyped)
{
    auto flat = UndoTest::board(QStringLiteral("Flat"), 8, 12, QStringLiteral("Generic"));
    flat->models().front()->setDeviceStyle(VXDeviceStyle::uiOnly);
    auto plain = UndoTest::board(QStringLiteral("Plain"), 5, 6, QStringLiteral("Generic"));
    auto all = viewModel->artboards();
    all.push_back(flat);
    all.push_back(plain);
    viewModel->setArtboards(all);
    select({ 4 });
    auto controls = devices();
    const struct {
        double typed;
        float stored;
    } cases[] = { { 0.8, 0.5f }, { -1, 0.0f }, { 0.25, 0.25f } };
    for (const auto &c : cases) {
        controls.setCornerRadius(c.typed);
        turn();
        EXPECT_FLOAT_EQ(flat->models().front()->uiOnlyOverlayCornerRadiusFactor(), c.stored) << c.typed;
    }
    EXPECT_EQ(coordinator->undoActionName(), "Corner Radius");
    coordinator->undo();
    turn();
    EXPECT_FLOAT_EQ(flat->models().front()->uiOnlyOverlayCornerRadiusFactor(), 0.0f);

    select({ 5 });
    auto generic = devices();
    generic.setBezelSize(0.05);
    turn();
    EXPECT_NEAR(generic.bezelSize(), 0.05, 1e-7) << "a typed bezel is not clamped to the slider";
    EXPECT_EQ(coordinator->undoActionName(), "Bezel Size");
}

// A new style starts from the asset's own screen plane, except on the generic device, whose
// plane follows its screenshot; the one "Device Style" step takes the plane back with the
// style, and the tab without a coordinator writes the same.
TEST_F(DevicesInspectorTest, ANewStyleResetsACustomScreenPlaneButTheGenericDevicesAndUndoRestoresIt)
{
    auto plain = UndoTest::board(QStringLiteral("Plain"), 5, 6, QStringLiteral("Generic"));
    auto all = viewModel->artboards();
    all.push_back(plain);
    viewModel->setArtboards(all);
    const struct {
        const char *name;
        int artboard;
        bool resets;
    } cases[] = { { "a phone", 0, true }, { "the foldable", 3, true }, { "the generic device", 4, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        select({ c.artboard });
        const auto phone = device(c.artboard);
        auto custom = phone->effectiveOverlayConfig();
        custom.bezelSize = 0.015f;
        custom.zOffset += 0.25f;
        phone->setDynamicOverlayConfig(custom);
        const auto before = DocumentState::of(*viewModel);

        devices().setDeviceStyle(VXDeviceStyle::clay);
        turn();
        const auto styled = device(c.artboard);
        EXPECT_EQ(styled->deviceStyle(), VXDeviceStyle::clay);
        EXPECT_EQ(styled->dynamicOverlayConfig().has_value(), !c.resets);
        EXPECT_EQ(coordinator->undoActionName(), "Device Style");
        const auto after = DocumentState::of(*viewModel);

        coordinator->undo();
        turn();
        EXPECT_DOCUMENT(*viewModel, before);
        ASSERT_TRUE(device(c.artboard)->dynamicOverlayConfig());
        EXPECT_FLOAT_EQ(device(c.artboard)->dynamicOverlayConfig()->zOffset, custom.zOffset);
        EXPECT_EQ(device(c.artboard)->deviceStyle(), VXDeviceStyle::realistic);

        devices(false).setDeviceStyle(VXDeviceStyle::clay);
        turn();
        EXPECT_DOCUMENT(*viewModel, after);
        // The style it already has changes nothing, plane included.
        const bool couldUndo = coordinator->canUndo();
        devices().setDeviceStyle(VXDeviceStyle::clay);
        turn();
        EXPECT_DOCUMENT(*viewModel, after);
        EXPECT_EQ(coordinator->canUndo(), couldUndo);
    }
}

// Rows shown while their device has gone read the defaults: the clay colour is light grey.
TEST_F(DevicesInspectorTest, WithoutADeviceTheClayColourReadsLightGrey)
{
    device(0)->setDeviceStyle(VXDeviceStyle::clay);
    device(0)->setClayColor(Color::rgba(0.2, 0.4, 0.6, 1));
    QWidget window;
    auto *tab = new VXInspectorDevices(viewModel, coordinator, m_ids, {}, &window);
    auto *selector = tab->findChild<DeviceColorSelectorWithHex *>(QStringLiteral("inspector.devices.clayColor"));
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->hexField()->text(), "#336699");
    at(0)->setModels({});
    EXPECT_EQ(devices().clayColor(), Color::rgba(0.8, 0.8, 0.8, 1));
    selector->refresh();
    EXPECT_EQ(selector->hexField()->text(), "#CCCCCC");
}

TEST(DevicesInspectorList, TheListIsThirtyThreePerDeviceBetweenSixtySixAndOneHundredTwenty)
{
    const std::pair<int, int> rows[] = { { 1, 66 }, { 2, 66 }, { 3, 99 }, { 4, 120 }, { 10, 120 } };
    for (const auto &[devices, height] : rows)
        EXPECT_EQ(DevicesInspectorController::deviceListHeight(devices), height) << devices;
}

// The shared frame pictures must look like the style's own drawing, also once a group has
// been drawn at another size, in another palette or in the other direction.
TEST(DevicesGroupBoxDrawing, AGroupDrawsAsTheStyleDoesAfterResizesPaletteAndDirectionChanges)
{
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::Window, QColor(40, 40, 44));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    for (const QString &title : { QStringLiteral("Devices"), QString() }) {
        DevicesGroupBox shared(title);
        QGroupBox plain(title);
        for (const QSize size : { QSize(280, 200), QSize(280, 320), QSize(200, 200) }) {
            shared.resize(size);
            plain.resize(size);
            EXPECT_TRUE(closeTo(shared.grab().toImage(), plain.grab().toImage()))
                << title.toStdString() << size.height();
        }
        shared.setPalette(dark);
        plain.setPalette(dark);
        EXPECT_TRUE(closeTo(shared.grab().toImage(), plain.grab().toImage())) << title.toStdString() << " dark";
        shared.setLayoutDirection(Qt::RightToLeft);
        plain.setLayoutDirection(Qt::RightToLeft);
        EXPECT_TRUE(closeTo(shared.grab().toImage(), plain.grab().toImage()))
            << title.toStdString() << " right to left";
    }
}

TEST_F(DevicesInspectorTest, TheDeviceListAddsSelectsAndDeletesWithItsRowsAndTheDeleteKey)
{
    // A rebuilt tab drops its old widgets once the event is done.
    const auto settle = [this] {
        turn();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto pressKey = [](QWidget *target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *tab = new VXInspectorDevices(viewModel, coordinator, m_ids, {}, &window);
    column->addWidget(tab);
    window.resize(360, 900);
    window.show();
    const auto list = [&] { return window.findChild<QListWidget *>(QStringLiteral("inspector.devicesList")); };
    const auto rowOf = [&](const std::shared_ptr<VXModelInstance> &model) {
        return window.findChild<QWidget *>(
            QStringLiteral("inspector.device.") + model->id().toString(QUuid::WithoutBraces).toUpper());
    };
    const auto activeID = [&] { return DeviceOperations(*viewModel).activeDeviceModelID(at(0)->id()); };
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->height(), 66);

    // Adding from the menu makes the new device the active one, its row the selected one.
    for (int added = 0; added < 2; ++added) {
        auto *item = window.findChild<QAction *>(QStringLiteral("inspector.addDevice.iPhone18ProMax"));
        ASSERT_TRUE(item);
        item->trigger();
        settle();
    }
    ASSERT_EQ(at(0)->models().size(), 3u);
    const auto third = at(0)->models().back();
    EXPECT_EQ(activeID(), third->id());
    EXPECT_EQ(list()->count(), 3);
    EXPECT_EQ(list()->height(), 99);
    auto *thirdRow = rowOf(third);
    ASSERT_TRUE(thirdRow);
    auto *name = thirdRow->findChild<QLabel *>(QStringLiteral("inspector.device.name"));
    EXPECT_EQ(name->text(), VXModelTransforms::displayName(third->assetName()));
    EXPECT_EQ(name->font().weight(), QFont::DemiBold);
    const auto first = at(0)->models().front();
    EXPECT_EQ(rowOf(first)->findChild<QLabel *>(QStringLiteral("inspector.device.name"))->font().weight(),
        list()->font().weight());
    auto *remove = thirdRow->findChild<QToolButton *>(QStringLiteral("inspector.deleteDevice"));
    ASSERT_TRUE(remove);
    ASSERT_TRUE(RichTipModifier::find(remove));
    EXPECT_EQ(RichTipModifier::find(remove)->tip().title, "Delete device");
    // Every part of a row fits the row, and the row the list.
    for (auto *child : thirdRow->findChildren<QWidget *>())
        EXPECT_TRUE(thirdRow->rect().contains(child->geometry())) << child->objectName().toStdString();
    EXPECT_LE(thirdRow->geometry().right(), list()->viewport()->rect().right());
    // The active row's checkmark is a tick, not a filled square.
    auto *check = thirdRow->findChild<QLabel *>(QStringLiteral("inspector.device.checkmark"));
    ASSERT_TRUE(check);
    const QImage tick = check->pixmap().toImage();
    ASSERT_FALSE(tick.isNull());
    int covered = 0;
    for (int y = 0; y < tick.height(); ++y) {
        for (int x = 0; x < tick.width(); ++x)
            covered += tick.pixelColor(x, y).alpha() > 128;
    }
    EXPECT_GT(covered, 0);
    EXPECT_LT(covered, tick.width() * tick.height() / 2);

    // A click on the first row activates its device; the right button, which opens the row's
    // menu, leaves the active device as it is.
    const auto clickRow = [&](int row, Qt::MouseButton button) {
        const QPointF at(list()->visualItemRect(list()->item(row)).center());
        const QPointF global(list()->viewport()->mapToGlobal(at));
        QMouseEvent press(QEvent::MouseButtonPress, at, at, global, button, button, {});
        QApplication::sendEvent(list()->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, button, {}, {});
        QApplication::sendEvent(list()->viewport(), &release);
        settle();
    };
    clickRow(0, Qt::RightButton);
    EXPECT_EQ(activeID(), third->id());
    clickRow(0, Qt::LeftButton);
    EXPECT_EQ(activeID(), first->id());

    // Delete over the selected row deletes its device; the first remaining one is active.
    list()->setFocus();
    pressKey(list(), Qt::Key_Delete);
    settle();
    ASSERT_EQ(at(0)->models().size(), 2u);
    EXPECT_NE(at(0)->models().front()->id(), first->id());
    EXPECT_EQ(activeID(), at(0)->models().front()->id());
    EXPECT_EQ(coordinator->undoActionName(), "Delete Device");
    pressKey(list(), Qt::Key_Backspace);
    settle();
    EXPECT_EQ(at(0)->models().size(), 1u);

    // The last row's delete button leaves the empty state, which is the add menu.
    rowOf(at(0)->models().front())->findChild<QToolButton *>(QStringLiteral("inspector.deleteDevice"))->click();
    settle();
    EXPECT_TRUE(at(0)->models().empty());
    EXPECT_FALSE(list());
    auto *empty = window.findChild<QToolButton *>(QStringLiteral("inspector.addDeviceEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), "Add a Device");
    EXPECT_EQ(empty->height(), 80);
    ASSERT_TRUE(empty->menu());
    EXPECT_EQ(empty->menu()->actions().size(), VXModelTransforms::knownAssetNames().size());
    empty->menu()->actions().front()->trigger();
    settle();
    EXPECT_EQ(at(0)->models().size(), 1u);
    EXPECT_EQ(activeID(), at(0)->models().front()->id());
}

TEST_F(DevicesInspectorTest, ThePositionRowsHaveTheirOwnSymbolsAndTips)
{
    QWidget window;
    auto *tab = new VXInspectorDevices(viewModel, coordinator, m_ids, {}, &window);
    const struct {
        const char *row;
        const char *title;
        const char *symbol;
        const char *message;
    } rows[] = {
        { "inspector.devices.positionx", "Position X", "arrow.left.and.right",
            "Moves the device left or right on the canvas." },
        { "inspector.devices.positiony", "Position Y", "arrow.up.and.down",
            "Moves the device up or down on the canvas." },
        { "inspector.devices.positionz", "Position Z", "view.3d",
            "Controls depth. Use this to move the device closer to the camera or farther away." },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        auto *widget = tab->findChild<QWidget *>(QString::fromLatin1(row.row));
        ASSERT_TRUE(widget);
        // The tip lives on the info glyph beside the title, in the title's own container.
        const RichTipModifier *tip = nullptr;
        for (auto *label : widget->findChildren<QLabel *>()) {
            if (label->text() != QLatin1String(row.title))
                continue;
            if (auto *glyph
                = label->parentWidget()->findChild<RichTipInfoGlyph *>(QString(), Qt::FindDirectChildrenOnly))
                tip = RichTipModifier::find(glyph);
        }
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->tip().title, row.title);
        EXPECT_EQ(tip->tip().message.value_or(QString()), QString::fromLatin1(row.message));
        EXPECT_EQ(tip->tip().icon.value_or(QString()), QString::fromLatin1(row.symbol));
    }
}

// The style and shadow rows name themselves as designed and explain themselves from the
// glyph beside their titles; their number fields are the tab's wider ones.
TEST_F(DevicesInspectorTest, TheStyleAndShadowRowsCarryTheirTitlesAndTips)
{
    devices().setCastsShadow(true);
    turn();
    QWidget window;
    auto *tab = new VXInspectorDevices(viewModel, coordinator, m_ids, {}, &window);
    const auto tipBeside = [&](const QString &title) -> std::optional<RichTipContent> {
        for (auto *label : tab->findChildren<QLabel *>()) {
            if (label->text() != title)
                continue;
            if (auto *glyph
                = label->parentWidget()->findChild<RichTipInfoGlyph *>(QString(), Qt::FindDirectChildrenOnly))
                if (const auto *tip = RichTipModifier::find(glyph))
                    return tip->tip();
        }
        return std::nullopt;
    };
    const struct {
        const char *title;
        const char *tipTitle;
        const char *messageStart;
    } rows[] = {
        { "Device Style", "Device Style Options", "Realistic: Full 3D device model" },
        { "Cast Shadow", "Device Shadow", "Casts a soft shadow from the devices onto the background." },
        { "Angle", "Shadow Angle", "The direction the shadow falls." },
        { "Distance", "Shadow Distance", "How far the shadow is offset from the devices." },
        { "Softness", "Shadow Softness", "How diffuse the shadow edge is" },
        { "Opacity", "Shadow Opacity", "How dark the shadow is." },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.title);
        const auto tip = tipBeside(QString::fromLatin1(row.title));
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->title, row.tipTitle);
        EXPECT_TRUE(tip->message.value_or(QString()).startsWith(QLatin1String(row.messageStart)));
    }
    EXPECT_FALSE(tipBeside(QStringLiteral("Shadow Color")));
    EXPECT_TRUE(tab->findChild<QWidget *>(QStringLiteral("inspector.colorHex")));
    auto *opacity = tab->findChild<VXInspectorSliderRow *>(QStringLiteral("inspector.shadowOpacity"));
    ASSERT_TRUE(opacity);
    EXPECT_EQ(opacity->valueField()->width(), 80);
    EXPECT_EQ(opacity->valueField()->text(), "35") << "whole per cent, no unit";
}

// Built without a coordinator, every row takes the verb its step takes: the document ends
// as the step left it, with the same guards, and nothing is left to undo.
TEST_F(DevicesInspectorTest, WithoutACoordinatorEveryRowWritesWhatItsStepWrites)
{
    const QString glacier = QStringLiteral("iphone18pro.glacier.v1");
    const struct {
        const char *name;
        int artboard;
        std::function<void(DevicesInspectorController &)> edit;
        bool changes;
    } rows[] = {
        { "finish", 2, [&](DevicesInspectorController &c) { c.setFinish(glacier); }, true },
        { "finish the device does not offer", 0, [&](DevicesInspectorController &c) { c.setFinish(glacier); }, false },
        { "cutout", 2, [](DevicesInspectorController &c) { c.setCameraCutout(false); }, true },
        { "style", 0, [](DevicesInspectorController &c) { c.setDeviceStyle(VXDeviceStyle::clay); }, true },
        { "clay colour", 0, [](DevicesInspectorController &c) { c.setClayColor(Color::rgba(1, 0, 0, 1)); }, true },
        { "offset", 0, [](DevicesInspectorController &c) { c.setShownPosition(1, 0.2); }, true },
        { "scale", 0, [](DevicesInspectorController &c) { c.setShownScale(1.5); }, true },
        { "shadow", 0, [](DevicesInspectorController &c) { c.setCastsShadow(false); }, true },
        { "shadow colour", 0, [](DevicesInspectorController &c) { c.setShadowColor(Color::rgba(0, 0, 1, 1)); }, true },
        { "a device that is not there", 0, [](DevicesInspectorController &c) { c.deleteDevice(QUuid::createUuid()); },
            false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        select({ row.artboard });
        const auto before = DocumentState::of(*viewModel);
        auto withUndo = devices();
        row.edit(withUndo);
        settleMerges();
        turn();
        const auto after = DocumentState::of(*viewModel);
        EXPECT_EQ(DocumentState::differences(before, after).isEmpty(), !row.changes);
        if (row.changes) {
            coordinator->undo();
            settleMerges();
            turn();
            EXPECT_DOCUMENT(*viewModel, before);
        }
        const bool couldUndo = coordinator->canUndo();
        auto withoutUndo = devices(false);
        row.edit(withoutUndo);
        settleMerges();
        turn();
        EXPECT_DOCUMENT(*viewModel, after);
        EXPECT_EQ(coordinator->canUndo(), couldUndo);
    }
}

// Another artboard with the same devices is shown in the tab already there: its values, its
// rows bound to its devices, edits and undo on it alone, and the tab drawn as a new one is.
TEST_F(DevicesInspectorTest, AnotherArtboardWithTheSameDevicesIsShownInTheSameTabWithItsOwnValues)
{
    auto artboards = viewModel->artboards();
    artboards.push_back(board(QStringLiteral("Twin"), 4, 6));
    viewModel->setArtboards(artboards);
    const auto home = at(0);
    const auto twin = at(4);
    // The scene mirrors the stored x: 0.2 shown.
    twin->models().front()->setPositionOffset({ -0.2f, 0, 0 });
    const auto settle = [this] {
        turn();
        QApplication::processEvents();
        turn();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    InspectorEditors editors;
    editors.insert(VXDetailSection::transform, [](const InspectorContext &context) -> QWidget * {
        VXInspectorDevices::Services services;
        services.makeCallouts
            = [](const std::shared_ptr<VXCanvasViewModel> &vm, const std::shared_ptr<UndoCoordinator> &undo,
                  const QUuid &artboardID, const QUuid &modelID) -> QWidget * {
            return new VXCalloutsArea(vm, undo, artboardID, modelID, [](VXCalloutCropSheet *) {});
        };
        return new VXInspectorDevices(context.viewModel, context.undo, context.artboardIDs, std::move(services));
    });
    const auto inspectorWindow = [&](QWidget &window) {
        window.resize(320, 1400);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *inspector = new VXInspectorArtboard(viewModel, coordinator, editors);
        layout->addWidget(inspector);
        window.show();
        return inspector;
    };
    const auto positionX = [](QWidget *tab) {
        auto *row = tab->findChild<VXInspectorSliderRow *>(QStringLiteral("inspector.devices.positionx"));
        return row ? row->valueField()->text() : QStringLiteral("none");
    };
    const auto offersLocalizations = [](QWidget *tab) {
        auto *button = tab->findChild<QWidget *>(QStringLiteral("inspector.screen.primary.applyToAllLocalizations"));
        return button && button->isVisibleTo(tab);
    };
    const auto rowOf = [](QWidget *tab, const std::shared_ptr<VXArtboard> &artboard) {
        return tab->findChild<QWidget *>(QStringLiteral("inspector.device.")
            + artboard->models().front()->id().toString(QUuid::WithoutBraces).toUpper());
    };
    viewModel->setInspectorActiveSection(VXDetailSection::transform);
    select({ 0 });
    QWidget window;
    auto *inspector = inspectorWindow(window);
    settle();
    QPointer<VXInspectorDevices> tab = qobject_cast<VXInspectorDevices *>(inspector->editor());
    ASSERT_TRUE(tab);
    tab->controller().setShownPosition(0, 0.1);
    settle();
    EXPECT_EQ(positionX(tab), QStringLiteral("0.100"));
    ASSERT_TRUE(rowOf(tab, home));
    EXPECT_TRUE(offersLocalizations(tab)) << "Home has a German variant";

    select({ 4 });
    settle();
    ASSERT_TRUE(tab) << "the tab stays for the same devices";
    ASSERT_EQ(inspector->editor(), tab.data());
    EXPECT_EQ(tab->controller().artboardIDs(), QList<QUuid> { twin->id() });
    EXPECT_EQ(positionX(tab), QStringLiteral("0.200"));
    EXPECT_TRUE(rowOf(tab, twin));
    EXPECT_FALSE(rowOf(tab, home));
    auto *callouts = tab->findChild<VXCalloutsArea *>();
    ASSERT_TRUE(callouts);
    EXPECT_EQ(callouts->controller().device(), twin->models().front()) << "the callouts are the twin's";

    // Drawn as a tab made for the twin is.
    {
        QWidget fresh;
        auto *other = inspectorWindow(fresh);
        settle();
        ASSERT_TRUE(other->editor());
        EXPECT_FALSE(offersLocalizations(other->editor())) << "the twin has no localizations";
        EXPECT_FALSE(offersLocalizations(tab));
        EXPECT_TRUE(closeTo(tab->grab().toImage(), other->editor()->grab().toImage()))
            << tab->size().width() << "×" << tab->size().height() << " against " << other->editor()->width() << "×"
            << other->editor()->height();
    }

    // Edits through the kept tab go to the twin alone, and undo there.
    const float homeX = home->models().front()->positionOffset().x;
    tab->controller().setShownPosition(0, 0.3);
    settleMerges();
    EXPECT_FLOAT_EQ(twin->models().front()->positionOffset().x, -0.3f);
    EXPECT_FLOAT_EQ(home->models().front()->positionOffset().x, homeX);
    EXPECT_FLOAT_EQ(homeX, -0.1f);
    manager->undo();
    settle();
    EXPECT_FLOAT_EQ(twin->models().front()->positionOffset().x, -0.2f);
    EXPECT_FLOAT_EQ(home->models().front()->positionOffset().x, homeX);
    EXPECT_EQ(positionX(tab), QStringLiteral("0.200"));

    // Back on Home with a value typed but not committed on the twin: Home's own values,
    // drawn as a tab made for Home is.
    auto *field = tab->findChild<VXInspectorSliderRow *>(QStringLiteral("inspector.devices.positionx"))->valueField();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    field->selectAll();
    for (const QChar typed : QStringLiteral("0.45")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(typed));
        QApplication::sendEvent(field, &press);
    }
    ASSERT_TRUE(field->isModified());
    select({ 0 });
    settle();
    ASSERT_TRUE(tab);
    EXPECT_EQ(inspector->editor(), tab.data());
    EXPECT_EQ(positionX(tab), QStringLiteral("0.100"));
    EXPECT_FLOAT_EQ(home->models().front()->positionOffset().x, homeX);
    EXPECT_TRUE(rowOf(tab, home));
    EXPECT_TRUE(offersLocalizations(tab));
    {
        QWidget fresh;
        auto *other = inspectorWindow(fresh);
        settle();
        ASSERT_TRUE(other->editor());
        EXPECT_TRUE(closeTo(tab->grab().toImage(), other->editor()->grab().toImage()));
    }
}

namespace {

void sendKey(QWidget *target, int key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// As a person's click: a control that takes the focus on a click takes it first.
void clickAsAPerson(QWidget *target)
{
    if (target->focusPolicy() & Qt::ClickFocus)
        target->setFocus(Qt::MouseFocusReason);
    const QPointF centre = QRectF(target->rect()).center();
    QMouseEvent press(
        QEvent::MouseButtonPress, centre, target->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(
        QEvent::MouseButtonRelease, centre, target->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

} // namespace

// Each field of the Devices tab after a value is typed into it, then Return, Tab, a click
// on a pose or on another tab; and text that does not parse, then Return.
TEST_F(DevicesInspectorTest, ATypedValueCommitsOrStaysAsItsFieldSaysWhenTheUserMovesOn)
{
    enum class Then { returnKey, tabAway, pose, otherTab };
    const struct {
        const char *field;
        const char *typed;
        float stored; // as the model keeps the typed value
        QString shownAfterReturn;
        bool commitsOnFocusLoss;
        const char *step;
    } fields[] = {
        { "hinge angle", "112.5", 112.5f, QStringLiteral("112.5"), false, "Hinge Angle" },
        { "position x", "0.25", -0.25f, QStringLiteral("0.250"), true, nullptr },
        // Typed beyond its range, a rotation is held to the bound.
        { "rotation y", "200", float(180 * 3.141592653589793 / 180), QStringLiteral("180"), true, nullptr },
    };
    const auto stored = [this](const char *field) {
        const auto duo = device(3);
        if (qstrcmp(field, "hinge angle") == 0)
            return duo->hingeAngleDeg().value_or(-1);
        return qstrcmp(field, "position x") == 0 ? duo->positionOffset().x : duo->rotationEuler().y;
    };
    for (const auto &f : fields) {
        for (const Then then : { Then::returnKey, Then::tabAway, Then::pose, Then::otherTab }) {
            SCOPED_TRACE(::testing::Message() << f.field << ", then " << int(then));
            openFixture();
            viewModel->setInspectorActiveSection(VXDetailSection::transform);
            select({ 3 });
            device(3)->setHingeAngleDeg(90.0f);
            InspectorEditors editors;
            editors.insert(VXDetailSection::transform, [](const InspectorContext &context) -> QWidget * {
                return new VXInspectorDevices(context.viewModel, context.undo, context.artboardIDs, {});
            });
            QWidget window;
            window.resize(320, 1400);
            auto *layout = new QVBoxLayout(&window);
            auto *inspector = new VXInspectorArtboard(viewModel, coordinator, editors);
            layout->addWidget(inspector);
            window.show();
            window.activateWindow();
            QApplication::processEvents();
            turn();
            QPointer<QWidget> tab = inspector->editor();
            ASSERT_TRUE(tab);
            QLineEdit *field = qstrcmp(f.field, "hinge angle") == 0
                ? tab->findChild<QLineEdit *>(QStringLiteral("inspector.hingeAngle"))
                : tab->findChild<VXInspectorSliderRow *>(
                         QStringLiteral("inspector.devices.") + QString::fromLatin1(f.field).remove(u' '))
                      ->valueField();
            ASSERT_TRUE(field);
            const float before = stored(f.field);
            const bool hadSteps = coordinator->canUndo();

            field->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(field->hasFocus());
            field->selectAll();
            for (const QChar c : QString::fromLatin1(f.typed))
                sendKey(field, c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.unicode()), QString(c));
            ASSERT_EQ(field->text(), QLatin1String(f.typed));
            bool committed = false;
            switch (then) {
            case Then::returnKey:
                sendKey(field, Qt::Key_Return);
                committed = true;
                break;
            case Then::tabAway:
                sendKey(field, Qt::Key_Tab);
                EXPECT_FALSE(field->hasFocus());
                committed = f.commitsOnFocusLoss;
                break;
            case Then::pose: {
                const auto current = VXDevicePoseCatalog::currentPreset(*device(3));
                QPushButton *other = nullptr;
                for (auto *button : tab->findChildren<QPushButton *>(QRegularExpression("^inspector\\.devicePose\\.")))
                    if (button->isCheckable() && !button->isChecked())
                        other = button;
                ASSERT_TRUE(other);
                clickAsAPerson(other);
                turn();
                EXPECT_NE(VXDevicePoseCatalog::currentPreset(*device(3)), current) << "the pose applied";
                // The typed value is the step under the pose's own.
                coordinator->undo();
                turn();
                committed = true;
                break;
            }
            case Then::otherTab:
                clickAsAPerson(inspector->tabBar()->buttons().at(0));
                turn();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_FALSE(tab) << "the Devices tab is gone";
                committed = f.commitsOnFocusLoss;
                break;
            }
            turn();
            if (committed) {
                EXPECT_FLOAT_EQ(stored(f.field), f.stored);
                if (f.step) {
                    EXPECT_EQ(coordinator->undoActionName(), f.step);
                }
                coordinator->undo();
                turn();
                EXPECT_FLOAT_EQ(stored(f.field), before) << "one step undoes the typed value";
            } else {
                EXPECT_FLOAT_EQ(stored(f.field), before);
                EXPECT_EQ(coordinator->canUndo(), hadSteps);
            }
            if (then == Then::returnKey) {
                coordinator->redo();
                turn();
                EXPECT_EQ(field->text(), f.shownAfterReturn);
            }
            if (then == Then::tabAway && !f.commitsOnFocusLoss) {
                EXPECT_EQ(field->text(), QLatin1String(f.typed)) << "the typed text stays until the next refresh";
            }

            // Text that does not parse goes back to the value on Return and changes nothing.
            if (then == Then::returnKey || then == Then::tabAway) {
                const float now = stored(f.field);
                const bool couldUndo = coordinator->canUndo();
                const QString undoName = coordinator->undoActionName();
                field->setFocus(Qt::MouseFocusReason);
                field->selectAll();
                for (const QChar c : QStringLiteral("abc"))
                    sendKey(field, Qt::Key_A + (c.unicode() - 'a'), QString(c));
                sendKey(field, Qt::Key_Return);
                turn();
                EXPECT_FLOAT_EQ(stored(f.field), now);
                EXPECT_EQ(coordinator->canUndo(), couldUndo);
                EXPECT_EQ(coordinator->undoActionName(), undoName);
                EXPECT_NE(field->text(), QStringLiteral("abc")) << "reverted to the value";
                EXPECT_FALSE(field->text().isEmpty());
            }
        }
    }
}

// Each pose tile shows its whole title, on two lines where one is too narrow, and the tiles
// of the grid are of one height whatever their titles; the foldable's six stand in three
// columns where the grid has room for them.
TEST_F(DevicesInspectorTest, PoseTilesShowTheirWholeTitles)
{
    for (const int artboard : { 2, 3 }) {
        for (const int width : { 420, 280 }) {
            SCOPED_TRACE(::testing::Message() << "artboard " << artboard << " at " << width);
            select({ artboard });
            QWidget window;
            window.resize(width, 1400);
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new VXInspectorDevices(viewModel, coordinator, m_ids, {}));
            window.show();
            QApplication::processEvents();
            const auto tiles = window.findChildren<DevicePoseTile *>();
            ASSERT_EQ(size_t(tiles.size()), VXDevicePoseCatalog::presets(device(artboard)->assetName()).size());
            ASSERT_GE(tiles.size(), 4);
            for (const DevicePoseTile *tile : tiles) {
                const QString shown = tile->shownLines().join(QLatin1Char(' '));
                EXPECT_EQ(shown, tile->text());
                EXPECT_FALSE(shown.contains(QChar(0x2026)));
                EXPECT_LE(tile->shownLines().size(), 2);
                EXPECT_EQ(tile->height(), tiles.front()->height()) << "both lines' room is kept";
                EXPECT_EQ(tile->accessibleName(), tile->text());
            }
            auto *grid = window.findChild<DevicePoseGrid *>();
            ASSERT_TRUE(grid);
            const int columns = tiles.size() == 6 && grid->width() >= DevicePoseGrid::threeColumnWidth ? 3 : 2;
            EXPECT_EQ(grid->columns(), columns);
            EXPECT_EQ(tiles.size() == 6 && width == 420, columns == 3) << grid->width();
            const int rows = int(tiles.size() + columns - 1) / columns;
            EXPECT_GE(grid->height(), rows * tiles.front()->height()) << "every row has its room";
        }
    }
}
