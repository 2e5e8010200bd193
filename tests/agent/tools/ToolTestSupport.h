#pragma once

#include "agent/MCPDocumentRegistry.h"
#include "agent/MCPToolCall.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "platform/mcp/MCPToolResult.h"
#include "render/RenderServices.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/support/ScopedServices.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

// One registered untitled document over a fake engine, its view model on a manual
// scheduler; helpers that build a call's arguments and read its result.
class ToolTest : public ::testing::Test
{
protected:
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    ScopedServices<RenderServices> render { [this](RenderServices &services) {
        services.makeEngine = [engine = engine](bool) -> std::shared_ptr<RenderEngineAPI> { return engine; };
    } };
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<GlimmetDocument> document = GlimmetDocument::makeNew({ scheduler, nullptr });
    MCPDocumentRegistry registry { scheduler };
    std::shared_ptr<UndoManager> undoManager;
    std::shared_ptr<UndoCoordinator> coordinator;

    ToolTest() { registry.registerDocument(document); }

    VXCanvasViewModel &viewModel() { return *document->viewModel(); }
    std::string documentId() const { return MCPDocumentRegistry::documentID(*document, nullptr).toStdString(); }

    // A base artboard of the given preset, added to the document.
    std::shared_ptr<VXArtboard> addBoard(const QString &name = QStringLiteral("Home"),
        std::optional<QString> preset = QStringLiteral("app_store_iphone"))
    {
        VXArtboard::Init init;
        init.name = name;
        init.sizePresetID = std::move(preset);
        init.size = { 1.6125f, 3.495f };
        init.position = { float(viewModel().artboards().size()) * 2, 0, 0 };
        init.sequenceIndex = qint64(viewModel().artboards().size());
        auto artboard = VXArtboard::make(std::move(init));
        viewModel().appendArtboards({ artboard });
        return artboard;
    }
    std::shared_ptr<VXArtboard> addVariant(const std::shared_ptr<VXArtboard> &base, const QString &code = "de")
    {
        VXArtboard::Init init;
        init.name = base->name();
        init.parentID = base->id();
        init.variation = VXVariation { VXVariationKind::language, code };
        init.sizePresetID = base->sizePresetID();
        init.size = base->size();
        init.position = base->position();
        auto variant = VXArtboard::make(std::move(init));
        viewModel().appendArtboards({ variant });
        return variant;
    }
    // The window's undo front end, bound to an undo manager.
    void bindUndo()
    {
        undoManager = std::make_shared<UndoManager>(scheduler);
        coordinator = UndoCoordinator::make(document->viewModel(), { scheduler, {}, [] {} });
        coordinator->bindUndoManager(undoManager);
        viewModel().setUndoCoordinator(coordinator);
    }

    // A call with {"documentId": ..., "artboardId": ...} and the extra members.
    MCPToolCall call(const std::shared_ptr<VXArtboard> &artboard = nullptr, nlohmann::json extra = {})
    {
        nlohmann::json args = extra.is_object() ? extra : nlohmann::json::object();
        args["documentId"] = documentId();
        if (artboard)
            args["artboardId"] = artboard->id().toString(QUuid::WithoutBraces).toStdString();
        return MCPToolCall { {}, std::move(args), {}, &registry };
    }

    static std::string text(const MCPToolResult &result, size_t item = 0)
    {
        return result.content.size() > item ? result.content[item].value("text", std::string()) : std::string();
    }
    static bool failed(const MCPToolResult &result) { return result.isError.value_or(false); }
    // The JSON after a result's message line.
    static nlohmann::json jsonAfterMessage(const MCPToolResult &result)
    {
        const auto t = text(result);
        const auto newline = t.find('\n');
        return nlohmann::json::parse(newline == std::string::npos ? t : t.substr(newline + 1));
    }
    // Runs an asynchronous handler to its end: the image work finishes on the thread
    // pool, its answer comes back through the manual scheduler and the event loop.
    template <typename T> T finish(QCoro::Task<T> task)
    {
        for (int turn = 0; turn < 100 && !task.isReady(); ++turn) {
            QThreadPool::globalInstance()->waitForDone();
            scheduler->runPending();
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(task.isReady());
        return QCoro::waitFor(std::move(task));
    }
    // A PNG of the given size in the agent staging folder.
    static QString stagedPicture(const QString &name, QSize size = { 40, 20 });
    // What the agent left is still a document: it saves, opens again and saves the same
    // bytes again. Returns the saved "Document.json".
    QByteArray savesAndReadsBack(const std::string &context = {});
    // Numbers no field should end up holding as they are: beyond single precision, beyond
    // any sensible size, below the smallest double, and the spellings of NaN and infinity.
    static nlohmann::json hostileNumbers()
    {
        return { 1e39, -1e39, 1e308, -1e308, 4.9e-324, "NaN", "-inf", "1e400",
            std::numeric_limits<double>::infinity() };
    }
    // Sends each hostile number under each key, with `base` (the block to change): a call
    // that refuses names the key, and whatever it did, the document saves and opens.
    template <typename Upsert>
    void sendHostileNumbers(const std::vector<std::string> &keys, const nlohmann::json &base, Upsert upsert)
    {
        for (const std::string &key : keys) {
            for (const nlohmann::json &value : hostileNumbers()) {
                nlohmann::json args = base;
                args[key] = value;
                const MCPToolResult result = upsert(args);
                if (failed(result))
                    EXPECT_NE(text(result).find(key), std::string::npos) << args.dump() << ": " << text(result);
                else
                    EXPECT_NO_THROW((void)jsonAfterMessage(result)) << text(result);
                savesAndReadsBack(args.dump());
            }
        }
    }

    static std::string upper(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }
};
