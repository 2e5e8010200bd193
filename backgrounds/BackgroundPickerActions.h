#pragma once

#include "backgrounds/BackgroundColorPreset.h"
#include "backgrounds/BackgroundImageProvider.h"
#include "backgrounds/GradientPreset.h"
#include "model/core/VXArtboardBackgroundStyle.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;

// What a background inspector does for the pickers it hosts: the current choice and the
// usage counts they show, and each choice carried out on the edited artboards as one
// named undo step through the window's coordinator (without one, the edits apply and
// register nothing). The first edited artboard is the current one.
class BackgroundPickerActions
{
public:
    BackgroundPickerActions(
        VXCanvasViewModel &viewModel, std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs);

    // The selection keys: lower-cased "#rrggbb" of a solid colour ("#ffffff" when it has no
    // sRGB form), the gradient signature of a gradient; none for other kinds.
    [[nodiscard]] static std::optional<QString> selectedHex(const VXArtboardBackgroundStyle &style);
    [[nodiscard]] static std::optional<QString> selectedGradientSignature(const VXArtboardBackgroundStyle &style);
    // What the custom selectors show: the background's own colours, else the defaults.
    [[nodiscard]] static Color colorValue(const VXArtboardBackgroundStyle &style);
    [[nodiscard]] static std::pair<Color, Color> gradientValue(const VXArtboardBackgroundStyle &style);
    // The name an image background goes by: a resource or document image's name, a
    // file's last path component.
    [[nodiscard]] static std::optional<QString> imageKey(const VXArtboardBackgroundStyle &style);

    [[nodiscard]] std::shared_ptr<VXArtboard> currentArtboard() const;
    [[nodiscard]] std::optional<QString> currentImageName() const;
    // The files used as backgrounds by any artboard, variants included, first use first,
    // one per path.
    [[nodiscard]] QList<QUrl> projectImageURLs() const;
    // Artboards per image key, variants included.
    [[nodiscard]] QHash<QString, int> imageUsageCounts() const;
    // The legacy preset images some artboard still shows, in the provider's order.
    [[nodiscard]] std::vector<BackgroundImageProvider::BackgroundImage> legacyPresetsInUse(
        const std::vector<BackgroundImageProvider::BackgroundImage> &presetImages) const;

    void selectColorPreset(const BackgroundColorPreset &preset);
    void selectGradientPreset(const GradientPreset &preset);
    void swapGradientColors();
    // The custom selectors' writes; a burst of them becomes one step.
    void setColor(const Color &color);
    void setTopColor(const Color &color);
    void setBottomColor(const Color &color);
    void selectBuiltInImage(const BackgroundImageProvider::BackgroundImage &image);
    void selectProjectImage(const QUrl &url);

    // The confirmation asked before deleteProjectImage().
    [[nodiscard]] static QString deletionTitle();
    [[nodiscard]] QString deletionMessage(const QUrl &url) const;
    // Resets every artboard showing the file to the default colour and moves the file to
    // the trash when it lies in one of `trashableFolders`; one step, whose undo puts both
    // back.
    void deleteProjectImage(const QUrl &url, const QStringList &trashableFolders);

private:
    using StyleMap = QHash<QUuid, VXArtboardBackgroundStyle>;

    // Writes the styles as one step under the action name.
    void apply(const StyleMap &styles, const QString &actionName);
    // Writes one style per edited artboard as part of a merged burst.
    void applyMerged(
        const std::function<VXArtboardBackgroundStyle(const VXArtboard &)> &style, const QString &actionName);
    [[nodiscard]] std::vector<std::shared_ptr<VXArtboard>> editedArtboards() const;

    VXCanvasViewModel &m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QList<QUuid> m_artboardIDs;
};
