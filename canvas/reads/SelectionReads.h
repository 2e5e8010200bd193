#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class VXArtboard;
class VXCanvasViewModel;

// What is selected and which screenshot group is on screen, for anyone who only asks:
// SelectionWrites changes them.
class SelectionReads
{
public:
    explicit SelectionReads(const VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The one selected artboard; none for zero or several.
    [[nodiscard]] std::shared_ptr<VXArtboard> selectedArtboard() const;
    // In the set's order, not canvas order.
    [[nodiscard]] QList<QUuid> selectedArtboardIDs() const;
    // The group on screen: the preferred one while it has artboards, else the first
    // selected artboard's, else the first artboard's; none without artboards.
    [[nodiscard]] std::optional<QString> currentScreenshotGroupID() const;
    [[nodiscard]] static QString groupKey(const VXArtboard &artboard);

private:
    const VXCanvasViewModel &m_viewModel;
};
