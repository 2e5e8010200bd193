#pragma once

#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/CompositeRequest.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/OffscreenRenderPass.h"
#include "render/core/RenderEngineCore.h"

#include <QColor>
#include <QImage>
#include <QUuid>
#include <chrono>
#include <memory>

// One board drawn by the engine's render pass alone: devices are placed by hand on its
// render root, and nothing is populated or composited, so a pass is a render and its
// readback.
class HandPlacedBoard
{
public:
    explicit HandPlacedBoard(QSize pixels)
        : m_engine(environment())
        , m_pixels(pixels)
    {
        m_engine.setArtboardImageStore(std::make_shared<ArtboardImageStore>());
        m_engine.setCompositeRunner(
            [](CompositeRequest, std::function<void(std::optional<QImage>)> resume) { resume(std::nullopt); });
        m_pass = OffscreenRenderPass::install(m_engine);
        m_pass->setPopulator({});
        m_board = std::make_shared<RegisteredBoard>();
        m_board->artboardID = QUuid::createUuid();
        m_board->sizeMeters = { float(pixels.width()) / 800, float(pixels.height()) / 800 };
        m_board->basePixelSize = QSizeF(pixels);
        m_board->textureSize = pixels;
        m_board->renderRoot = Scene3DEntity::make();
        // Drawn in full, as an export draws it, not at a size a canvas shows.
        m_board->exportOnly = true;
        // As registration does: the pass only switches the root on.
        m_engine.renderVolume()->addChild(m_board->renderRoot);
        m_engine.withState([&](RenderEngineState &s) { s.registered.insert(m_board->artboardID, m_board); });
    }

    [[nodiscard]] Scene3DEntity &root() { return *m_board->renderRoot; }

    // The last pass's picture, as the compositor gets it; none before a pass was read back.
    [[nodiscard]] QImage picture()
    {
        const auto readback = m_engine.withState([&](RenderEngineState &) { return m_board->readbackTexture; });
        return readback ? OffscreenRenderPass::readbackImage(*readback) : QImage();
    }

    // One render pass and its readback; false when none finished. The first one also
    // makes the context, the shaders and the framebuffers.
    bool drawOnce()
    {
        // Every pass is drawn: one equal to either of the last two drawn would take their
        // picture, so the root moves by a tenth of a micrometre, in turn of three places.
        m_board->renderRoot->setPosition({ 0, 0, 1e-7f * float(m_passes++ % 3) });
        m_engine.withState([&](RenderEngineState &) {
            m_board->settlePassesRemaining = 0;
            m_board->renderPassInFlight = true;
        });
        const bool started = m_pass->run(m_board, m_pixels);
        m_engine.withState([&](RenderEngineState &) { m_board->renderPassInFlight = false; });
        return started && m_pass->waitForFrames(std::chrono::seconds(60));
    }

    // A full-size screenshot of one colour on the phone's screen plane.
    static std::shared_ptr<Scene3DEntity> screenshotPlane(QColor colour)
    {
        QImage picture(1290, 2796, QImage::Format_ARGB32);
        picture.fill(colour);
        auto screen = Scene3DEntity::make(QStringLiteral("ScreenOverlay"));
        screen->model.emplace();
        screen->model->mesh = Mesh3D::makePlane(0.0703f, 0.1523f);
        UnlitMaterial unlit;
        unlit.texture = Scene3DTexture::make(picture);
        screen->model->materials = { unlit };
        screen->setPosition({ 0, 0, 0.0046f });
        return screen;
    }

private:
    static RenderEngineCore::Environment environment()
    {
        RenderEngineCore::Environment environment;
        environment.startLoop = false;
        return environment;
    }

    RenderEngineCore m_engine;
    QSize m_pixels;
    int m_passes = 0;
    std::shared_ptr<OffscreenRenderPass> m_pass;
    std::shared_ptr<RegisteredBoard> m_board;
};
