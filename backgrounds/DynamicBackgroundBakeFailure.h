#pragma once

#include "backgrounds/DynamicBackgroundLoadError.h"

#include <QString>
#include <variant>

// Why a generated background was not baked: the design did not load, drawing or
// encoding failed, or the file system refused the file.
struct DynamicBackgroundBakeFailure {
    enum class BakeError { svgNotLoadable, contextUnavailable, encodeFailed };
    // The file system's message.
    struct FileError {
        QString message;
        friend bool operator==(const FileError &, const FileError &) = default;
    };

    std::variant<DynamicBackgroundLoadError, BakeError, FileError> reason;

    [[nodiscard]] QString description() const;
    friend bool operator==(const DynamicBackgroundBakeFailure &, const DynamicBackgroundBakeFailure &) = default;
};
