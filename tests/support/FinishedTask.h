/*
 * Lets a plain test function wait for a coroutine: a wrapper coroutine awaits the task and stores
 * its outcome in locals, while the caller spins the event loop until `done` is set or the time
 * runs out.
 */
#pragma once

#include "tests/support/SpinUntil.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <stdexcept>

// Runs the event loop until the task ends, and gives its result or throws its exception.
// (QCoro::waitFor never returns from a task that threw.)
template <typename T> T finished(QCoro::Task<T> task, int milliseconds = int(TestSupport::hangBound.count()))
{
    // Optional, so T needs no default constructor.
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    // Everything comes in as parameters, not captures: parameters live in the coroutine frame,
    // while captures would die with the temporary lambda.
    auto wrapper
        = [](QCoro::Task<T> inner, std::optional<T> &value, std::exception_ptr &error, bool &done) -> QCoro::Task<> {
        try {
            value = co_await std::move(inner);
        } catch (...) {
            error = std::current_exception();
        }
        // Outside the try, so a task that threw ends the wait too.
        done = true;
    }(std::move(task), value, error, done);
    if (!TestSupport::spinUntil([&] { return done; }, milliseconds))
        throw std::runtime_error("the task did not end");
    // Checked before the value is read, which is empty after a throw.
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

// Separate overload because std::optional<void> is not allowed; here `done` without `error` means
// success.
inline void finished(QCoro::Task<> task, int milliseconds = int(TestSupport::hangBound.count()))
{
    std::exception_ptr error;
    bool done = false;
    auto wrapper = [](QCoro::Task<> inner, std::exception_ptr &error, bool &done) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    }(std::move(task), error, done);
    if (!TestSupport::spinUntil([&] { return done; }, milliseconds))
        throw std::runtime_error("the task did not end");
    if (error)
        std::rethrow_exception(error);
}
