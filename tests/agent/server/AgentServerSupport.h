#pragma once

#include "agent/MCPBackingDocument.h"
#include "agent/MCPDocumentController.h"
#include "canvas/GlimmetDocument.h"
#include "render/RenderServices.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/support/ScopedServices.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A window's document object whose answers the test sets.
class FakeBackingDocument final : public MCPBackingDocument
{
public:
    std::optional<QString> filePath() const override { return path; }
    std::optional<QString> fileType() const override
    {
        return path ? std::optional<QString>(QStringLiteral("app.glimmet.document")) : std::nullopt;
    }
    std::optional<GlimmetPackage::DiskState> knownPackageState() const override { return packageState; }
    bool hasUnsavedChanges() const override { return unsaved; }
    QObject *window() const override { return const_cast<QObject *>(&windowObject); }
    void showWindows() override { ++shown; }
    std::optional<QString> save() override
    {
        ++saves;
        return saveError;
    }
    void close() override { ++closes; }

    std::optional<QString> path;
    std::optional<GlimmetPackage::DiskState> packageState;
    std::optional<QString> saveError;
    bool unsaved = false;
    QObject windowObject;
    int shown = 0;
    int saves = 0;
    int closes = 0;
};

// The application's document controller as the registry sees it; opening runs `onOpen`,
// which may register the new document the way its window would.
class FakeDocumentController final : public MCPDocumentController
{
public:
    std::vector<std::shared_ptr<MCPBackingDocument>> documents() const override { return open; }
    Opened openDocument(const QString &path) override
    {
        openedPaths << path;
        return next();
    }
    Opened openUntitledDocument() override
    {
        ++untitledOpens;
        return next();
    }

    std::vector<std::shared_ptr<MCPBackingDocument>> open;
    std::function<Opened()> onOpen;
    QStringList openedPaths;
    int untitledOpens = 0;

private:
    Opened next() { return onOpen ? onOpen() : Opened { nullptr, QStringLiteral("no document") }; }
};

// New documents get a recording engine instead of a real one.
class FakeEngines
{
public:
    FakeEngines()
        : m_services([this](RenderServices &services) {
            services.makeEngine = [this](bool) {
                auto engine = std::make_shared<FakeRenderEngine>();
                made.push_back(engine);
                return engine;
            };
        })
    {
    }

    std::vector<std::shared_ptr<FakeRenderEngine>> made;

private:
    ScopedServices<RenderServices> m_services;
};

// The value of a task that has already finished; the test fails when it has not.
template <typename T> T finishedValue(QCoro::Task<T> &task)
{
    EXPECT_TRUE(task.isReady());
    return QCoro::waitFor(task);
}
