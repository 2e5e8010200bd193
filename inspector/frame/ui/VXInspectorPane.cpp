/*
 * Switches the inspector column between an empty label, the artboard inspector and the variant
 * inspector. Each refresh asks the controller which kind the selection calls for and swaps the
 * stacked widget only when that kind differs from m_shown. The inspectors are made on demand,
 * while the empty label stays in the stack throughout.
 */
#include "inspector/frame/ui/VXInspectorPane.h"

#include "inspector/frame/ui/InspectorRefresh.h"
#include "inspector/frame/ui/VXInspectorArtboard.h"

#include <QLabel>
#include <QStackedLayout>

VXInspectorPane::VXInspectorPane(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
    Services services, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_undo(undo)
    , m_services(std::move(services))
    , m_controller(viewModel, undo)
    , m_stack(new QStackedLayout(this))
    , m_empty(new QLabel(tr("No Selection")))
{
    setObjectName(QStringLiteral("inspector.pane"));
    m_empty->setObjectName(QStringLiteral("inspector.noSelection"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    m_stack->addWidget(m_empty);
    m_refresh = new InspectorRefresh(
        std::move(viewModel), [this] { refresh(); }, this);
    m_refresh->run();
}

ArtboardInspectorController::PaneContent VXInspectorPane::content() const
{
    // Before the first refresh m_shown is unset and counts as no selection. A wanted variant
    // inspector that could not be made is also reported as no selection, matching the label on
    // screen.
    auto shown = m_shown.value_or(ArtboardInspectorController::PaneContent::noSelection);
    if (shown == ArtboardInspectorController::PaneContent::variant && !m_variant)
        return ArtboardInspectorController::PaneContent::noSelection;
    return shown;
}

void VXInspectorPane::refresh()
{
    const auto wanted = m_controller.paneContent();
    // Another selection of the same kind ends here, so the inspector on show survives it; the
    // artboard inspector follows such changes with its own refresh.
    if (m_shown == wanted)
        return;
    m_shown = wanted;
    // The inspectors are made for what they show and dropped when it goes, later, since
    // one of their controls may be what changed the selection.
    const auto drop = [this](QWidget *held) {
        if (!held)
            return;
        m_stack->removeWidget(held);
        held->deleteLater();
    };
    drop(m_artboard);
    drop(m_variant);
    m_artboard = nullptr;
    m_variant = nullptr;
    switch (wanted) {
    case ArtboardInspectorController::PaneContent::artboard:
        m_artboard = new VXInspectorArtboard(m_viewModel, m_undo, m_services.editors);
        m_artboard->setFramedWorkspace(m_services.framedWorkspace);
        // The inspector was made without a parent; the stack's layout gives it this pane as its
        // parent.
        m_stack->addWidget(m_artboard);
        m_stack->setCurrentWidget(m_artboard);
        return;
    case ArtboardInspectorController::PaneContent::variant:
        if (m_services.variantInspector)
            m_variant = m_services.variantInspector({ m_viewModel, m_undo, m_controller.selectedIDs() });
        if (m_variant) {
            m_stack->addWidget(m_variant);
            m_stack->setCurrentWidget(m_variant);
            return;
        }
        // With no factory, or one that returned null, control goes on to the empty label.
        break;
    case ArtboardInspectorController::PaneContent::noSelection:
        break;
    }
    m_stack->setCurrentWidget(m_empty);
}
