/*
 * Hosts the ordinary images or shapes tab for the variant's artboards inside a lock, with a link
 * card above it when a single artboard is selected. The constructor settles which tab is hosted
 * and whether there is a card; refresh() then brings the card and the lock in line with the
 * controller's flag.
 */
#include "inspector/variant/ui/VXInspectorImagesVariant.h"

#include "canvas/VXCanvasViewModel.h"
#include "inspector/images/ui/VXInspectorImages.h"
#include "inspector/images/ui/VXInspectorShapes.h"
#include "inspector/rows/ui/LinkedToSourceLock.h"
#include "inspector/variant/VariantInspectorController.h"
#include "inspector/variant/ui/VariantCard.h"
#include "model/core/VXArtboard.h"

#include <QVBoxLayout>

VXInspectorImagesVariant::VXInspectorImagesVariant(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, VariantInspectorController &controller, bool showsShapes, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(showsShapes ? QStringLiteral("variant.shapes") : QStringLiteral("variant.images"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // Decided once, here. Without a single selected artboard m_card stays null, which refresh()
    // and callers of card() must allow for.
    if (controller.singleSelected()) {
        VariantCard::Texts texts;
        texts.title = showsShapes ? tr("Inherited Shapes") : tr("Inherited Images");
        texts.message = showsShapes
            ? tr("Shapes are inherited from the source localization artboard. They follow “Link images to source”.")
            : tr("Images are inherited from the source localization artboard.");
        texts.switchLabel = tr("Link images to source");
        texts.switchName = QStringLiteral("variant.linkImages");
        m_card = VariantCard::forLink(texts, controller, viewModel, VariantInspectorController::Link::images);
        column->addWidget(m_card);
    }
    // The cast gives both branches one type, and undo is moved in just the branch that runs.
    QWidget *hosted = showsShapes
        ? static_cast<QWidget *>(new VXInspectorShapes(viewModel, std::move(undo), controller.artboardIDs()))
        : new VXInspectorImages(viewModel, std::move(undo), controller.artboardIDs());
    m_lock = new LinkedToSourceLock(hosted, tr("Disable “Link images to source” to customize these controls."));
    auto *padded = new QVBoxLayout;
    padded->setContentsMargins(0, 8, 0, 0);
    padded->addWidget(m_lock);
    column->addLayout(padded);
    // Comes last because it uses m_lock.
    refresh();
}

void VXInspectorImagesVariant::refresh()
{
    if (m_card)
        m_card->refresh();
    // An unchanged state is left alone, so repeated refreshes do not set the lock again.
    if (m_lock->isLocked() != m_controller.locksImages())
        m_lock->setLocked(m_controller.locksImages());
}
