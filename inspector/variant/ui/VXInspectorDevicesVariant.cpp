#include "inspector/variant/ui/VXInspectorDevicesVariant.h"

#include "canvas/VXCanvasViewModel.h"
#include "inspector/frame/ui/InspectorRefresh.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

std::optional<QUrl> pickScreenImageWithPanel(QWidget *parent)
{
    const QUrl url = QFileDialog::getOpenFileUrl(
        parent, QObject::tr("Screen Image"), QUrl(), QObject::tr("Images (*.png *.jpg *.jpeg *.heic *.gif *.tiff)"));
    return url.isEmpty() ? std::nullopt : std::optional<QUrl>(url);
}

QVBoxLayout *variantDevicesGroup(QVBoxLayout *column, const QString &title)
{
    auto *label = new QLabel(title);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont caption = label->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    label->setFont(caption);
    column->addWidget(label);
    auto *box = new QGroupBox;
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->setSpacing(12);
    column->addWidget(box);
    return inner;
}

} // namespace

VXInspectorDevicesVariant::VXInspectorDevicesVariant(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs, FilePicker pickFile, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_controller(viewModel, std::move(undo), std::move(artboardIDs))
    , m_pickFile(pickFile ? std::move(pickFile) : FilePicker(pickScreenImageWithPanel))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("variant.devices"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_controller.keepSelectionValid();
    m_refresh = new InspectorRefresh(
        m_viewModel, [this] { refresh(); }, this);
    m_refresh->run();
}

void VXInspectorDevicesVariant::refresh()
{
    if (m_updating)
        return;
    m_controller.keepSelectionValid();
    QString signature;
    if (const auto board = m_controller.artboard()) {
        signature = board->id().toString();
        for (const auto &model : board->models())
            signature += model->id().toString();
        if (const auto device = m_controller.selectedDevice())
            signature += QStringLiteral("|") + device->id().toString()
                + QString::number(device->screenImageURL().has_value())
                + QString::number(m_controller.sourceScreenImage().has_value());
    }
    if (signature != m_signature || !m_content) {
        m_signature = signature;
        rebuild();
    }
    m_updating = true;
    for (const auto &update : m_updaters)
        update();
    m_updating = false;
}

void VXInspectorDevicesVariant::rebuild()
{
    m_updaters.clear();
    m_list = nullptr;
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    m_layout->addWidget(m_content);
    const auto board = m_controller.artboard();
    if (!board)
        return;
    auto *devices = variantDevicesGroup(column, tr("Devices"));
    if (board->models().empty()) {
        auto *none = new QLabel(tr("No devices on this artboard."));
        none->setObjectName(QStringLiteral("variant.devices.none"));
        none->setAlignment(Qt::AlignCenter);
        auto *hint = new QLabel(tr("Add one in the source localization."));
        hint->setAlignment(Qt::AlignCenter);
        hint->setForegroundRole(QPalette::PlaceholderText);
        devices->addWidget(none);
        devices->addWidget(hint);
        return;
    }
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("variant.devices.list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFixedHeight(std::max(66, std::min(120, 33 * int(board->models().size()))));
    for (const auto &model : board->models()) {
        auto *item = new QListWidgetItem(SymbolIcon::icon(VXModelTransforms::symbolName(model->assetName())),
            VXModelTransforms::displayName(model->assetName()), m_list);
        item->setData(Qt::UserRole, model->id());
        item->setSelected(model->id() == m_controller.selectedModelID());
    }
    devices->addWidget(m_list);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_updating || !m_list)
            return;
        const auto items = m_list->selectedItems();
        m_controller.select(
            items.isEmpty() ? std::nullopt : std::optional<QUuid>(items.front()->data(Qt::UserRole).toUuid()));
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    });

    const auto device = m_controller.selectedDevice();
    // The foldable's two screens have controls of their own, which this tab does not host.
    if (!device || device->assetName() == QLatin1String("iPhoneDuo"))
        return;
    auto *screen = variantDevicesGroup(column, tr("Screen Image"));
    const bool hasImage = device->screenImageURL().has_value();
    auto *card = new QToolButton;
    card->setObjectName(QStringLiteral("variant.devices.screenCard"));
    card->setAutoRaise(true);
    card->setFixedHeight(120);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    card->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    card->setIcon(SymbolIcon::icon(hasImage ? QStringLiteral("photo.badge.checkmark") : QStringLiteral("photo")));
    card->setIconSize(QSize(28, 28));
    card->setText(hasImage ? tr("Image selected")
                           : tr("Click to select an image") + QLatin1Char('\n')
                + VariantDevicesController::recommendationText(device->assetName()));
    connect(card, &QToolButton::clicked, this, [this] {
        if (const auto file = m_pickFile(this))
            m_controller.importScreenImage(*file);
    });
    screen->addWidget(card);
    if (hasImage) {
        auto *remove = new QPushButton(tr("Remove"));
        remove->setObjectName(QStringLiteral("variant.devices.remove"));
        connect(remove, &QPushButton::clicked, this, [this] { m_controller.removeScreenImage(); });
        screen->addWidget(remove, 0, Qt::AlignHCenter);
    }
    auto *inherit = new QPushButton(tr("Inherit from source"));
    inherit->setObjectName(QStringLiteral("variant.devices.inherit"));
    const bool canInherit = m_controller.sourceScreenImage().has_value();
    inherit->setEnabled(canInherit);
    if (canInherit) {
        RichTipContent tip;
        tip.title = tr("Use the source localization's screenshot for this device.");
        RichTipModifier::attach(inherit, tip);
    }
    connect(inherit, &QPushButton::clicked, this, [this] { m_controller.inheritFromSource(); });
    screen->addWidget(inherit, 0, Qt::AlignLeft);
}
