#include "StudioFixture.h"
#include "templates/CanvasViewModelService.h"

namespace {

class CanvasViewModelServiceTest : public StudioFixture
{
protected:
    CanvasViewModelService service;
    std::shared_ptr<FakeRenderEngine> otherEngine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<VXCanvasViewModel> other
        = VXCanvasViewModel::make(otherEngine, { scheduler, std::make_shared<FakeThumbnailQueue>() });

    void clearCalls()
    {
        engine->calls.clear();
        otherEngine->calls.clear();
    }
};

} // namespace

TEST_F(CanvasViewModelServiceTest, OnlyTheActiveDocumentsEngineRenders)
{
    service.registerViewModel(viewModel);
    EXPECT_EQ(service.activeViewModel(), viewModel);
    service.registerViewModel(other);
    // A second registration leaves the first active.
    EXPECT_EQ(service.activeViewModel(), viewModel);
    clearCalls();
    service.activate(other);
    EXPECT_EQ(engine->calls, QStringList { "pause" });
    EXPECT_EQ(otherEngine->calls, QStringList { "resume" });

    // Closing an inactive window leaves the active one; closing the active one hands over.
    service.unregisterViewModel(*viewModel);
    EXPECT_EQ(service.activeViewModel(), other);
    service.registerViewModel(viewModel);
    service.activate(viewModel);
    service.unregisterViewModel(*viewModel);
    EXPECT_EQ(service.activeViewModel(), other);
    service.unregisterViewModel(*other);
    EXPECT_FALSE(service.activeViewModel());
}

TEST_F(CanvasViewModelServiceTest, ResigningKeepsTheModelWhileTheApplicationStaysInFront)
{
    service.registerViewModel(viewModel);
    service.handleWindowResignedKey(true);
    EXPECT_EQ(service.activeViewModel(), viewModel);
    clearCalls();
    service.handleWindowResignedKey(false);
    EXPECT_FALSE(service.activeViewModel());
    EXPECT_EQ(engine->calls, QStringList { "pause" });
}
