/*
 * Builds the foldable's two screen image groups, primary above cover, and the cached frame they
 * are drawn with. makeScreenInput() creates one DeviceScreenInputController per role and shares it
 * among the callbacks of that group's widgets. Each widget that depends on the model leaves a
 * function in m_refreshers, and refresh() runs them all, so the widgets are updated in place and
 * not rebuilt.
 */
#include "inspector/devices/ui/VXDuoScreenControls.h"

#include "canvas/ui/devices/SourceScreenshotApplyAllButton.h"
#include "canvas/undo/UndoCoordinator.h"
#include "inspector/devices/DeviceScreenInputController.h"
#include "inspector/devices/ui/VXImageSelectorCard.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <QGroupBox>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>

// Draws the group box through the style once, keeps the result in the application's pixmap cache
// and afterwards only copies it. Boxes with the same key share a picture.
void DevicesGroupBox::paintEvent(QPaintEvent *)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const qreal ratio = devicePixelRatioF();
    // Whatever can change the look of the frame belongs in this key, or an outdated picture is
    // shown. The title is appended after the arg() calls, so a percent sign in it is not taken for
    // a place marker.
    const QString key = QStringLiteral("glimmet.devicesGroup:%1x%2@%3:%4:%5:%6:")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(int(option.state))
                            .arg(int(option.direction))
                            .arg(palette().cacheKey())
        + font().key() + u':' + title();
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // A box of 300 by 120 at ratio 2 gets a picture of 600 by 240 pixels that is still drawn
        // in the box's own coordinates.
        picture = QPixmap(size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // A painter on a pixmap does not take over the widget's font, pen and brush as one on the
        // widget does, so they are set by hand.
        painter.setFont(font());
        painter.setPen(QPen(palette().brush(foregroundRole()), 1));
        painter.setBrush(palette().brush(backgroundRole()));
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
        // Painting has to be finished before the pixmap is copied into the cache.
        painter.end();
        QPixmapCache::insert(key, picture);
    }
    QPainter(this).drawPixmap(0, 0, picture);
}

// The box comes without a parent, so the caller must add it to a layout or own it. Its layout has
// to remain a QVBoxLayout, because makeScreenInput() casts it to one unchecked.
QGroupBox *makeDevicesGroup(const QString &name, const QString &title)
{
    auto *box = new DevicesGroupBox(title);
    box->setObjectName(QStringLiteral("inspector.devices.") + name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 12, 8, 8);
    column->setSpacing(12);
    return box;
}

VXDuoScreenControls::VXDuoScreenControls(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QUuid artboardID, QUuid modelID, FilePicker chooseImageFile, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_undo(std::move(undo))
    , m_artboardID(artboardID)
    , m_modelID(modelID)
    , m_chooseImageFile(std::move(chooseImageFile))
{
    setObjectName(QStringLiteral("inspector.devices.duoScreens"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(makeScreenInput(VXScreenRole::primary));
    column->addWidget(makeScreenInput(VXScreenRole::cover));
}

void VXDuoScreenControls::refresh()
{
    for (const auto &refresher : m_refreshers)
        refresher();
}

QWidget *VXDuoScreenControls::makeScreenInput(VXScreenRole role)
{
    // No member holds this controller: the callbacks below share it and keep it alive.
    const auto input
        = std::make_shared<DeviceScreenInputController>(m_viewModel, m_undo, m_artboardID, m_modelID, role);
    const QString word = DeviceScreenInputController::roleWord(role);
    auto *box = makeDevicesGroup(QStringLiteral("screen.") + word, DeviceScreenInputController::groupTitle(role));
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    VXImageSelectorCard::Content content;
    content.emptyIcon = QStringLiteral("photo");
    content.selectedIcon = QStringLiteral("photo.badge.checkmark");
    content.emptyTitle = tr("Click to select an image");
    content.selectedTitle = tr("Image selected");
    content.emptyMessage = DeviceScreenInputController::emptyMessage(role);
    content.removeHelp = tr("Remove image");
    content.onSelect = [this, input] {
        // Without a picker, or when it returns no file, nothing is imported and the current image
        // stays.
        if (const auto file = m_chooseImageFile ? m_chooseImageFile(this) : std::nullopt)
            input->importFiles({ *file });
    };
    content.onRemove = [input] { input->applyURL(std::nullopt); };
    content.onDropURLs = [input](const QList<QUrl> &urls) { input->importFiles(urls); };
    // The content is moved into the card, so every callback has to be set before this.
    auto *card = new VXImageSelectorCard(std::move(content), input->currentImage().has_value());
    card->setObjectName(QStringLiteral("inspector.screen.") + word);
    column->addWidget(card);
    // The card is captured as a plain pointer, so it must live as long as this entry can be run;
    // the same holds for the buttons below.
    m_refreshers.push_back([input, card] { card->setSelected(input->currentImage().has_value()); });
    const auto board = input->artboard();
    // Decided once, when the group is built: a variation gets the inherit button, another artboard
    // with the device present gets the apply button, and without an artboard there is neither.
    // refresh() does not revisit the choice.
    if (board && board->variation()) {
        auto *inherit = new QPushButton(tr("Inherit from source"));
        inherit->setObjectName(QStringLiteral("inspector.screen.") + word + QStringLiteral(".inherit"));
        // The same function sets the first state and later serves as refresher, so the button and
        // its tooltip follow the source image appearing or going away.
        const auto show = [input, inherit] {
            const bool present = input->sourceImage().has_value();
            inherit->setEnabled(present);
            inherit->setToolTip(present ? tr("Use the source localization's screenshot for this device.")
                                        : tr("The source localization version doesn't have a screenshot image added "
                                             "yet."));
        };
        show();
        m_refreshers.push_back(show);
        connect(inherit, &QPushButton::clicked, this, [input] { input->inheritFromSource(); });
        column->addWidget(inherit, 0, Qt::AlignLeft);
    } else if (board && input->device()) {
        auto *applyAll = new SourceScreenshotApplyAllButton(m_viewModel, m_undo, board->id(), m_modelID, role);
        m_refreshers.push_back([applyAll] { applyAll->refresh(); });
        column->addWidget(applyAll);
    }
    return box;
}
