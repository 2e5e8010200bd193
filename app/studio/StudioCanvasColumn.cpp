/*
 * Stacks the studio's middle layers in one rectangle and switches between them from the studio's
 * state. The constructor builds the lasting layers; refreshLayers then sets visibility, texts and
 * toast from that state and ends in layoutLayers, which also runs on resize. Metadata mode wins
 * over a pending creative, and the canvas shows when neither applies. The loading overlay and the
 * toast are decided independently of that choice. toastShown carries the toast's state from a
 * refresh to later resizes.
 */
#include "app/studio/StudioCanvasColumn.h"

#include "app/studio/StudioPlaceholder.h"
#include "app/studio/StudioToastView.h"
#include "app/studio/VXStudioView.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"
#include "templates/ui/CreativeAssetEmptyState.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

StudioCanvasColumn::StudioCanvasColumn(QWidget *canvasView, std::function<void()> onCreateBlank,
    std::function<void()> onCancel, std::function<QWidget *(QWidget *parent)> makeMetadataEditor, QWidget *parent)
    : QWidget(parent)
    , canvas(canvasView)
    , makeMetadataEditor(std::move(makeMetadataEditor))
    , creative(new CreativeAssetEmptyState(std::move(onCreateBlank), std::move(onCancel), this))
    , loading(new QWidget(this))
    , toast(new StudioToastView(this))
{
    setObjectName(QStringLiteral("studio.canvasColumn"));
    // Reparenting hands the canvas's lifetime to the column and hides it; refreshLayers makes it
    // visible again.
    canvas->setParent(this);
    creative->setAutoFillBackground(true);
    // The constructor parameter of the same name has been moved from by now, so the member has to
    // be tested.
    if (!this->makeMetadataEditor) {
        metadata = new StudioPlaceholder(QStringLiteral("studio.metadataEditor"), tr("App Store Metadata"), this);
        metadata->setAutoFillBackground(true);
    }

    loading->setObjectName(QStringLiteral("studio.loadingOverlay"));
    loading->setAttribute(Qt::WA_StyledBackground);
    // The dots in the object name are escaped, as the style sheet would otherwise read what
    // follows them as a class selector. An alpha of 77 out of 255 dims by about 30%.
    loading->setStyleSheet(QStringLiteral("#studio\\.loadingOverlay { background: rgba(0,0,0,77); }"));
    auto *card = new QWidget(loading);
    card->setObjectName(QStringLiteral("studio.loadingOverlay.card"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The percent label matches both the QLabel rule and its own; the rule by object name is more
    // specific, so its fainter white wins.
    card->setStyleSheet(QStringLiteral("#studio\\.loadingOverlay\\.card { background: rgba(0,0,0,204); border-radius: "
                                       "12px; } QLabel { color: white; } #studio\\.loadingOverlay\\.percent { color: "
                                       "rgba(255,255,255,204); }"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 24, 24, 24);
    cardLayout->setSpacing(16);
    loadingStatus = new QLabel(card);
    loadingStatus->setObjectName(QStringLiteral("studio.loadingOverlay.status"));
    loadingStatus->setAlignment(Qt::AlignCenter);
    // The headline over the caption.
    QFont headline = loadingStatus->font();
    headline.setWeight(QFont::DemiBold);
    loadingStatus->setFont(headline);
    progress = new QProgressBar(card);
    // The bar counts thousandths of the loading fraction, so 0.456 sets 456 while the label below
    // reads 45%.
    progress->setRange(0, 1000);
    progress->setTextVisible(false);
    progress->setFixedWidth(200);
    percent = new QLabel(card);
    percent->setObjectName(QStringLiteral("studio.loadingOverlay.percent"));
    percent->setAlignment(Qt::AlignCenter);
    QFont caption = percent->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    percent->setFont(caption);
    cardLayout->addWidget(loadingStatus);
    cardLayout->addWidget(progress, 0, Qt::AlignCenter);
    cardLayout->addWidget(percent);
    auto *overlayLayout = new QVBoxLayout(loading);
    overlayLayout->addStretch();
    overlayLayout->addWidget(card, 0, Qt::AlignCenter);
    overlayLayout->addStretch();
    toast->hide();
}

void StudioCanvasColumn::refreshLayers(const VXStudioView &studio)
{
    // The studio must have a view model here: it is dereferenced whatever the mode.
    const auto &vm = *studio.viewModel();
    const bool canvasMode = !studio.isShowingMetadata() && !studio.pendingCreative();
    // Outside canvas mode the canvas stays, hidden from hits and from accessibility.
    canvas->setEnabled(canvasMode);
    canvas->setAttribute(Qt::WA_TransparentForMouseEvents, !canvasMode);
    canvas->setVisible(canvasMode);
    if (makeMetadataEditor) {
        // The pane starts afresh each time the mode opens and goes when it closes.
        if (studio.isShowingMetadata() && !metadata) {
            metadata = makeMetadataEditor(this);
            metadata->setAutoFillBackground(true);
            metadata->show();
        } else if (!studio.isShowingMetadata() && metadata) {
            // The member is cleared before the pane is destroyed, so nothing running during the
            // deletion finds a dangling pointer in it.
            delete std::exchange(metadata, nullptr);
        }
    } else {
        // Without a factory the constructor has made the placeholder and nothing deletes it, so
        // the pointer is not null here.
        metadata->setVisible(studio.isShowingMetadata());
    }
    const bool showCreative = !studio.isShowingMetadata() && studio.pendingCreative().has_value();
    // Read before setVisible changes the answer: it is true only on the refresh that opens the
    // prompt, so later refreshes do not pull the focus back to it.
    const bool creativeOpens = showCreative && creative->isHidden();
    creative->setVisible(showCreative);
    if (const auto &pending = studio.pendingCreative()) {
        // A raw value that matches no purpose leaves the prompt with the purpose it had.
        if (const auto purpose = AssetPurpose::fromRawValue(*pending))
            creative->setPurpose(*purpose);
    }
    const bool showLoading = studio.presentationState().showsLoadingOverlay();
    loading->setVisible(showLoading);
    if (showLoading) {
        loadingStatus->setText(vm.loadingStatus());
        // A large step makes the bar repaint at once, and through the translucent card
        // the canvas and the sidebar with it: it waits for the next frame instead. Turning
        // updates back on schedules a paint, so only when the value moves.
        if (const int value = int(vm.loadingProgress() * 1000); value != progress->value()) {
            progress->setUpdatesEnabled(false);
            progress->setValue(value);
            progress->setUpdatesEnabled(true);
        }
        // Truncated: 0.999 reads 99%.
        percent->setText(QString::number(int(vm.loadingProgress() * 100)) + QLatin1Char('%'));
        // A metadata pane made after the overlay is stacked above it, as new children go on top;
        // raising brings the overlay back over it.
        loading->raise();
    }
    const auto &active = studio.activeToast();
    toastShown = active.has_value();
    if (active)
        toast->setPayload(*active);
    else
        toast->dismiss(height());
    // Comes after the changes above, so that a pane just made gets its size and the toast is
    // placed with its new payload.
    layoutLayers();
    // The prompt answers Return and Escape, which would otherwise reach the navigator row
    // that opened it and start renaming it.
    if (creativeOpens)
        creative->setFocus(Qt::OtherFocusReason);
}

void StudioCanvasColumn::layoutLayers()
{

    // The metadata pointer is null while a factory-made pane is closed. The cast gives the list a
    // single element type.
    for (QWidget *layer : { canvas, metadata, static_cast<QWidget *>(creative), loading }) {
        if (layer)
            layer->setGeometry(rect());
    }
    // The point is the last pixel inside both insets: a column of 800 by 600 gives (787, 543),
    // leaving 12 pixels to the right and 56 below.
    if (toastShown)
        toast->present(
            toast->capsuleAt(QPoint(width() - toastTrailingInset - 1, height() - toastBottomInset - 1)), height());
}

void StudioCanvasColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}
