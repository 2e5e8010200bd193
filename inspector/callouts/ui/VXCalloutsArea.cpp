#include "inspector/callouts/ui/VXCalloutsArea.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/CalloutEdits.h"
#include "canvas/undo/CalloutInsertion.h"
#include "canvas/undo/UndoCoordinator.h"
#include "inspector/callouts/ui/VXCalloutCropSheet.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "model/core/VXArtboard.h"
#include "model/devices/CalloutScreenQuarterTurns.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXModelInstance.h"
#include "render/RenderEngineAPI.h"
#include "ui/SymbolIcon.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

std::shared_ptr<VXModelInstance> calloutDevice(
    const VXCanvasViewModel &viewModel, const QUuid &artboardID, const QUuid &modelID)
{
    const auto artboard = viewModel.artboard(artboardID);
    if (!artboard)
        return nullptr;
    for (const auto &model : artboard->models()) {
        if (model->id() == modelID)
            return model;
    }
    return nullptr;
}

std::optional<VXCallout> findAreaCallout(
    const VXCanvasViewModel &viewModel, const QUuid &artboardID, const QUuid &modelID, const QUuid &calloutID)
{
    if (const auto device = calloutDevice(viewModel, artboardID, modelID)) {
        for (const VXCallout &callout : device->callouts()) {
            if (callout.id == calloutID)
                return callout;
        }
    }
    return std::nullopt;
}

} // namespace

VXCalloutsArea::VXCalloutsArea(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
    QUuid artboardID, QUuid modelID, Presenter present, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_undo(std::move(undo))
    , m_artboardID(artboardID)
    , m_modelID(modelID)
    , m_present(std::move(present))
    , m_add(new QPushButton(tr("Add Callout")))
{
    setObjectName(QStringLiteral("inspector.devices.callouts"));
    if (!m_present)
        m_present = [](VXCalloutCropSheet *sheet) { sheet->open(); };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new QGroupBox(tr("Callouts"));
    auto *column = new QVBoxLayout(box);
    outer->addWidget(box);
    const auto device = calloutDevice(*m_viewModel, m_artboardID, m_modelID);
    if (device) {
        int number = 0;
        for (const VXCallout &callout : device->callouts()) {
            auto *row = new QHBoxLayout;
            row->addWidget(new QLabel(tr("Callout %1").arg(++number)));
            row->addStretch(1);
            auto *remove = new QToolButton;
            remove->setObjectName(QStringLiteral("inspector.removeCallout"));
            remove->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill")));
            remove->setAutoRaise(true);
            const QUuid id = callout.id;
            connect(remove, &QToolButton::clicked, this, [this, id] {
                if (m_undo)
                    CalloutInsertion(*m_undo).removeCallout(
                        m_modelID, m_artboardID, id, QStringLiteral("Remove Callout"));
            });
            row->addWidget(remove);
            column->addLayout(row);
        }
    }
    if (device && !device->callouts().empty()) {
        // The first callout's place; a burst of moves is one "Move Callout" step.
        const QUuid calloutID = device->callouts().front().id;
        const char *axes[] = { "X", "Y" };
        for (int axis = 0; axis < 2; ++axis) {
            VXInspectorSliderRow::Config config;
            config.title = QStringLiteral("Offset ") + QLatin1String(axes[axis]);
            config.icon = QStringLiteral("move.3d");
            config.range = { -1, 1 };
            config.arrowStep = 0.01;
            auto *row = new VXInspectorSliderRow(
                config,
                [this, calloutID, axis] {
                    const auto current = findAreaCallout(*m_viewModel, m_artboardID, m_modelID, calloutID);
                    return current ? double(axis == 0 ? current->positionOffset.x : current->positionOffset.y) : 0.0;
                },
                [this, calloutID, axis](double value) { moveCallout(calloutID, axis, value); });
            row->setObjectName(
                axis == 0 ? QStringLiteral("inspector.calloutOffsetX") : QStringLiteral("inspector.calloutOffsetY"));
            row->setEnabled(m_undo != nullptr);
            column->addWidget(row);
        }
    }
    m_add->setObjectName(QStringLiteral("inspector.addCallout"));
    m_add->setEnabled(device && device->screenImageURL().has_value());
    connect(m_add, &QPushButton::clicked, this, [this] { requestCallout(); });
    column->addWidget(m_add);
}

VXCalloutCropSheet *VXCalloutsArea::requestCallout()
{
    const auto device = calloutDevice(*m_viewModel, m_artboardID, m_modelID);
    if (!device || !device->screenImageURL())
        return nullptr;
    const int turns = calloutScreenQuarterTurns(device->rotationEuler()).quarterTurns;
    auto *sheet = new VXCalloutCropSheet(
        *device->screenImageURL(), std::nullopt, QString(), turns,
        [this](const VXCallout &callout) { addCallout(callout); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_present(sheet);
    return sheet;
}

void VXCalloutsArea::moveCallout(const QUuid &calloutID, int axis, double value)
{
    if (!m_undo || !std::isfinite(value))
        return;
    const auto current = findAreaCallout(*m_viewModel, m_artboardID, m_modelID, calloutID);
    if (!current)
        return;
    Float2 offset = current->positionOffset;
    (axis == 0 ? offset.x : offset.y) = float(value);
    CalloutEdits(*m_undo).moveCallout({ m_artboardID, m_modelID, calloutID }, offset);
}

void VXCalloutsArea::addCallout(const VXCallout &callout)
{
    if (m_undo) {
        CalloutInsertion(*m_undo).addCallout(
            m_modelID, m_artboardID, callout, std::nullopt, QStringLiteral("Add Callout"));
        return;
    }
    const auto artboard = m_viewModel->artboard(m_artboardID);
    const auto device = calloutDevice(*m_viewModel, m_artboardID, m_modelID);
    if (!artboard || !device)
        return;
    auto callouts = device->callouts();
    callouts.push_back(callout);
    device->setCallouts(callouts);
    if (const auto &engine = m_viewModel->engine())
        engine->syncBoard(*artboard);
    if (!artboard->variation())
        m_viewModel->artboardChangeSubject().send(m_artboardID);
}
