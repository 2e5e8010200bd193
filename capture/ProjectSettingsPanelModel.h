#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <utility>

class VXCanvasViewModel;

// The project settings panel's link to a screenshots folder, apart from drawing: the
// status read back from the last summary, the question before screens are replaced, and
// linking, refreshing and unlinking.
class ProjectSettingsPanelModel
{
public:
    struct ScanCounts {
        qint64 images = 0;
        qint64 localizations = 0;
        friend bool operator==(const ScanCounts &, const ScanCounts &) = default;
    };
    struct ReplaceQuestion {
        QString title;
        QString message;
        QString replaceTitle;
        QString cancelTitle;
    };

    explicit ProjectSettingsPanelModel(std::shared_ptr<VXCanvasViewModel> viewModel);

    [[nodiscard]] static std::optional<ScanCounts> parseScanSummary(const std::optional<QString> &summary);
    // "4 Images / 1 Localizations", or "No images found".
    [[nodiscard]] static QString statusText(const std::optional<QString> &summary);
    [[nodiscard]] static ReplaceQuestion replaceQuestion(int existingScreenshots);

    // Devices showing an image on their main screen, over every artboard.
    [[nodiscard]] int existingScreenshotCount() const;
    // Links at once when no screen shows an image; else keeps the folder until the
    // question is answered and returns it.
    [[nodiscard]] std::optional<ReplaceQuestion> handleFolderSelection(const QString &folder);
    void answerReplace(bool replace);
    [[nodiscard]] const std::optional<QString> &pendingFolder() const { return m_pendingFolder; }

    // False when the folder cannot be bookmarked; nothing is stored then.
    bool linkFolder(const QString &folder);
    void refresh();
    void removeLink();

    // The cloud translation instructions as the editor shows them, and what typing stores:
    // text with nothing but white space clears them, anything else is kept as typed.
    [[nodiscard]] QString instructionsText() const;
    void setInstructionsText(const QString &text);

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::optional<QString> m_pendingFolder;
};
