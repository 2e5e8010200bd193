/*
 * Turns the engine's callbacks into coroutines that wait for boards to settle and then compose
 * their export images. SettlingBoards starts one engine wait for a set of boards and lets several
 * callers each await a part of it; composeOnceSettled() awaits one board with those linked to it
 * by spans, then composes, settling once more if the frame has gone stale. The engine's callbacks
 * hold the shared State weakly and the waiting coroutines hold it strongly, so a callback that
 * comes after the last owner has gone does nothing.
 */
#include "model/core/VXArtboard.h"
#include "platform/CallbackAwaiter.h"
#include "platform/Cancellable.h"
#include "platform/ThreadHandOff.h"
#include "render/RenderLogging.h"
#include "render/core/BoardSpans.h"
#include "render/core/LiveExportError.h"
#include "render/core/RenderEngineCore.h"
#include "render/export/VXLiveExportPipeline.h"
#include "render/export/VXLiveExportPipelineAwait.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QSet>
#include <algorithm>
#include <coroutine>
#include <variant>
#include <vector>

namespace {

// Throws LiveExportError.
QCoro::Task<QImage> compose(
    RenderEngineCore &core, QUuid artboardID, bool includeBackground, bool includeTextAndImages, double scale)
{
    using Result = std::variant<QImage, LiveExportError>;
    Result result = co_await CallbackAwaiter<Result>([&](CallbackAwaiter<Result>::Deliver deliver) {
        core.composeExportImage(artboardID, includeBackground, includeTextAndImages, scale, std::move(deliver));
    });
    // The callback carries an error as a value; it becomes an exception here, inside the awaiting
    // coroutine.
    if (auto *error = std::get_if<LiveExportError>(&result))
        throw *error;
    co_return std::get<QImage>(std::move(result));
}

} // namespace

// Without a `wait` function there is nothing to wait for and the task ends at once. The delivered
// `true` carries no meaning.
QCoro::Task<void> shapeBakesIdle(std::function<void(std::function<void()> done)> wait)
{
    if (!wait)
        co_return;
    co_await CallbackAwaiter<bool>(
        [&wait](CallbackAwaiter<bool>::Deliver deliver) { wait([deliver = std::move(deliver)] { deliver(true); }); });
}

QCoro::Task<void> settleFrames(
    RenderEngineCore &core, QList<QUuid> artboardIDs, double timeout, CancellationToken token)
{
    token.throwIfCancelled();
    // Has to live until the await below ends: its destructor abandons the wait.
    SettlingBoards settling(core, artboardIDs, timeout, token);
    auto all = settling.settled(std::move(artboardIDs));
    co_await all;
}

struct SettlingBoards::State {
    struct Waiter {
        QList<QUuid> artboardIDs;
        CallbackAwaiter<std::exception_ptr>::Deliver deliver;
    };

    // The boards the engine's wait was started for; `settled` grows towards this set.
    QSet<QUuid> covered;
    QSet<QUuid> settled;
    // Set once the wait failed, was cancelled or was abandoned.
    std::exception_ptr failure;
    std::vector<Waiter> waiters;
    Cancellable wait;
    CancellationToken token;
    CancellationToken::HandlerID handlerID = 0;

    // A board outside the wait counts as settled, because no report for it would ever come. With A
    // and B covered and A settled, asking for A and C gives true, for A and B false.
    [[nodiscard]] bool hasSettled(const QList<QUuid> &artboardIDs) const
    {
        return std::all_of(artboardIDs.begin(), artboardIDs.end(),
            [&](const QUuid &id) { return !covered.contains(id) || settled.contains(id); });
    }

    // Waiters resume at once and may end the wait themselves.
    void release()
    {
        // Ready waiters leave the list before one is resumed, since a resumed coroutine may add a
        // waiter or fail the wait and so change the list under the loop.
        std::vector<Waiter> ready;
        for (auto it = waiters.begin(); it != waiters.end();) {
            if (failure || hasSettled(it->artboardIDs)) {
                ready.push_back(std::move(*it));
                it = waiters.erase(it);
            } else {
                ++it;
            }
        }
        // Asked anew for each waiter: if the first one resumed abandons the wait, the next, whose
        // boards have settled, still gets null and not the failure.
        for (Waiter &waiter : ready)
            waiter.deliver(hasSettled(waiter.artboardIDs) ? nullptr : failure);
    }

    // The first failure stands. It is set before the waiters resume, so a waiter that abandons the
    // wait in turn comes back here and returns at once.
    void fail(std::exception_ptr error)
    {
        if (failure)
            return;
        failure = std::move(error);
        wait.cancel();
        release();
    }
};

SettlingBoards::SettlingBoards(
    RenderEngineCore &core, QList<QUuid> artboardIDs, double timeout, CancellationToken token)
    : m_state(std::make_shared<State>())
{
    m_state->covered = QSet<QUuid>(artboardIDs.begin(), artboardIDs.end());
    m_state->token = token;
    const std::weak_ptr<State> weak = m_state;
    m_state->wait = core.waitForSettledFrames(
        artboardIDs, timeout,
        [weak](std::optional<LiveExportError> error) {
            const auto state = weak.lock();
            if (!state)
                return;
            if (error) {
                state->fail(std::make_exception_ptr(*error));
                return;
            }
            // The end of the whole wait settles all covered boards, including those that had no
            // report of their own.
            state->settled = state->covered;
            state->release();
        },
        [weak](const QUuid &id) {
            // A report for one board lets its waiters go on while the others are still being
            // drawn.
            if (const auto state = weak.lock()) {
                state->settled.insert(id);
                state->release();
            }
        });
    // Cancellation may come from any thread; the wait is ended on the main thread.
    m_state->handlerID = token.onCancel([weak] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), handedOver([weak] {
            if (const auto state = weak.lock())
                state->fail(std::make_exception_ptr(CancellationError()));
        }),
            Qt::QueuedConnection);
    });
}

SettlingBoards::~SettlingBoards()
{
    // A cancel posted before this may still arrive; it finds the failure already set or the state
    // gone.
    m_state->token.removeHandler(m_state->handlerID);
    abandon();
}

void SettlingBoards::abandon()
{
    // A waiter resumed here may drop the last owner of the state.
    const auto state = m_state;
    state->fail(std::make_exception_ptr(CancellationError()));
}

QCoro::Task<void> SettlingBoards::settled(QList<QUuid> artboardIDs)
{
    // The waits outlive this object: abandoning it releases them.
    const auto state = m_state;
    // Asked before the failure, so boards that settled before the wait failed can still be
    // composed.
    if (state->hasSettled(artboardIDs))
        co_return;
    if (state->failure)
        std::rethrow_exception(state->failure);
    CallbackAwaiter<std::exception_ptr> awaiter([&](CallbackAwaiter<std::exception_ptr>::Deliver deliver) {
        state->waiters.push_back({ artboardIDs, std::move(deliver) });
    });
    const std::exception_ptr failure = co_await std::move(awaiter);
    if (failure)
        std::rethrow_exception(failure);
}

// `core` and `artboard` are references held across suspensions, so the caller must keep both alive
// until the task ends. The retry stands after the try block because C++ allows no co_await inside
// a handler.
QCoro::Task<QImage> composeResettlingOnce(RenderEngineCore &core, const VXArtboard &artboard, bool includeBackground,
    bool includeTextAndImages, double scale, CancellationToken token, QString runLabel)
{
    const QUuid id = artboard.id();
    try {
        co_return co_await compose(core, id, includeBackground, includeTextAndImages, scale);
    } catch (const LiveExportError &error) {
        if (error.code != LiveExportError::Code::staleFrame)
            throw;
    }
    qCInfo(lcLiveExport).noquote()
        << QStringLiteral("%1: re-settling '%2' after a stale frame").arg(runLabel, artboard.name());
    const QList<QUuid> linked
        = core.withState([&](RenderEngineState &state) { return BoardSpans::spanLinkedBoardIDs(state, { id }); });
    co_await settleFrames(core, linked, VXLiveExportPipeline::resettleTimeout, token);
    // A second stale frame is not caught: it reaches the caller as an error.
    co_return co_await compose(core, id, includeBackground, includeTextAndImages, scale);
}

// Not a coroutine itself: the linked boards are looked up at the call, not when the task is
// awaited.
QCoro::Task<void> SettlingBoards::boardSettled(RenderEngineCore &core, QUuid artboardID)
{
    return settled(core.withState(
        [&](RenderEngineState &state) { return BoardSpans::spanLinkedBoardIDs(state, { artboardID }); }));
}

// Owning `settling` keeps the wait from being abandoned while this task still needs it.
QCoro::Task<QImage> composeOnceSettled(std::shared_ptr<SettlingBoards> settling, RenderEngineCore &core,
    const VXArtboard &artboard, bool includeBackground, bool includeTextAndImages, double scale,
    CancellationToken token, QString runLabel)
{
    auto settled = settling->boardSettled(core, artboard.id());
    co_await settled;
    auto composed
        = composeResettlingOnce(core, artboard, includeBackground, includeTextAndImages, scale, token, runLabel);
    co_return co_await composed;
}
