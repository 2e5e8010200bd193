#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>
#include <memory>

class LinkedToSourceLock;
class UndoCoordinator;
class VariantCard;
class VariantInspectorController;
class VXCanvasViewModel;

// The variant's "Images" or "Shapes" tab: the card with "Link images to source" (one
// artboard selected), then the base tab run on the variant, locked while it is linked.
class VXInspectorImagesVariant : public QWidget
{
    Q_OBJECT

public:
    VXInspectorImagesVariant(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        VariantInspectorController &controller, bool showsShapes, QWidget *parent = nullptr);

    // The flag may have changed anywhere (either tab, undo, an agent).
    void refresh();
    [[nodiscard]] VariantCard *card() const { return m_card; }
    [[nodiscard]] LinkedToSourceLock *lock() const { return m_lock; }

private:
    VariantInspectorController &m_controller;
    VariantCard *m_card = nullptr;
    LinkedToSourceLock *m_lock;
};
