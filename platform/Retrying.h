#pragma once

#include "platform/TaskOutcome.h"

#include <QCoro/QCoroTask>
#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// How often a step is tried and how long it waits between tries.
struct RetryPolicy {
    // Tries in all, the first included; at least one.
    int attempts = 1;
    // The wait in seconds after failed attempt n (from 0) when the server named none.
    std::function<double(int attempt)> backoff;
    // A wait the server asked for (Retry-After) is held to these bounds, in seconds.
    double shortestAsked = 0;
    double longestAsked = std::numeric_limits<double>::infinity();
    // Told of each wait the server asked for, held to its bounds, before it is taken:
    // where the progress says how long the server asked to wait.
    std::function<void(double seconds)> toldAskedWait;
    // An attempt that went unanswered (the other end not reached at all) is tried again,
    // whatever `attempts` says, until this many seconds on `now` have passed since the first
    // such attempt of the step: the window in which an end that comes back is waited for.
    double keepTryingFor = 0;
    std::function<double()> now;

    // A wait the server asked for, held to the bounds.
    [[nodiscard]] double heldAsked(double seconds) const
    {
        return std::min(std::max(seconds, shortestAsked), longestAsked);
    }
};

// An attempt that did not succeed but may be tried again.
struct RetryRequest {
    // What the step fails with when no attempt is left.
    std::exception_ptr failure {};
    // Seconds the server asked to wait before the next try.
    std::optional<double> asked {};
    // This wait, in seconds, instead of the policy's backoff (when the server asked none).
    std::optional<double> backoff {};
    // Whether a wait the server asked for is told (once per hold, say).
    bool tellAsked = true;
    // Called with the wait just before it starts (a progress line; it may refuse the wait by
    // throwing, which counts as the wait's own failure).
    std::function<void(double seconds)> beforeWait {};
    // What a failed wait fails the step with; none: the wait's failure itself.
    std::function<std::exception_ptr(std::exception_ptr waitFailure)> waitFailure {};
    // The other end was not reached: tried again within the policy's keepTryingFor.
    bool unanswered = false;
};

// One attempt's result: the step's value, or a request to try again. A step of no value
// answers its success as RetryAttempt<> {} (a plain std::monostate would read as no result
// at all to QCoro's promise).
template <typename T = void>
using RetryAttempt = std::variant<std::conditional_t<std::is_void_v<T>, std::monostate, T>, RetryRequest>;

// Runs attempt(n, last) for n = 0, 1, … until one answers a value, which is returned.
// An attempt that throws ends the step with that failure; one that answers a
// RetryRequest on the last try ends it with the request's failure; any other waits
// (the server's ask held to the policy's bounds, else the request's or the policy's
// backoff) through wait(seconds) and tries again.
template <typename T>
QCoro::Task<T> retrying(RetryPolicy policy, std::function<QCoro::Task<>(double seconds)> wait,
    std::function<QCoro::Task<RetryAttempt<T>>(int attempt, bool last)> attempt)
{
    std::optional<double> unansweredSince;
    for (int n = 0;; ++n) {
        bool last = n + 1 >= policy.attempts;
        RetryAttempt<T> outcome = co_await attempt(n, last);
        if (outcome.index() == 0) {
            if constexpr (std::is_void_v<T>)
                co_return;
            else
                co_return std::get<0>(std::move(outcome));
        }
        RetryRequest request = std::get<RetryRequest>(std::move(outcome));
        if (request.unanswered && policy.keepTryingFor > 0 && policy.now) {
            if (!unansweredSince)
                unansweredSince = policy.now();
            last = policy.now() - *unansweredSince >= policy.keepTryingFor;
        }
        if (last)
            std::rethrow_exception(request.failure);
        double seconds = 0;
        if (request.asked)
            seconds = policy.heldAsked(*request.asked);
        else if (request.backoff)
            seconds = *request.backoff;
        else
            seconds = policy.backoff(n);
        std::exception_ptr waitFailure;
        try {
            if (request.beforeWait)
                request.beforeWait(seconds);
            if (request.asked && request.tellAsked && policy.toldAskedWait)
                policy.toldAskedWait(seconds);
        } catch (...) {
            waitFailure = std::current_exception();
        }
        if (!waitFailure) {
            TaskOutcome<void> waited = co_await captured(wait(seconds));
            waitFailure = waited.failure;
        }
        if (waitFailure)
            std::rethrow_exception(request.waitFailure ? request.waitFailure(waitFailure) : waitFailure);
    }
}

// A request that changes something, sent until it is done. A failed send is read back
// first: a reading that shows the change (its answer was lost, or a server error came after
// it took effect) is the step's value. Otherwise the send is tried again, after the policy's
// backoff, when `sendAgain` says the failure may have left it undone (never reached, or a
// server error); else, or once no attempt is left, the step fails with the send's failure.
// A reading that fails ends the step with its own failure.
template <typename T>
QCoro::Task<T> retryingChange(RetryPolicy policy, std::function<QCoro::Task<>(double seconds)> wait,
    std::function<QCoro::Task<T>()> send, std::function<QCoro::Task<std::optional<T>>(std::exception_ptr)> readBack,
    std::function<bool(const std::exception_ptr &)> sendAgain)
{
    return retrying<T>(std::move(policy), std::move(wait),
        [send = std::move(send), readBack = std::move(readBack), sendAgain = std::move(sendAgain)](
            int, bool) -> QCoro::Task<RetryAttempt<T>> {
            TaskOutcome<T> sent = co_await captured(send);
            if (!sent.failure)
                co_return std::move(*sent.value);
            if (readBack) {
                std::optional<T> found = co_await readBack(sent.failure);
                if (found)
                    co_return std::move(*found);
            }
            if (!sendAgain || !sendAgain(sent.failure))
                std::rethrow_exception(sent.failure);
            co_return RetryRequest { .failure = sent.failure };
        });
}
