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
    [[nodiscard]] bool isLinked(Link link) const;
    // Linking copies the source's present values as one step; undo brings back the
    // variant's own. Every selected variant follows.
    void setLinked(Link link, bool linked);
    [[nodiscard]] static QString linkTitle(Link link);

    // The variant's blocks by index.
    [[nodiscard]] std::vector<VXTextBlock> textBlocks() const;
    // The variant's own text of a block, merged into one "Edit Text" step while typing; an
    // empty text or one equal to the source's stores no override.
    void editTranslation(const QUuid &blockID, const QString &text);
    void commitTranslation(const QUuid &blockID);

private:
    [[nodiscard]] std::vector<std::shared_ptr<VXArtboard>> variants() const;

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QList<QUuid> m_artboardIDs;
};
