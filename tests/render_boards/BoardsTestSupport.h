#pragma once

#include "model/core/VXArtboard.h"
#include "render/board/ArtboardImageStore.h"
#include "tests/render/RenderCoreSupport.h"

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

// An engine without a loop thread whose main-thread work waits in a list until the
// test runs it.
class BoardsTest : public RenderCoreTest
{
protected:
    void SetUp() override
    {
        RenderCoreTest::SetUp();
        engine->setMainScheduler([this](double, std::function<void()> work) { scheduled.push_back(std::move(work)); });
    }

    void TearDown() override { RenderEngineCore::setHighRenderQuality(true); }

    // Runs scheduled work, including work scheduled meanwhile, until none is left.
    int runScheduled()
    {
        int ran = 0;
        while (!scheduled.empty()) {
            auto work = std::move(scheduled.front());
            scheduled.erase(scheduled.begin());
            work();
            ++ran;
        }
        return ran;
    }

    // An artboard of the given pixels at 800 a scene unit.
    static std::shared_ptr<VXArtboard> makeArtboard(
        int widthPx, int heightPx, const QString &name = QStringLiteral("Board"))
    {
        VXArtboard::Init init;
        init.name = name;
        init.size = { float(widthPx) / 800.0f, float(heightPx) / 800.0f };
        return VXArtboard::make(std::move(init));
    }

    std::shared_ptr<VXArtboard> registerArtboard(
        int widthPx, int heightPx, const QString &name = QStringLiteral("Board"))
    {
        auto artboard = makeArtboard(widthPx, heightPx, name);
        engine->registerBoard(*artboard, std::nullopt);
        return artboard;
    }

    // A readback of the given size, as the render pass publishes it.
    static std::shared_ptr<ReadbackTexture> readback(int width, int height)
    {
        auto texture = std::make_shared<ReadbackTexture>();
        texture->width = width;
        texture->height = height;
        texture->handle = std::make_shared<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
        return texture;
    }

    QSet<QUuid> pendingPreRegistration()
    {
        return engine->withState([](RenderEngineState &state) { return state.pendingPreRegistrationDirty; });
    }

    std::vector<std::function<void()>> scheduled;
};
