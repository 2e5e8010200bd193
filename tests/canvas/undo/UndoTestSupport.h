#pragma once

#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/ArtboardUndoSnapshot.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <queue>
#include <tuple>

// The whole document as values, for comparing a state before and after an edit field by
// field. Artboards are put in a canonical order and compared without their identifiers
// (an undone deletion re-creates them under new ones); a variant names its base by that
// order. Devices and blocks keep their identifiers and are compared with them.
struct DocumentState {
    struct Artboard {
        ArtboardUndoSnapshot values;
        std::optional<VXVariation> variation;
        // The canonical place of the base, for a variant.
        std::optional<int> parent;
        QUuid id;
    };
    std::vector<Artboard> artboards;

    static DocumentState of(const VXCanvasViewModel &viewModel)
    {
        DocumentState state;
        for (const auto &artboard : viewModel.artboards())
            state.artboards.push_back({ makeSnapshot(*artboard), artboard->variation(), std::nullopt, artboard->id() });
        const auto sortKey = [](const Artboard &a) {
            return std::make_tuple(a.values.sequenceIndex.value_or(1 << 30), a.values.name,
                a.values.languageCode.value_or(QString()), a.variation.has_value(), a.values.position.x);
        };
        std::ranges::stable_sort(
            state.artboards, [&](const Artboard &a, const Artboard &b) { return sortKey(a) < sortKey(b); });
        for (auto &artboard : state.artboards) {
            const auto live = viewModel.artboard(artboard.id);
            if (!live || !live->parentID())
                continue;
            for (size_t i = 0; i < state.artboards.size(); ++i) {
                if (state.artboards[i].id == *live->parentID())
                    artboard.parent = int(i);
            }
        }
        return state;
    }

    // One line per differing field, "artboard 2 name"; empty when the states are equal.
    static QStringList differences(const DocumentState &a, const DocumentState &b)
    {
        QStringList lines;
        if (a.artboards.size() != b.artboards.size()) {
            lines << QStringLiteral("artboard count %1 != %2").arg(a.artboards.size()).arg(b.artboards.size());
            return lines;
        }
        for (size_t i = 0; i < a.artboards.size(); ++i) {
            const Artboard &x = a.artboards[i];
            const Artboard &y = b.artboards[i];
            const auto check = [&](const char *field, bool same) {
                if (!same)
                    lines << QStringLiteral("artboard %1 (%2) %3").arg(i).arg(x.values.name, QLatin1String(field));
            };
            const ArtboardUndoSnapshot &p = x.values;
            const ArtboardUndoSnapshot &q = y.values;
            check("variation", x.variation == y.variation);
            check("parent", x.parent == y.parent);
            check("name", p.name == q.name);
            check("sequenceIndex", p.sequenceIndex == q.sequenceIndex);
            check("spanDevicesEnabled", p.spanDevicesEnabled == q.spanDevicesEnabled);
            check("position", p.position == q.position);
            check("size", p.size == q.size);
            check("backgroundStyle", p.backgroundStyle == q.backgroundStyle);
            check("shadowStyle", p.shadowStyle == q.shadowStyle);
            check("dynamicBackground", p.dynamicBackground == q.dynamicBackground);
            check("models",
                std::ranges::equal(p.models, q.models, [](const auto &m, const auto &n) { return *m == *n; }));
            check("textBlocks", p.textBlocks == q.textBlocks);
            check("sizePresetID", p.sizePresetID == q.sizePresetID);
            check("assetPurpose", p.assetPurpose == q.assetPurpose);
            check("imageBlocks", p.imageBlocks == q.imageBlocks);
            check("cameraProjection", p.cameraProjection == q.cameraProjection);
            check("perspectiveFOVDeg", p.perspectiveFOVDeg == q.perspectiveFOVDeg);
            check("orthoHeight", p.orthoHeight == q.orthoHeight);
            check("linkTextStyles", p.linkTextStyles == q.linkTextStyles);
            check("linkBackground", p.linkBackground == q.linkBackground);
            check("linkImages", p.linkImages == q.linkImages);
            check("linkCallouts", p.linkCallouts == q.linkCallouts);
        }
        return lines;
    }
};

// Fails with the differing fields when the view model's document is not `expected`.
#define EXPECT_DOCUMENT(viewModel, expected)                                                                           \
    EXPECT_EQ(DocumentState::differences(DocumentState::of(viewModel), expected).join(u'\n').toStdString(), "")

// A view model over a fake engine with a coordinator bound to a window's undo manager,
// everything on one manual scheduler.
class UndoTest : public ::testing::Test
{
public:
    void SetUp() override { bind(); }

    void open(VXCanvasViewModel::ArtboardList artboards)
    {
        viewModel = GlimmetDocument::startViewModel(engine, std::move(artboards), false, { scheduler, queue });
        // Laid out as the view model lays rows out, so that a relayout moves nothing.
        ArtboardRowWrites(*viewModel).layoutArtboardRows();
        bind();
    }
    void bind()
    {
        coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, [this] { ++beeps; } });
        coordinator->bindUndoManager(manager);
        viewModel->setUndoCoordinator(coordinator);
    }
    // The event loop turns: the step of this turn's registrations closes.
    void turn() { scheduler->runPending(); }
    // Main-thread work runs while work on the thread pool (an import preparing its file)
    // finishes; false when the condition does not hold within a generous bound.
    bool settle(const std::function<bool()> &condition)
    {
        QDeadlineTimer deadline(TestSupport::hangBound);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            turn();
            QCoreApplication::processEvents();
            QThread::yieldCurrentThread();
        }
        turn();
        return true;
    }

    static std::shared_ptr<VXArtboard> board(
        const QString &name, qint64 index, float x = 0, const QString &asset = QStringLiteral("iPhone16Pro"))
    {
        VXArtboard::Init init;
        init.name = name;
        init.sequenceIndex = index;
        init.position = { x, 0, 0 };
        init.size = { 1.6f, 3.2f };
        init.textBlocks = { VXTextBlock::makeDefault(QStringLiteral("title"), 0, name + QStringLiteral(" title")),
            VXTextBlock::makeDefault(QStringLiteral("subtitle"), 1, QStringLiteral("Fast")) };
        init.models = { std::make_shared<VXModelInstance>(asset) };
        VXImageBlock photo;
        photo.role = QStringLiteral("Photo");
        photo.ref = ImageRef::document(QStringLiteral("photo.png"));
        photo.xPct = 40;
        photo.scalePct = 60;
        VXImageBlock plain; // at the reset placement
        plain.role = QStringLiteral("Plain");
        plain.index = 1;
        plain.ref = ImageRef::document(QStringLiteral("plain.png"));
        init.imageBlocks = { photo, plain };
        auto artboard = VXArtboard::make(std::move(init));
        artboard->setShadowStyle(VXShadowStyle {});
        return artboard;
    }
    // A rectangle that shows its baked picture "shape.png".
    static VXImageBlock rectangle(qint64 index)
    {
        VXImageBlock shape;
        shape.role = QStringLiteral("Rectangle 1");
        shape.index = index;
        shape.ref = ImageRef::document(QStringLiteral("shape.png"));
        shape.shape = VXShapeRecipe {};
        shape.shape->kindRaw = QStringLiteral("rectangle");
        shape.shape->bakedAssetName = QStringLiteral("shape.png");
        return shape;
    }
    static std::shared_ptr<VXArtboard> variant(const std::shared_ptr<VXArtboard> &base, const QString &language)
    {
        VXArtboard::Init init;
        init.name = base->name();
        init.parentID = base->id();
        init.variation = VXVariation { VXVariationKind::language, language };
        init.sequenceIndex = base->sequenceIndex();
        init.position = base->position();
        init.size = base->size();
        init.textBlocks = base->textBlocks();
        init.imageBlocks = base->imageBlocks();
        // The variant's devices are copies of its base's, under the same identifiers.
        for (const auto &device : base->models())
            init.models.push_back(device->duplicate());
        auto v = VXArtboard::make(std::move(init));
        auto blocks = v->textBlocks();
        blocks.front().translatedString = language + QStringLiteral(" translation");
        // Unlinked, with a look of its own, so that linking changes something.
        blocks.front().color = Color::rgba(0.2, 0.2, 0.8, 1);
        v->setTextBlocks(blocks);
        auto images = v->imageBlocks();
        if (!images.empty()) {
            images.front().xPct = 10;
            v->setImageBlocks(images);
        }
        v->setBackgroundStyle(VXArtboardBackgroundStyle::linearGradient(Color::black(), Color::white()));
        for (size_t i = 0; i < base->models().size(); ++i) {
            const auto &baseDevice = base->models()[i];
            if (baseDevice->callouts().empty())
                baseDevice->setCallouts({ VXCallout {} });
            auto callouts = baseDevice->callouts();
            for (VXCallout &callout : callouts)
                callout.scale = 2;
            v->models()[i]->setCallouts(callouts);
        }
        v->setLinkTextStyles(false);
        v->setLinkImages(false);
        v->setLinkCallouts(false);
        v->setLinkBackground(false);
        return v;
    }
    // Three screenshots of one group, the first with a German variant; the second shows
    // a device with finishes, the third the foldable.
    void openFixture()
    {
        auto home = board(QStringLiteral("Home"), 1, 0);
        auto list = board(QStringLiteral("List"), 2, 2, QStringLiteral("iPhone18ProMax"));
        auto detail = board(QStringLiteral("Detail"), 3, 4, QStringLiteral("iPhoneDuo"));
        open({ home, variant(home, QStringLiteral("de")), list, detail });
    }
    [[nodiscard]] std::shared_ptr<VXArtboard> at(int index) const { return viewModel->artboards().at(size_t(index)); }

    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeThumbnailQueue> queue = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<VXCanvasViewModel> viewModel = GlimmetDocument::startViewModel(engine, { scheduler, queue });
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator;
    int beeps = 0;
};
