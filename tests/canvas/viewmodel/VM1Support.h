/*
 * Builds artboards and opens view models over fake services, so that view-model tests control
 * deferred work and can inspect what the engine was told. A test makes artboards with the static
 * builders, hands them to the fixture's open function and drives the result through the scheduler,
 * queue and engine. Those three objects belong to the fixture, so view models opened in one test
 * share them.
 */
#pragma once

#include "FakeRenderEngine.h"
#include "FakeThumbnailQueue.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "platform/Observation.h"
#include "tests/support/ChangeRecorder.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <set>
#include <string>

// Artboards and a view model over fakes, for the view-model tests.
struct VM1Board {
    static std::shared_ptr<VXArtboard> base(std::optional<QString> preset = std::nullopt, float x = 0,
        std::optional<qint64> index = std::nullopt, float width = 1.6f)
    {
        VXArtboard::Init init;
        init.sizePresetID = std::move(preset);
        init.position = { x, 0, 0 };
        init.size = { width, 3.2f };
        init.sequenceIndex = index;
        return VXArtboard::make(std::move(init));
    }
    // The variant takes its placement, size, order and name from the source and points back to it
    // through parentID. Devices are not copied, so a test that needs them on the variant sets them
    // itself.
    static std::shared_ptr<VXArtboard> variant(const std::shared_ptr<VXArtboard> &of, const QString &language = "de")
    {
        VXArtboard::Init init;
        init.sizePresetID = of->sizePresetID();
        init.assetPurpose = of->assetPurpose();
        init.parentID = of->id();
        init.variation = VXVariation { VXVariationKind::language, language };
        init.position = of->position();
        init.size = of->size();
        init.sequenceIndex = of->sequenceIndex();
        init.name = of->name();
        return VXArtboard::make(std::move(init));
    }
    static VXCanvasViewModel::ArtboardList many(int count, std::optional<QString> preset = std::nullopt)
    {
        VXCanvasViewModel::ArtboardList list;
        // Boards start 2 units apart and are 1.6 wide, which leaves gaps of 0.4: a count of 3
        // gives x = 0, 2 and 4.
        for (int i = 0; i < count; ++i)
            list.push_back(base(preset, float(i) * 2));
        return list;
    }
};

inline const QString iphone = QStringLiteral("app_store_iphone");
inline const QString ipad = QStringLiteral("app_store_ipad");

class VM1Test : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeThumbnailQueue> queue = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();

    VXCanvasViewModel::Services services() const { return { scheduler, queue }; }
    std::shared_ptr<VXCanvasViewModel> makeNew() { return GlimmetDocument::startViewModel(engine, services()); }
    std::shared_ptr<VXCanvasViewModel> open(VXCanvasViewModel::ArtboardList artboards, bool layout = false)
    {
        return GlimmetDocument::startViewModel(engine, std::move(artboards), layout, services());
    }
};

inline QSet<VXSelection> selectionOf(std::initializer_list<std::shared_ptr<VXArtboard>> artboards)
{
    // Being a set, the result ignores argument order and counts a repeated artboard once.
    QSet<VXSelection> set;
    for (const auto &a : artboards)
        set.insert(VXSelection::artboard(a->id()));
    return set;
}
