/*
 * Keeps a scan's outcome as one of two cases, chosen through the factory functions or the
 * constructor, so that counts exist only for a completed scan.
 */
#pragma once

#include "model/core/VXUserAlert.h"

#include <variant>

// The summary of a linked screenshots folder scan.
class LinkedScreenshotsAlert : public VXUserAlert
{
public:
    // Zero counts are allowed and still read as a completed scan, titled "0 images linked".
    struct ScanComplete {
        int images = 0;
        int localizations = 0;
    };
    // Carries no data; its type alone tells this outcome from a completed scan with zero counts.
    struct NoImagesFound {
    };
    using Case = std::variant<ScanComplete, NoImagesFound>;

    explicit LinkedScreenshotsAlert(Case alertCase)
        : m_case(alertCase)
    {
    }
    static LinkedScreenshotsAlert scanComplete(int images, int localizations)
    {
        return LinkedScreenshotsAlert(ScanComplete { images, localizations });
    }
    static LinkedScreenshotsAlert noImagesFound() { return LinkedScreenshotsAlert(NoImagesFound {}); }
    [[nodiscard]] const Case &alertCase() const { return m_case; }

    [[nodiscard]] QString errorDescription() const override;
    [[nodiscard]] QString failureReason() const override;
    [[nodiscard]] QString id() const override;

    // The message of a scan: how many screens matched across how many localizations.
    [[nodiscard]] static QString linkedFolderMatchSummary(int matchedScreens, int localizations, bool nothingMatched);

private:
    // The sole state: the texts and the id are worked out from it on demand.
    Case m_case;
};
