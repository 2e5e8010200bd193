/*
 * Wraps the core's callback-based settling and composing in coroutines that report failure by
 * throwing. composeResettlingOnce tries to compose straight away; only a staleFrame error makes it
 * settle the board together with its span-linked boards and compose a second time.
 */
#include "model/core/VXArtboard.h"
#include "platform/CallbackAwaiter.h"
#include "platform/Cancellable.h"
#include "render/BoardSpans.h"
#include "render/LiveExportError.h"
#include "render/RenderEngineCore.h"
#include "render/VXLiveExportPipeline.h"
#include "render/VXLiveExportPipelineAwait.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QMetaObject>
#include <coroutine>
#include <variant>

Q_DECLARE_LOGGING_CATEGORY(lcLiveExport)

namespace {

// Neither member set means the frames settled. Cancellation has its own flag so that it can
// surface as CancellationError and not as an export error.
struct SettleOutcome {
    std::optional<LiveExportError> error;
    bool cancelled = false;
};

// Throws LiveExportError.
QCoro::Task<QImage> compose(
    RenderEngineCore &core, QUuid artboardID, bool includeBackground, bool includeTextAndImages, double scale)
{
    using Result = std::variant<QImage, LiveExportError>;
    // The callback delivers an image or an error as one value, and the error is thrown only after
    // the coroutine has resumed, so the caller can catch it.
    Result result = co_await CallbackAwaiter<Result>([&](CallbackAwaiter<Result>::Deliver deliver) {
        core.composeExportImage(artboardID, includeBackground, includeTextAndImages, scale, std::move(deliver));
    });
    if (auto *error = std::get_if<LiveExportError>(&result))
        throw *error;
    co_return std::get<QImage>(std::move(result));
}

} // namespace

QCoro::Task<void> settleFrames(
    RenderEngineCore &core, QList<QUuid> artboardIDs, double timeout, CancellationToken token)
{
    // A token cancelled beforehand throws here, before any wait is started.
    token.throwIfCancelled();
    // Shared with the cancellation handler, whose queued call may run after this coroutine has
    // finished.
    auto wait = std::make_shared<Cancellable>();
    CancellationToken::HandlerID handlerID = 0;
    const SettleOutcome outcome
        = co_await CallbackAwaiter<SettleOutcome>([&](CallbackAwaiter<SettleOutcome>::Deliver deliver) {
              *wait = core.waitForSettledFrames(artboardIDs, timeout, [deliver](std::optional<LiveExportError> error) {
                  deliver({ std::move(error), false });
              });
              // Cancellation may come from any thread; the wait is ended on the main thread.
              handlerID = token.onCancel([deliver, wait] {
                  QMetaObject::invokeMethod(
                      QCoreApplication::instance(),
                      [deliver, wait] {
                          wait->cancel();
                          deliver({ std::nullopt, true });
                      },
                      Qt::QueuedConnection);
              });
          });
    // Stops a later cancellation of the same token from reaching a wait that is over. A call
    // already queued holds its own copies of what it uses.
    token.removeHandler(handlerID);
    wait->cancel();
    if (outcome.cancelled)
        throw CancellationError();
    if (outcome.error)
        throw *outcome.error;
}

// The core and artboard are held by reference across suspensions, so both must outlive the task.
QCoro::Task<QImage> composeResettlingOnce(RenderEngineCore &core, const VXArtboard &artboard, bool includeBackground,
    bool includeTextAndImages, double scale, CancellationToken token, QString runLabel)
{
    const QUuid id = artboard.id();
    try {
        // Awaited inside the try block; returning the task unawaited would let its error escape
        // the handler below.
        co_return co_await compose(core, id, includeBackground, includeTextAndImages, scale);
    } catch (const LiveExportError &error) {
        // Other errors go to the caller. The retry sits after the handler because C++ does not
        // allow co_await inside a catch block.
        if (error.code != LiveExportError::Code::staleFrame)
            throw;
    }
    qCInfo(lcLiveExport).noquote()
        << QStringLiteral("%1: re-settling '%2' after a stale frame").arg(runLabel, artboard.name());
    // Settles the linked boards too, not just the one being exported.
    const QList<QUuid> linked
        = core.withState([&](RenderEngineState &state) { return BoardSpans::spanLinkedBoardIDs(state, { id }); });
    co_await settleFrames(core, linked, VXLiveExportPipeline::resettleTimeout, token);
    // Outside the try block, so a second stale frame is thrown to the caller and there is no
    // further retry.
    co_return co_await compose(core, id, includeBackground, includeTextAndImages, scale);
}
