#pragma once

#include "canvas/VXDetailSection.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;
struct VXTextBlock;

// The rules of the inspector of language variants: its five tabs, the tab it opens on,
// the four links to the source and the variant's own text over the source's.
class VariantInspectorController
{
public:
    enum class Link { textStyles, images, callouts, background };

    VariantInspectorController(
        std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs);

    // Devices, Background, Text, Images and Shapes, in that order.
    [[nodiscard]] static const QList<VXDetailSection> &sections();
    // A tab the variant inspector does not offer (Basics, Export) opens Devices.
    [[nodiscard]] static VXDetailSection validSection(VXDetailSection section);
    // Writes the view model's tab when it is not one of the five.
    void keepSectionValid();

    // The first selected variant, in the view model's artboard order.
    [[nodiscard]] std::shared_ptr<VXArtboard> variant() const;
    [[nodiscard]] std::shared_ptr<VXArtboard> source() const;
    // On when every selected variant has the link on, and when no variant is selected.
    [[nodiscard]] bool isLinked(Link link) const;
    // A base artboard counts as linked.
    [[nodiscard]] static bool isLinked(const VXArtboard &artboard, Link link);
    // Linking copies the source's present values as one step; undo brings back the
    // variant's own. Every selected variant follows, in artboard order. The flags change
    // only through the undo front end: without one nothing happens.
    void setLinked(Link link, bool linked);
    // The switch of one artboard's card.
    void setLinked(const QUuid &artboardID, Link link, bool linked);
    // The first selected artboard, in artboard order, of any kind.
    [[nodiscard]] std::shared_ptr<VXArtboard> firstSelected() const;
    // The one selected artboard; none when several are selected.
    [[nodiscard]] std::shared_ptr<VXArtboard> singleSelected() const;
    // The images and shapes tabs are locked while the first selected artboard is linked.
    [[nodiscard]] bool locksImages() const;
    // "Edit Source": the base language and the source artboard, selected alone.
    void editSource();
    [[nodiscard]] const QList<QUuid> &artboardIDs() const { return m_artboardIDs; }

    // The variant's blocks by index.
    [[nodiscard]] std::vector<VXTextBlock> textBlocks() const;

private:
    [[nodiscard]] std::vector<std::shared_ptr<VXArtboard>> variants() const;

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QList<QUuid> m_artboardIDs;
};
