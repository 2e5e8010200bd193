/*
 * Sets or clears the screenshot on one device screen in answer to an agent's call. The arguments
 * are checked first, then the path is resolved, the file opened and checked, staged as a copy and
 * imported, with the coroutine suspended during staging and import. Undo is recorded after a
 * successful import by comparing the screen's URL before and after; clearing takes a shorter path
 * with no file work. Each success ends by publishing the artboard edit.
 */
#include "agent/MCPAgentFiles.h"
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+DeviceScreenshot.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/undo/ScreenImageEdits.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QPromise>
#include <algorithm>

namespace MCPDesignTools {

namespace {

// Turns the callback of ScreenImageOperations into something a coroutine can await. The parameters
// are taken by value because they must outlive the suspension, and the shared pointer keeps the
// view model alive until the import has answered.
QCoro::Task<bool> importScreenImage(
    std::shared_ptr<VXCanvasViewModel> viewModel, QString path, QUuid modelID, QUuid artboardID, VXScreenRole role)
{
    // QPromise can be moved but not copied, so it is shared: the callback holds its own reference
    // and can still answer after this scope's temporaries are gone.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    ScreenImageOperations(*viewModel)
        .importScreenImage(QUrl::fromLocalFile(path), modelID, artboardID, role, false, [promise](bool applied) {
            // The result has to be added before finish(), since a finished future takes no more
            // results and the await would have nothing to return.
            promise->addResult(applied);
            promise->finish();
        });
    co_return co_await future;
}

QString roleName(VXScreenRole role)
{
    return role == VXScreenRole::cover ? QStringLiteral("cover") : QStringLiteral("primary");
}

} // namespace

// The call is taken by value because its arguments are read in a coroutine that may outlive the
// caller's copy.
QCoro::Task<MCPToolResult> designSetDeviceScreenshot(MCPToolCall call)
{
    const auto target = lookupTarget(call, true);
    if (target.failure)
        co_return *target.failure;
    const auto document = target.document;
    const auto artboard = target.artboard;
    const auto viewModel = document->viewModel();

    const auto modelID = rawUuid(call.arguments, "modelId");
    if (!modelID)
        co_return failure(QStringLiteral("Missing or invalid modelId"));
    // A missing screenRole, or one that is not a string, means the primary screen; an unknown
    // string is refused.
    VXScreenRole role = VXScreenRole::primary;
    if (const auto it = call.arguments.find("screenRole"); it != call.arguments.end() && it->is_string()) {
        const std::string name = it->get<std::string>();
        if (name == "cover")
            role = VXScreenRole::cover;
        else if (name != "primary")
            co_return failure(QStringLiteral("screenRole must be 'primary' or 'cover'."));
    }
    const auto &models = artboard->models();
    const auto found = std::ranges::find_if(models, [&](const auto &d) { return d->id() == *modelID; });
    if (found == models.end())
        co_return failure(QStringLiteral("Device model not found: ") + uuidText(*modelID));
    // Copies the shared pointer out of the list, so the device stays valid across the awaits below
    // even if the artboard's devices change meanwhile.
    const auto device = *found;
    if (role == VXScreenRole::cover && device->assetName() != QLatin1String("iPhoneDuo"))
        co_return failure(QStringLiteral("This device does not have a cover screen."));

    const auto coordinator = viewModel->undoCoordinator();
    // clear: true wins over a screenshotPath in the same call. clear: false, or a value that is
    // not a boolean, falls through to the import.
    if (const auto clear = call.arguments.find("clear");
        clear != call.arguments.end() && clear->is_boolean() && clear->get<bool>()) {
        {
            // The inner block ends the undo step before the edit is published.
            const UndoCoordinator::SeparateStep step(*coordinator, QString());
            ScreenImageEdits(*coordinator).setScreenImage(artboard->id(), device->id(), std::nullopt, role);
        }
        publishArtboardEdit(*artboard, *document);
        co_return textResult(QStringLiteral("Cleared ") + roleName(role) + QStringLiteral(" screenshot on ")
            + device->instanceLabel() + QLatin1Char('.'));
    }

    const auto path = call.arguments.find("screenshotPath");
    if (path == call.arguments.end() || !path->is_string())
        co_return failure(QStringLiteral("Provide screenshotPath, or clear: true."));
    const auto resolved = MCPAgentFiles::resolveScreenshotPath(QString::fromStdString(path->get<std::string>()));
    if (resolved.failure)
        co_return failure(*resolved.failure);
    // Checked like an import before a byte is copied, so a huge file or a pipe is refused
    // at once and never lands in the staging folder.
    auto source = ImageImportProcessor::openSource(QUrl::fromLocalFile(resolved.path));
    if (const auto *refused = std::get_if<ImageProcessingError>(&source))
        co_return failure(QStringLiteral("Image import failed: ") + refused->errorDescription() + QStringLiteral(". ")
            + refused->failureReason());
    // The file already opened and checked is handed over, rather than opened anew by path. When
    // staging yields no copy, the import below uses the resolved path instead.
    const auto staged
        = co_await MCPAgentFiles::stageScreenshot(std::get<std::shared_ptr<QFile>>(std::move(source)), resolved.path);
    // Must be read before the import, which replaces the URL; it is what undo returns to.
    const auto before = device->screenImageURL(role);
    if (!co_await importScreenImage(viewModel, staged.value_or(resolved.path), device->id(), artboard->id(), role)) {
        // Nothing refers to the staged copy of a failed import.
        if (staged)
            QFile::remove(*staged);
        co_return failure(QStringLiteral("Image import failed or was superseded by a newer edit."));
    }
    const auto after = device->screenImageURL(role);
    // Records a change that the import has already made, whereas the clear branch makes its change
    // through setScreenImage. An unchanged URL adds no undo step, though the edit is still
    // published and reported as a success.
    if (before != after) {
        const UndoCoordinator::SeparateStep step(*coordinator, QString());
        ScreenImageEdits(*coordinator).registerScreenImageChange({ artboard->id() }, device->id(), role, before, after);
    }
    publishArtboardEdit(*artboard, *document);
    co_return textResult(QStringLiteral("Screenshot set on ") + roleName(role) + QStringLiteral(" screen of ")
        + device->instanceLabel() + QLatin1Char('.'));
}

} // namespace MCPDesignTools
