#pragma once

#include "model/core/VXUserAlert.h"

#include <QString>
#include <optional>
#include <variant>

// Why an image file was refused on import; shown to the user as an alert.
class ImageProcessingError : public VXUserAlert
{
public:
    struct UnsupportedFormat {
        // Lower case; empty when the file has none.
        QString extension;
    };
    struct FileTooLarge {
        qint64 sizeBytes = 0;
        qint64 maxSizeBytes = 0;
    };
    struct ProcessingFailed {
        // The localised description of the error behind it, if there was one.
        std::optional<QString> underlyingError;
    };
    struct InvalidFile {
        QString reason;
    };
    using Case = std::variant<UnsupportedFormat, FileTooLarge, ProcessingFailed, InvalidFile>;

    explicit ImageProcessingError(Case errorCase)
        : m_case(std::move(errorCase))
    {
    }
    static ImageProcessingError unsupportedFormat(const QString &extension)
    {
        return ImageProcessingError(UnsupportedFormat { extension });
    }
    static ImageProcessingError fileTooLarge(qint64 sizeBytes, qint64 maxSizeBytes)
    {
        return ImageProcessingError(FileTooLarge { sizeBytes, maxSizeBytes });
    }
    static ImageProcessingError processingFailed(std::optional<QString> underlyingError = std::nullopt)
    {
        return ImageProcessingError(ProcessingFailed { std::move(underlyingError) });
    }
    static ImageProcessingError invalidFile(const QString &reason)
    {
        return ImageProcessingError(InvalidFile { reason });
    }

    [[nodiscard]] const Case &errorCase() const { return m_case; }

    [[nodiscard]] QString errorDescription() const override;
    [[nodiscard]] QString failureReason() const override;
    [[nodiscard]] QString id() const override;

private:
    Case m_case;
};
