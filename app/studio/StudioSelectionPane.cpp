#include "app/studio/StudioSelectionPane.h"

#include "app/studio/StudioPlaceholder.h"
#include "backgrounds/BackgroundImageProvider.h"
#include "backgrounds/ProjectImageThumbCache.h"
#include "backgrounds/ui/BackgroundPickerPanel.h"
#include "canvas/undo/UndoCoordinator.h"

#include <QScrollArea>
#include <QVBoxLayout>

StudioSelectionPane::StudioSelectionPane(std::shared_ptr<VXCanvasViewModel> viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_placeholder(new StudioPlaceholder(QStringLiteral("studio.inspectorPlaceholder"), tr("Inspector"), this))
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("studio.inspectorPane"));
    m_scroll->setObjectName(QStringLiteral("studio.inspectorScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_placeholder);
    layout->addWidget(m_scroll);
}

void StudioSelectionPane::setUndoCoordinator(std::shared_ptr<UndoCoordinator> coordinator)
{
    m_undo = std::move(coordinator);
    rebuild();
}

void StudioSelectionPane::showArtboards(const QList<QUuid> &artboardIDs)
{
    if (artboardIDs == m_artboardIDs && (m_picker || !m_undo))
        return;
    m_artboardIDs = artboardIDs;
    rebuild();
}

void StudioSelectionPane::rebuild()
{
    const bool showsPicker = m_undo && !m_artboardIDs.isEmpty();
    // Later, since a pick may be what changed the selection.
    if (QWidget *previous = m_scroll->takeWidget())
        previous->deleteLater();
    m_picker = nullptr;
    if (showsPicker) {
        BackgroundPickerPanel::Services services;
        services.provider = BackgroundImageProvider::shared();
        services.thumbCache = &ProjectImageThumbCache::shared();
        m_picker = new BackgroundPickerPanel(m_viewModel, m_undo, m_artboardIDs, std::move(services));
        m_scroll->setWidget(m_picker);
    }
    m_scroll->setVisible(showsPicker);
    m_placeholder->setVisible(!showsPicker);
}
