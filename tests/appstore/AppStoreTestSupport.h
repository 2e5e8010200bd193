#pragma once

#include "tests/support/FinishedTask.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <stdexcept>

// The description of what `run` throws, or "" when it throws nothing.
template <typename F> QString failureText(F &&run)
{
    try {
        run();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
