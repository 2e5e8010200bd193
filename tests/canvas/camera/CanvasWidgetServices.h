#pragma once

#include "platform/ManualScheduler.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"

#include <memory>

// What a canvas widget test stands on: a hand-run scheduler, a fake engine and thumbnail
// queue, and motion reduced or not. A fixture derives from it first, so its own members
// may use these.
struct CanvasWidgetServices {
    explicit CanvasWidgetServices(bool reduceMotion)
        : ui([this, reduceMotion](UiServices &s) {
            s.scheduler = scheduler;
            s.reduceMotion = [reduceMotion] { return reduceMotion; };
        })
    {
    }

    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeThumbnailQueue> queue = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    ScopedServices<UiServices> ui;
};
