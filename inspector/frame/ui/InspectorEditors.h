#pragma once

#include "canvas/VXDetailSection.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <functional>
#include <memory>

class QWidget;
class UndoCoordinator;
class VXCanvasViewModel;

// What every section editor is made with: the document, the window's undo front end
// (may be absent) and the edited artboards, the first naming the one whose values the
// controls show.
struct InspectorContext {
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::shared_ptr<UndoCoordinator> undo;
    QList<QUuid> artboardIDs;
};

// An editor that shows other artboards in place, for a selection changing within its
// section, rather than being made anew; false when it cannot, and it is then replaced.
class InspectorRetargeting
{
public:
    virtual ~InspectorRetargeting() = default;
    virtual bool showArtboards(const QList<QUuid> &artboardIDs) = 0;
};

// Makes one section's editor; the application lists them once.
using InspectorEditorFactory = std::function<QWidget *(const InspectorContext &)>;
using InspectorEditors = QHash<VXDetailSection, InspectorEditorFactory>;
