#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

class VXArtboard;
class VXCanvasViewModel;

// What the canvas does when another language layer is shown: the selected artboards
// become their counterparts on that layer, the active blocks are let go, and each base
// artboard whose variant in that language still lacks a translation is queued.
// Main thread only.
class CanvasLanguageSwitch
{
public:
    explicit CanvasLanguageSwitch(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // shown: the artboards the canvas shows on the new layer; code: its language, none
    // for the source layer.
    void apply(const QSet<QUuid> &shown, const std::optional<QString> &code);

    // The counterparts of the selected artboards, in selection order; an artboard
    // without one on the new layer is dropped.
    [[nodiscard]] QList<QUuid> carriedSelection(
        const QList<QUuid> &selected, const QSet<QUuid> &shown, const std::optional<QString> &code) const;

private:
    [[nodiscard]] static bool isLanguageVariant(const VXArtboard &artboard, const std::optional<QString> &code);
    void enqueueMissingTranslations(const QString &code);

    VXCanvasViewModel &m_viewModel;
};
