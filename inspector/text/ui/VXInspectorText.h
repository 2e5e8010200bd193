#pragma once

#include "inspector/frame/ui/InspectorTabContent.h"
#include "inspector/text/TextInspectorController.h"
#include "inspector/text/ui/FontFamilyMenu.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class InspectorFontFamilyBrowserSheet;
class InspectorRefresh;
class QLineEdit;
class QListWidget;
class QMenu;
class QVBoxLayout;
class ShadowEditorPopover;

// The "Text" tab: the block list of the first artboard, then for the edited block the
// text's preview, the style rows, the text background, the shadows, the position and
// the "Do Not Translate" switch. Rows are rebuilt only when the shape of what they show
// changes (another block, a shadow added, the background switched); otherwise their
// values follow the model.
class VXInspectorText : public QWidget
{
    Q_OBJECT

public:
    VXInspectorText(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QList<QUuid> artboardIDs, QWidget *parent = nullptr);
    ~VXInspectorText() override;

    [[nodiscard]] TextInspectorController &controller() { return m_controller; }
    [[nodiscard]] QListWidget *blockList() const { return m_blockList; }
    // A block's context menu, the caller's to show and delete.
    [[nodiscard]] QMenu *textBlockContextMenu(const QUuid &blockID);
    [[nodiscard]] InspectorFontFamilyBrowserSheet *fontBrowser() const;
    [[nodiscard]] ShadowEditorPopover *shadowEditor() const;
    void openShadowEditor(size_t position, QWidget *anchor);

    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] QString layoutSignature() const;
    void rebuild();
    void buildBlockList(QVBoxLayout *column);
    void buildContent(QVBoxLayout *column);
    void refreshLater();
    void buildStyle(QVBoxLayout *column, const VXTextBlock &block);
    void buildBackground(QVBoxLayout *column, const VXTextBlock &block);
    void buildShadows(QVBoxLayout *column, const VXTextBlock &block);
    void buildPosition(QVBoxLayout *column, const VXTextBlock &block);
    void buildTranslation(QVBoxLayout *column, const VXTextBlock &block);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    TextInspectorController m_controller;
    QVBoxLayout *m_layout;
    QListWidget *m_blockList = nullptr;
    std::optional<QUuid> m_lastCanvasBlock;
    InspectorTabContent m_tab;
    FontFamilyMenu m_fontMenu;
    QPointer<ShadowEditorPopover> m_shadowEditor;
    // Steps with the arrow keys while it has the focus.
    QPointer<QLineEdit> m_strokeWidthField;
    InspectorRefresh *m_refresh;
};
