/*
 * Checks which registered view model the service treats as active, and that engines pause and
 * resume as this changes. Two view models, each with a fake engine that records its calls by name,
 * stand for two document windows. Registering ties a view model to its engine; after that,
 * activation, unregistering and a window's loss of main status decide which one is active.
 */
#include "StudioFixture.h"
#include "canvas/GlimmetDocument.h"
#include "templates/CanvasViewModelService.h"

namespace {

// This application in front, as the desktop reports it while one of its windows has focus.
class InFront final : public ApplicationActivation
{
public:
    bool isApplicationActive() const override { return active; }
    std::optional<Application> frontmostApplication() const override
    {
        return active ? std::optional(Application { bundleIdentifier, QStringLiteral("Glimmet") }) : std::nullopt;
    }
    std::optional<QString> ownBundleIdentifier() const override { return bundleIdentifier; }
    // Keeps no handler, so changing the flag below announces nothing; a test must call the service
    // itself afterwards.
    Cancellable observe(Handlers) override { return {}; }
    bool active = true;
};

class CanvasViewModelServiceTest : public StudioFixture
{
protected:
    std::shared_ptr<InFront> activation = std::make_shared<InFront>();
    // Members are built in order of declaration: activation has to stand before the service, and
    // otherEngine before the view model that starts on it.
    CanvasViewModelService service { activation };
    std::shared_ptr<FakeRenderEngine> otherEngine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<VXCanvasViewModel> other
        = GlimmetDocument::startViewModel(otherEngine, { scheduler, std::make_shared<FakeThumbnailQueue>() });

    // Call this right before the step under test, as the expectations compare whole call lists and
    // earlier calls would break them.
    void clearCalls()
    {
        engine->calls.clear();
        otherEngine->calls.clear();
    }
};

} // namespace

TEST_F(CanvasViewModelServiceTest, OnlyTheActiveDocumentsEngineRenders)
{
    service.registerViewModel(viewModel, engine);
    EXPECT_EQ(service.activeViewModel(), viewModel);
    service.registerViewModel(other, otherEngine);
    // A second registration leaves the first active.
    EXPECT_EQ(service.activeViewModel(), viewModel);
    clearCalls();
    service.activate(other);
    EXPECT_EQ(engine->calls, QStringList { "pause" });
    EXPECT_EQ(otherEngine->calls, QStringList { "resume" });

    // Closing an inactive window leaves the active one; closing the active one hands over.
    service.unregisterViewModel(*viewModel);
    EXPECT_EQ(service.activeViewModel(), other);
    // Registering again does not take over from the other view model, so it has to be activated
    // explicitly before its closing can test the handover.
    service.registerViewModel(viewModel, engine);
    service.activate(viewModel);
    service.unregisterViewModel(*viewModel);
    EXPECT_EQ(service.activeViewModel(), other);
    service.unregisterViewModel(*other);
    EXPECT_FALSE(service.activeViewModel());
}

TEST_F(CanvasViewModelServiceTest, ResigningKeepsTheModelWhileTheApplicationStaysInFront)
{
    service.registerViewModel(viewModel, engine);
    service.handleWindowResignedMain();
    EXPECT_EQ(service.activeViewModel(), viewModel);
    clearCalls();
    // Resigning with the flag still set changed nothing above; the same call now drops the active
    // model and pauses its engine.
    activation->active = false;
    service.handleWindowResignedMain();
    EXPECT_FALSE(service.activeViewModel());
    EXPECT_EQ(engine->calls, QStringList { "pause" });
}
