#pragma once

#include "canvas/cache/CreativeAssetCache.h"
#include "model/core/VXCameraProjection.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

struct ArtboardSizePreset;
class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;

// The rules of the "Artboard" group: what its five rows show for one or several
// artboards (a shared value or the mixed state) and what committing each does. Every edit
// is a verb of the undo layer, which leaves no step when there is no coordinator.
class ArtboardBasicsController
{
public:
    // Tag of the preset picker's "Mixed" and "Custom" entries.
    static inline const QString mixedPresetTag = QStringLiteral("mixed");
    static inline const QString customPresetTag = QStringLiteral("custom");
    // The largest pixel size a typed dimension may ask for; above it the text counts as
    // no value, as a size the renderer cannot allocate would otherwise be stored.
    static constexpr qint64 maximumPixelDimension = 16384;
    static constexpr std::chrono::milliseconds focusDelay { 150 };

    ArtboardBasicsController(
        std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs);

    // A base-10 integer with at most one sign, digits only, from 1 to the maximum.
    [[nodiscard]] static std::optional<qint64> parseSizeText(QStringView text);

    [[nodiscard]] const QList<QUuid> &artboardIDs() const { return m_artboardIDs; }
    [[nodiscard]] std::shared_ptr<VXArtboard> primaryArtboard() const;
    [[nodiscard]] std::vector<std::shared_ptr<VXArtboard>> selectedArtboards() const;

    [[nodiscard]] std::optional<QString> sharedName() const;
    [[nodiscard]] std::optional<qint64> sharedPixelWidth() const;
    [[nodiscard]] std::optional<qint64> sharedPixelHeight() const;
    [[nodiscard]] std::optional<QString> sharedSizePresetID() const;
    [[nodiscard]] std::optional<VXCameraProjection> sharedCameraProjection() const;
    [[nodiscard]] std::optional<bool> sharedSpanDevicesEnabled() const;
    [[nodiscard]] QStringList selectedIntentSignature() const;
    [[nodiscard]] double artboardAspectRatio() const;

    [[nodiscard]] bool isNameMixed() const;
    [[nodiscard]] bool isPresetMixed() const;
    [[nodiscard]] bool isWidthMixed() const;
    [[nodiscard]] bool isHeightMixed() const;
    [[nodiscard]] bool isOverflowMixed() const;
    [[nodiscard]] bool showsTemplateLibrary() const;

    // The preset picker's entry: mixedPresetTag, a catalog preset id or customPresetTag.
    [[nodiscard]] QString presetSelection() const;
    // A preset that would make a second header, search-results or universal artboard.
    [[nodiscard]] bool isPresetBlocked(const QString &presetID) const;
    // The pixel size a chosen preset gives, for the size fields; none for the other tags.
    std::optional<std::pair<qint64, qint64>> applyPresetSelection(const QString &tag);

    // Each answers whether it changed anything; a text that is no value changes nothing.
    bool commitName(const QString &text);
    bool commitWidth(const QString &text);
    bool commitHeight(const QString &text);
    void chooseCamera(std::optional<VXCameraProjection> projection);
    void setDeviceOverflow(bool enabled);

private:
    bool commitSize(std::optional<qint64> width, std::optional<qint64> height);
    void focusPrimaryArtboardSoon();
    [[nodiscard]] bool several() const { return m_artboardIDs.size() > 1; }

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QList<QUuid> m_artboardIDs;
    // The picker asks of every preset on each refresh: the boards are read once.
    CreativeAssetCache m_creativeAssets;
};
