#pragma once

#include "inspector/frame/ui/InspectorTabContent.h"
#include "inspector/text/ui/FontFamilyMenu.h"
#include "inspector/variant/VariantTextController.h"

#include <QWidget>

class InspectorRefresh;
class QFrame;
class QListWidget;
class QPlainTextEdit;
class QVBoxLayout;
class VariantCard;
class VariantInspectorController;

// A variant's "Text" tab: the card with "Link text styles to source", the variant's
// blocks, the variant's own text over the translation with its counter, and the style
// and position rows, locked while the styles follow the source.
class VXInspectorTextVariant : public QWidget
{
    Q_OBJECT

public:
    VXInspectorTextVariant(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        VariantInspectorController &links, QWidget *parent = nullptr);
    ~VXInspectorTextVariant() override;

    [[nodiscard]] VariantTextController &controller() { return m_controller; }
    [[nodiscard]] QListWidget *blockList() const { return m_list; }
    [[nodiscard]] QPlainTextEdit *editor() const { return m_editor; }
    [[nodiscard]] VariantCard *card() const { return m_card; }
    [[nodiscard]] InspectorFontFamilyBrowserSheet *fontBrowser() const;
    void refresh();

private:
    static void showEditorFrame(QFrame *frame, bool focused);
    [[nodiscard]] QString layoutSignature() const;
    void rebuild();
    void buildCard(QVBoxLayout *column);
    void buildBlocks(QVBoxLayout *column);
    void buildContent(QVBoxLayout *column);
    void buildStyle(QVBoxLayout *column);
    void buildPosition(QVBoxLayout *column);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    VariantInspectorController &m_links;
    VariantTextController m_controller;
    QVBoxLayout *m_layout;
    FontFamilyMenu m_fontMenu;
    QListWidget *m_list = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    // The content editor's focus, as its binding reads it.
    bool m_contentFocused = false;
    VariantCard *m_card = nullptr;
    std::optional<QUuid> m_lastCanvasBlock;
    InspectorTabContent m_tab;
    InspectorRefresh *m_refresh;
};
