/*
 * Gives the screen tests an engine, a board, a hand-moved clock and a temporary folder, with
 * helpers that run coroutine tasks to their end. A test writes its image into the folder, adds a
 * model to the board and calls the engine directly, as no loop runs.
 */
#pragma once

#include "model/devices/VXModelInstance.h"
#include "platform/Clock.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "render/board/RegisteredBoard.h"
#include "render/board/ScreenOverlayGeometry.h"
#include "render/core/RenderEngineCore.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotask.h>

namespace ScreenTest {

using Texture = std::shared_ptr<const Scene3DTexture>;

// Delivers the worker threads' answers until the task has ended (files are read off the
// main thread, so this waits on real reads).
template <typename T> bool finish(QCoro::Task<T> &task)
{
    // False means the task is still not ready; check it before taking the result with waitFor,
    // which would go on waiting.
    return TestSupport::spinUntil([&] { return task.isReady(); });
}

// Takes the task by value, so it stays alive until the wait is over.
inline bool run(QCoro::Task<void> task)
{
    return finish(task);
}

// An engine without a loop, on a hand-moved clock.
class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RenderEngineCore::Environment environment;
        environment.clock = clock;
        // Sleeping moves the clock on at once, so timed waits cost no real time.
        environment.sleep = [this](Clock::Duration d) { clock->advance(d); };
        environment.startLoop = false;
        engine = std::make_unique<RenderEngineCore>(environment);
        board = std::make_shared<RegisteredBoard>();
        board->artboardID = QUuid::createUuid();
        ASSERT_TRUE(folder.isValid());
    }

    std::shared_ptr<VXModelInstance> addModel(
        const QString &assetName, const std::optional<QUrl> &screenImage = std::nullopt)
    {
        auto model = std::make_shared<VXModelInstance>(assetName);
        model->setScreenImageURL(screenImage);
        // Board and test share this one object, so a later setter call in the test is seen through
        // the board too.
        board->modelInstances.push_back(model);
        return model;
    }

    // Writing under a name already used replaces that file, which the reread tests rely on.
    QUrl writeImage(const QString &name, QColor color, QSize size = { 8, 16 })
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return QUrl::fromLocalFile(path);
    }

    QUrl writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The bytes reach the disk when the local QFile closes on return, before the caller can
        // use the URL.
        return QUrl::fromLocalFile(path);
    }

    Texture loadUserTexture(const std::shared_ptr<VXModelInstance> &model)
    {
        auto task = engine->loadUserTexture(model, *board);
        if (!finish(task)) {
            ADD_FAILURE() << "the load did not end";
            return nullptr;
        }
        return QCoro::waitFor(task);
    }

    bool isMarkedDirty()
    {
        // SetUp does not hand the board to the engine, so a mark may wait in the pre-registration
        // set; either place counts.
        return engine->withState([&](RenderEngineState &state) {
            return state.dirtyQueue.contains(board->artboardID)
                || state.pendingPreRegistrationDirty.contains(board->artboardID);
        });
    }

    // Declared before the engine, so it is destroyed after it.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<RenderEngineCore> engine;
    std::shared_ptr<RegisteredBoard> board;
    QTemporaryDir folder;
};

} // namespace ScreenTest
