#pragma once

#include "inspector/frame/ui/InspectorEditors.h"
#include "ui/RichTipContent.h"

#include <QWidget>

class LinkedToSourceLock;
class QLabel;
class RichTipInfoGlyph;
class VariantCard;
class VariantInspectorController;

// A variant's "Background" tab: the card with "Link background to source" (one artboard
// selected), then the background editor of the selected artboards, locked while the first
// of them follows its source.
class VXInspectorBackgroundVariant : public QWidget
{
    Q_OBJECT

public:
    VXInspectorBackgroundVariant(const InspectorContext &context, VariantInspectorController &controller,
        const InspectorEditorFactory &makeEditor, QWidget *parent = nullptr);

    void refresh();
    [[nodiscard]] VariantCard *card() const { return m_card; }
    [[nodiscard]] LinkedToSourceLock *lock() const { return m_lock; }
    [[nodiscard]] QWidget *editor() const { return m_editor; }

private:
    [[nodiscard]] bool linked() const;
    [[nodiscard]] static RichTipContent linkedTip();

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    VariantInspectorController &m_controller;
    VariantCard *m_card = nullptr;
    QLabel *m_title;
    // Carries the title's tip; shown while the background is linked.
    RichTipInfoGlyph *m_titleGlyph = nullptr;
    QWidget *m_editor;
    LinkedToSourceLock *m_lock;
};
