#pragma once

#include "inspector/callouts/CalloutListController.h"

#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>

class InspectorRefresh;
class QAbstractButton;
class QListWidget;
class QMenu;
class QPushButton;
class UndoCoordinator;
class VXCalloutCropSheet;
class VXCanvasViewModel;

// The callouts of the selected device: the list with one row per callout, the add control,
// the selected callout's crop, style, position and border, and the copy of its style to
// every callout; the empty state while the device has none.
class VXCalloutsArea : public QWidget
{
    Q_OBJECT

public:
    // Shows the sheet; window-modal by default. Tests confirm it themselves.
    using Presenter = std::function<void(VXCalloutCropSheet *)>;

    VXCalloutsArea(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QUuid artboardID, QUuid modelID, Presenter present = {}, QWidget *parent = nullptr);

    [[nodiscard]] CalloutListController &controller() { return m_controller; }
    // "Add Callout" in the empty state, the plus in the list's header.
    [[nodiscard]] QAbstractButton *addButton() const { return m_add; }
    [[nodiscard]] QListWidget *list() const { return m_list; }
    // Opens the sheet for a new callout on that display; none without its screen image.
    VXCalloutCropSheet *requestCallout(VXScreenRole role = VXScreenRole::primary);
    // Opens the sheet over the selected callout's region; none when its image is missing.
    VXCalloutCropSheet *editSelectedCallout();
    // The actions of a row's context menu, for that row's callout.
    [[nodiscard]] QMenu *rowMenu(const QUuid &calloutID, QWidget *parent);
    // Brings the rows and the editor up to the device.
    void refresh();

private:
    void rebuild();
    void buildEmptyState(class QVBoxLayout *column);
    void buildList(class QVBoxLayout *column);
    void buildEditor(class QVBoxLayout *column, const QUuid &calloutID);
    [[nodiscard]] QAbstractButton *makeAddControl(QAbstractButton *button);
    [[nodiscard]] QString shape() const;

    CalloutListController m_controller;
    Presenter m_present;
    InspectorRefresh *m_refresh = nullptr;
    QWidget *m_content = nullptr;
    QAbstractButton *m_add = nullptr;
    QListWidget *m_list = nullptr;
    QString m_shape;
    int m_count = -1;
    std::vector<std::function<void()>> m_refreshers;
};
