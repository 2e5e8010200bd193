/*
 * Links a screenshots folder to the canvas, fills device screens from it and turns a scan summary
 * into a status line. A chosen folder is linked at once or, when screens already hold images, kept
 * in m_pendingFolder while a question is returned; answerReplace then links or drops it. The
 * folder binding and the translation instructions live in the view model, and without one nothing
 * is linked or stored.
 */
#include "capture/ProjectSettingsPanelModel.h"

#include "canvas/SecurityScopedBookmark.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QRegularExpression>

namespace {
// Digits too large for 64 bits make toLongLong fail, so an overflowing count reads as absent, not
// as zero.
std::optional<qint64> summaryNumber(const QString &digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
} // namespace

ProjectSettingsPanelModel::ProjectSettingsPanelModel(std::shared_ptr<VXCanvasViewModel> viewModel)
    : m_viewModel(std::move(viewModel))
{
}

std::optional<ProjectSettingsPanelModel::ScanCounts> ProjectSettingsPanelModel::parseScanSummary(
    const std::optional<QString> &summary)
{
    if (!summary || summary->isEmpty())
        return std::nullopt;
    static const QRegularExpression applied(QStringLiteral("Applied\\s+(\\d+)\\s+image\\(s\\)"));
    static const QRegularExpression flat(QStringLiteral("Flat:\\s*applied\\s*(\\d+)"));
    static const QRegularExpression perLanguage(QStringLiteral("([A-Za-z0-9._-]+):\\s*(\\d+)"));
    std::optional<qint64> images;
    if (const auto match = applied.match(*summary); match.hasMatch())
        images = summaryNumber(match.captured(1));
    // The "Flat:" figure counts only when the "Applied" total is missing or unreadable.
    if (!images) {
        if (const auto match = flat.match(*summary); match.hasMatch())
            images = summaryNumber(match.captured(1));
    }
    if (!images)
        return std::nullopt;
    // Each "name: number" pair above zero is one localization: "Applied 5 image(s) en: 3, de: 2,
    // fr: 0" gives 5 images and 2 localizations. "Flat: applied 4" makes no pair, as a word
    // follows its colon.
    qint64 localizations = 0;
    for (auto it = perLanguage.globalMatch(*summary); it.hasNext();) {
        const auto count = summaryNumber(it.next().captured(2));
        if (count && *count > 0)
            ++localizations;
    }
    if (localizations > 0)
        return ScanCounts { *images, localizations };
    // Without per-language counts, a flat folder stands for one localization if it supplied
    // images: "Flat: applied 4" gives 4 and 1.
    if (summary->contains(QStringLiteral("Flat:")))
        return ScanCounts { *images, *images > 0 ? 1 : 0 };
    return ScanCounts { *images, 0 };
}

QString ProjectSettingsPanelModel::statusText(const std::optional<QString> &summary)
{
    const auto counts = parseScanSummary(summary);
    if (!counts || counts->images < 1)
        return QStringLiteral("No images found");
    return QString::number(counts->images) + QStringLiteral(" Images / ") + QString::number(counts->localizations)
        + QStringLiteral(" Localizations");
}

ProjectSettingsPanelModel::ReplaceQuestion ProjectSettingsPanelModel::replaceQuestion(int existingScreenshots)
{
    const QString plural = existingScreenshots == 1 ? QString() : QStringLiteral("s");
    // The number fills %1 first; the two-argument arg then fills %2 and %3 in one pass.
    return { QStringLiteral("Replace Existing Screenshots?"),
        QStringLiteral("You have %1 manually-added screenshot%2 that will be replaced. This action can be undone "
                       "with %3.")
            .arg(existingScreenshots)
            .arg(plural, QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText)),
        QStringLiteral("Replace %1 Screenshot%2").arg(existingScreenshots).arg(plural), QStringLiteral("Cancel") };
}

int ProjectSettingsPanelModel::existingScreenshotCount() const
{
    int count = 0;
    if (!m_viewModel)
        return count;
    for (const auto &artboard : m_viewModel->artboards()) {
        for (const auto &model : artboard->models())
            count += model->screenImageURL().has_value() ? 1 : 0;
    }
    return count;
}

// An empty return means only that there is nothing to confirm; it does not tell whether linking
// succeeded.
std::optional<ProjectSettingsPanelModel::ReplaceQuestion> ProjectSettingsPanelModel::handleFolderSelection(
    const QString &folder)
{
    const int existing = existingScreenshotCount();
    if (existing > 0) {
        m_pendingFolder = folder;
        return replaceQuestion(existing);
    }
    linkFolder(folder);
    return std::nullopt;
}

void ProjectSettingsPanelModel::answerReplace(bool replace)
{
    // Taking the folder out empties the slot whatever the answer, so a second call finds nothing
    // to link.
    const auto folder = std::exchange(m_pendingFolder, std::nullopt);
    if (replace && folder)
        linkFolder(*folder);
}

bool ProjectSettingsPanelModel::linkFolder(const QString &folder)
{
    if (!m_viewModel || !QFileInfo(folder).isDir())
        return false;
    const auto bookmark = SecurityScopedBookmark::create(folder);
    if (!bookmark)
        return false;
    // The binding is set first because the operation below is handed only the view model, not the
    // folder.
    m_viewModel->setScreenshotFolderBinding(
        ScreenshotFolderBinding { *bookmark, QFileInfo(folder).absoluteFilePath(), std::nullopt, std::nullopt });
    ScreenImageOperations(*m_viewModel).applyLinkedScreenshotsFolder(std::nullopt, true);
    return true;
}

void ProjectSettingsPanelModel::refresh()
{
    if (m_viewModel && m_viewModel->screenshotFolderBinding())
        ScreenImageOperations(*m_viewModel).applyLinkedScreenshotsFolder(std::nullopt, false);
}

void ProjectSettingsPanelModel::removeLink()
{
    if (m_viewModel)
        m_viewModel->setScreenshotFolderBinding(std::nullopt);
}

QString ProjectSettingsPanelModel::instructionsText() const
{
    return m_viewModel ? m_viewModel->customTranslationInstructions().value_or(QString()) : QString();
}

void ProjectSettingsPanelModel::setInstructionsText(const QString &text)
{
    if (!m_viewModel)
        return;
    // Blank text is stored as none, which instructionsText gives back as an empty string; other
    // text keeps its outer spaces.
    m_viewModel->setCustomTranslationInstructions(
        text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text));
}
