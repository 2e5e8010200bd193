/*
 * Words the outcome of a folder scan. The title, message and id each look at the stored case on
 * every call, and the message goes through one static summary function that can also be used
 * without an alert.
 */
#include "canvas/alerts/LinkedScreenshotsAlert.h"

namespace {
QString plural(int count, const char *word)
{
    // Only exactly 1 stays singular: 1 and "image" give "1 image", 0 and "image" give "0 images".
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(word)
        + (count == 1 ? QString() : QStringLiteral("s"));
}
} // namespace

QString LinkedScreenshotsAlert::errorDescription() const
{
    if (const auto *done = std::get_if<ScanComplete>(&m_case))
        return plural(done->images, "image") + QStringLiteral(" linked");
    return QStringLiteral("No images found");
}

QString LinkedScreenshotsAlert::failureReason() const
{
    // With 3 images and 1 localization this reads "Successfully matched 3 screenshots across 1
    // localization."
    if (const auto *done = std::get_if<ScanComplete>(&m_case))
        return linkedFolderMatchSummary(done->images, done->localizations, false);
    // The flag picks the fixed advice text, so the two zeros are not read.
    return linkedFolderMatchSummary(0, 0, true);
}

QString LinkedScreenshotsAlert::id() const
{
    // The id tells the two cases apart but leaves out the counts, so two completed scans share one
    // id.
    return std::holds_alternative<ScanComplete>(m_case) ? QStringLiteral("scanComplete")
                                                        : QStringLiteral("noImagesFound");
}

QString LinkedScreenshotsAlert::linkedFolderMatchSummary(int matchedScreens, int localizations, bool nothingMatched)
{
    if (nothingMatched)
        return QStringLiteral("No matching images were found in the linked folder. Organize screenshots into "
                              "subfolders by locale (e.g. en-US) or device name (e.g. iPhone 17 Pro Max).");
    return QStringLiteral("Successfully matched ") + plural(matchedScreens, "screenshot") + QStringLiteral(" across ")
        + plural(localizations, "localization") + QLatin1Char('.');
}
