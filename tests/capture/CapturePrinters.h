#pragma once

#include "capture/CommandError.h"

#include <ostream>

// Readable failures for the capture results.
inline void PrintTo(const CommandError &e, std::ostream *os)
{
    *os << "CommandError(" << int(e.kind) << ", \"" << e.message.toStdString() << "\")";
}
