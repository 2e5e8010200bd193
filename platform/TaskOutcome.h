#pragma once

#include <QCoro/QCoroTask>
#include <concepts>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// What a task came to: its value, or the failure it threw. Lets a coroutine look at a
// failure (and await something else) before deciding to rethrow it, which a catch block
// cannot, since co_await is not allowed inside one.
template <typename T> struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr failure;

    [[nodiscard]] explicit operator bool() const { return !failure; }
    // The value, or the failure thrown again.
    T take()
    {
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*value);
    }
    // Moves the value, when there is one, into `target`, and answers the failure.
    template <typename Target> std::exception_ptr into(Target &target)
    {
        if (value)
            target = std::move(*value);
        return failure;
    }
};

template <> struct TaskOutcome<void> {
    std::exception_ptr failure;

    [[nodiscard]] explicit operator bool() const { return !failure; }
    void take() const
    {
        if (failure)
            std::rethrow_exception(failure);
    }
};

// The failure as an E when it is one (or derives from one), else null, so that a caller
// tells a failure's kind apart without a try block of its own. The pointer is to the
// object the failure holds, and lives as long as the failure does.
template <typename E> const E *failureAs(const std::exception_ptr &failure)
{
    if (!failure)
        return nullptr;
    try {
        std::rethrow_exception(failure);
    } catch (const E &error) {
        return &error;
    } catch (...) {
        return nullptr;
    }
}

// Awaits the task and answers its value or its failure; never throws what the task threw.
template <typename T> QCoro::Task<TaskOutcome<T>> captured(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome.value.emplace(co_await std::move(task));
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// The same for the task that start() begins, when beginning it may throw too (a
// std::function, a call whose arguments are checked before its task exists).
template <typename Start>
requires std::invocable<Start &>
auto captured(Start start) -> QCoro::Task<TaskOutcome<typename std::invoke_result_t<Start &>::value_type>>
{
    using T = typename std::invoke_result_t<Start &>::value_type;
    std::optional<QCoro::Task<T>> task;
    try {
        task.emplace(start());
    } catch (...) {
        TaskOutcome<T> failed;
        failed.failure = std::current_exception();
        co_return failed;
    }
    co_return co_await captured(std::move(*task));
}
