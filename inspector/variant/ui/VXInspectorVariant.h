#pragma once

#include "inspector/frame/ui/InspectorEditors.h"
#include "inspector/variant/VariantInspectorController.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class InspectorRefresh;
class QLabel;
class VXInspectorTabDivider;
class QVBoxLayout;
class VXInspectorTabBar;

// The inspector of language variants: the tab bar with its five sections and, for the
// active one, the links to the source and the variant's own texts.
class VXInspectorVariant : public QWidget
{
    Q_OBJECT

public:
    // `makeBackground` builds the background editor the Background tab hosts (the base
    // inspector's own); without one the tab shows only the variant's card.
    VXInspectorVariant(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QList<QUuid> artboardIDs, InspectorEditorFactory makeBackground = {}, QWidget *parent = nullptr);
    ~VXInspectorVariant() override;

    [[nodiscard]] VariantInspectorController &controller() { return m_controller; }
    [[nodiscard]] VXInspectorTabBar *tabBar() const { return m_tabBar; }
    [[nodiscard]] QLabel *headerTitle() const { return m_headerTitle; }
    void setFramedWorkspace(bool framed);

    void refresh();

private:
    void rebuild(VXDetailSection section);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    VariantInspectorController m_controller;
    InspectorEditorFactory m_makeBackground;
    VXInspectorTabBar *m_tabBar;
    QLabel *m_headerTitle;
    QLabel *m_headerSymbol = nullptr;
    VXInspectorTabDivider *m_tabDivider = nullptr;
    QVBoxLayout *m_column;
    QWidget *m_section = nullptr;
    std::optional<VXDetailSection> m_shownSection;
    std::vector<std::function<void()>> m_updaters;
    bool m_updating = false;
    InspectorRefresh *m_refresh;
};
