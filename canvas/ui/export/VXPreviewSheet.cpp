/*
 * Builds the preview dialog and joins the sheet state (device, language, scroll index), the model
 * that renders the pictures and the stage with its strip of cards. Clicks and keys change the
 * state; its observer updates the stage and, for a new device or language, queues startRender,
 * which cancels the running pass and asks the model for another. The model's observer then creates
 * the slots, fills them as pictures arrive and reports the delivered count back to the state. The
 * first pass begins in showEvent, where the thumbnail queue is also paused until the sheet hides
 * or is destroyed.
 */
#include "canvas/ui/export/VXPreviewSheet.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/ThumbnailQueuePausing.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/ui/export/ExportSheetDivider.h"
#include "canvas/ui/export/PreviewDeviceStage.h"
#include "canvas/ui/export/PreviewSlotCard.h"
#include "canvas/ui/export/PreviewStrip.h"
#include "canvas/ui/export/SheetHeader.h"
#include "ui/InkToggleStyle.h"
#include "ui/SymbolIcon.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

VXPreviewSheet::VXPreviewSheet(
    std::shared_ptr<VXCanvasViewModel> viewModel, Environment environment, QSizeF presentationSize, QWidget *parent)
    : QDialog(parent)
    , m_viewModel(std::move(viewModel))
    , m_environment(std::move(environment))
{
    // The state, the model, the stage and the checked segment all start from this one kind. The
    // observers are registered only at the end and react to changes, so they would not bring parts
    // together that began apart.
    const VXPreviewDeviceKind kind = defaultDeviceKind(*m_viewModel);
    m_state = std::make_shared<PreviewSheetState>(m_environment.scheduler, kind);
    m_previewModel = std::make_shared<AppStorePreviewViewModel>(
        m_environment.pipeline, m_viewModel, VXPreviewDeviceProfile::profile(kind));

    setObjectName(QStringLiteral("previewSheet"));
    setWindowTitle(QStringLiteral("Preview"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(presentationSize.toSize());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const SheetHeader header
        = SheetHeader::make(this, QStringLiteral("Preview"), QStringLiteral("previewSheet.close"), false);
    header.layout->setContentsMargins(20, 16, 20, 16);
    layout->addLayout(header.layout);
    auto *divider = new QWidget(this);
    auto *dividerLayout = new QHBoxLayout(divider);
    dividerLayout->setContentsMargins(20, 0, 20, 0);
    dividerLayout->addWidget(new ExportSheetDivider(divider));
    layout->addWidget(divider);

    m_stage = new PreviewDeviceStage(this);
    m_stage->setKind(kind);
    // The stretch of 1 gives the stage all the height that the header, the divider and the pickers
    // leave over.
    layout->addWidget(m_stage, 1);

    auto *pickers = new QHBoxLayout;
    pickers->setContentsMargins(20, 12, 20, 20);
    pickers->setSpacing(12);
    pickers->addStretch();
    m_devices = new QButtonGroup(this);
    m_devices->setExclusive(true);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    const std::pair<VXPreviewDeviceKind, const char *> symbols[] = { { VXPreviewDeviceKind::iphone, "iphone" },
        { VXPreviewDeviceKind::ipad, "ipad" }, { VXPreviewDeviceKind::mac, "laptopcomputer" } };
    for (const auto &[segmentKind, symbol] : symbols) {
        // Segments of symbols; the chosen device is filled with the ink.
        auto *segment = new QPushButton(SymbolIcon::icon(QString::fromLatin1(symbol)), QString(), this);
        segment->setObjectName(QStringLiteral("previewSheet.device.") + rawValue(segmentKind));
        InkToggleStyle::apply(segment);
        // Like the tool buttons they stand for: Return stays with the sheet, the arrows with the strip.
        segment->setAutoDefault(false);
        segment->setFocusPolicy(Qt::TabFocus);
        segment->setAccessibleName(VXPreviewDeviceProfile::profile(segmentKind).displayName);
        segment->setChecked(segmentKind == kind);
        // The button's id is the enum value itself: idClicked casts it back to a kind, and the
        // state's observer uses it to find the segment to check. That setChecked does not emit
        // idClicked, so the two do not call each other in a loop.
        m_devices->addButton(segment, int(segmentKind));
        segments->addWidget(segment);
    }
    pickers->addLayout(segments);
    connect(m_devices, &QButtonGroup::idClicked, this,
        [this](int id) { m_state->selectDeviceKind(VXPreviewDeviceKind(id)); });
    m_language = new QComboBox(this);
    m_language->setObjectName(QStringLiteral("previewSheet.language"));
    m_language->setAccessibleName(QStringLiteral("Language"));
    m_language->setFocusPolicy(Qt::NoFocus);
    // An entry without a code is stored as an invalid QVariant, which the handler below and
    // showEvent both read back as nullopt.
    for (const auto &entry :
        PreviewSheetState::languageEntries(m_viewModel->artboards(), m_viewModel->baseLanguageCode()))
        m_language->addItem(entry.title, entry.code ? QVariant(*entry.code) : QVariant());
    // The activated signal comes only from a choice by the user, so setCurrentIndex in showEvent
    // does not select a language a second time.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        const QVariant code = m_language->itemData(index);
        m_state->selectLanguage(code.isValid() ? std::optional<QString>(code.toString()) : std::nullopt);
    });
    pickers->addWidget(m_language);
    pickers->addStretch();
    layout->addLayout(pickers);

    PreviewStrip *strip = m_stage->strip();
    strip->setScheduler(m_environment.scheduler);
    // The callbacks below are kept by the strip, the state and the model, and the accessors hand
    // out shared pointers to the last two, so those can outlive the sheet. The QPointer is null by
    // then and the callbacks return at once.
    const QPointer<VXPreviewSheet> self(this);
    strip->onArrow = [self](int direction) {
        return self && self->m_state->arrowKey(direction, self->m_previewModel->plannedCount());
    };
    strip->onHover = [self](bool hovered) {
        if (self) {
            self->m_hovered = hovered;
            self->refreshNavigation();
        }
    };
    // Focus moves to the strip before refreshNavigation, because that reads the strip's hasFocus.
    // Arrow keys pressed after a click on a button then reach the strip.
    const auto stepAndFocus = [self](int delta) {
        if (!self)
            return;
        self->m_state->step(delta, self->m_previewModel->plannedCount());
        self->m_stage->strip()->setFocus(Qt::OtherFocusReason);
        self->refreshNavigation();
    };
    connect(m_stage->previousButton(), &QToolButton::clicked, this, [stepAndFocus] { stepAndFocus(-1); });
    connect(m_stage->nextButton(), &QToolButton::clicked, this, [stepAndFocus] { stepAndFocus(1); });

    m_observations.push_back(
        m_state->registrar().observe({}, [self](ObservationKey key, ObservationRegistrar::Phase phase) {
            if (!self || phase != ObservationRegistrar::Phase::DidSet)
                return;
            if (key == "selectedDeviceKind") {
                self->m_stage->setKind(self->m_state->selectedDeviceKind(), self->m_environment.deviceChangeEase);
                if (auto *button = self->m_devices->button(int(self->m_state->selectedDeviceKind())))
                    button->setChecked(true);
            }
            if (key == "showDeviceOverlay")
                self->m_stage->setShowDeviceOverlay(self->m_state->showDeviceOverlay());
            if (key == "previewScrollIndex" && self->m_previewModel->plannedCount() > 0)
                self->m_stage->strip()->scrollToSlot(self->m_state->previewScrollIndex(), true);
            if (key == "bounceOffset")
                self->m_stage->strip()->setBounceOffset(
                    self->m_state->bounceOffset(), self->m_state->bounceOffset() < 0 ? 0.2 : 0.85);
            // Queued so that the render starts after the present change has been handled. When
            // device and language change together, two calls are queued: the first renders with
            // both new values, and the second finds the key unchanged and returns.
            if (key == "selectedDeviceKind" || key == "selectedLanguage")
                QMetaObject::invokeMethod(
                    self,
                    [self] {
                        if (self)
                            self->startRender();
                    },
                    Qt::QueuedConnection);
            self->refreshNavigation();
        }));
    m_observations.push_back(
        m_previewModel->registrar().observe({}, [self](ObservationKey key, ObservationRegistrar::Phase phase) {
            if (!self || phase != ObservationRegistrar::Phase::DidSet)
                return;
            if (key == "plannedCount")
                self->plannedCountChanged();
            if (key == "items" || key == "failedArtboardIDs" || key == "orderedArtboardIDs")
                self->refreshSlots();
            // The state hears of deliveries only when the number of items differs: going from 2 to
            // 3 items reports 3, while a replaced picture among 3 items only refreshes the slots.
            if (key == "items" && self->m_previewModel->items().size() != self->m_lastDelivered) {
                self->m_lastDelivered = self->m_previewModel->items().size();
                self->m_state->deliveredCountChanged(
                    int(self->m_lastDelivered), self->m_stage->layout().stripSize.width());
            }
            if (key == "isRendering" || key == "plannedCount")
                self->m_stage->setPlan(self->m_previewModel->plannedCount(), self->m_previewModel->isRendering());
        }));
    // The observers fire on changes only, so the initial state of the navigation has to be set
    // here.
    refreshNavigation();
}

VXPreviewSheet::~VXPreviewSheet()
{
    // A sheet destroyed while visible does not reach its own hideEvent, since the base destructors
    // no longer dispatch to this class. The cancel and the matching resume are therefore repeated
    // here.
    if (m_renderTask)
        m_renderTask->cancel();
    if (m_paused && m_environment.thumbnailQueue)
        m_environment.thumbnailQueue->resume();
}

VXPreviewDeviceKind VXPreviewSheet::defaultDeviceKind(const VXCanvasViewModel &viewModel)
{
    return VXPreviewDeviceProfile::defaultDeviceKind(viewModel.artboards());
}

void VXPreviewSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_renderKey)
        return;
    const std::optional<QString> active
        = m_environment.languageManager ? m_environment.languageManager->activeLanguage() : std::nullopt;
    m_state->appear(active);
    // Brings the picker in line with the language given to the state. An active language "de"
    // picks the entry whose data is "de"; with no active language, or no manager, the entry
    // without a code matches.
    for (int i = 0; i < m_language->count(); ++i) {
        const QVariant code = m_language->itemData(i);
        if ((code.isValid() ? std::optional<QString>(code.toString()) : std::nullopt) == active)
            m_language->setCurrentIndex(i);
    }
    // m_paused records that this sheet holds the queue, so that each pause is answered by one
    // resume, from hideEvent or from the destructor.
    if (m_environment.thumbnailQueue && !m_paused) {
        m_environment.thumbnailQueue->pause();
        m_paused = true;
    }
    m_stage->strip()->setFocus(Qt::OtherFocusReason);
    startRender();
}

void VXPreviewSheet::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (m_renderTask)
        m_renderTask->cancel();
    if (m_paused && m_environment.thumbnailQueue) {
        m_environment.thumbnailQueue->resume();
        // Cleared so that the destructor does not resume the queue again.
        m_paused = false;
    }
}

void VXPreviewSheet::startRender()
{
    const auto key = m_state->renderTaskKey();
    if (m_renderKey == key)
        return;
    m_renderKey = key;
    if (m_renderTask)
        m_renderTask->cancel();
    const CancellationToken token;
    // The member keeps a copy of the token given to renderAll, so that a later startRender,
    // hideEvent or the destructor can cancel this pass. The previous token must be cancelled
    // before it is overwritten here.
    m_renderTask = token;
    m_previewModel->setDevice(VXPreviewDeviceProfile::profile(key.device));
    // Without a scale callback the pictures are sized for a scale of 2.0. The stage was already
    // given the new kind by the state's observer, before this queued call, so its layout is asked
    // for the right device.
    const double scale = m_environment.backingScale ? m_environment.backingScale() : 2.0;
    m_previewModel->renderAll(key.language, m_stage->layout().renderTargetHeight(scale), token);
}

void VXPreviewSheet::plannedCountChanged()
{
    const int planned = m_previewModel->plannedCount();
    // The slots must exist first: refreshSlots walks the strip's own slot count, so with the old
    // count it would miss added cards.
    m_stage->strip()->setSlotCount(planned);
    m_state->plannedCountChanged(planned);
    refreshSlots();
    if (planned >= 1) {
        const QPointer<VXPreviewSheet> self(this);
        // Queued so that the observer has also called setPlan for the new count before the strip
        // scrolls. The index is read when the call runs, not now, and with nothing planned there
        // is no slot to scroll to.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->m_stage->strip()->scrollToSlot(self->m_state->previewScrollIndex(), false);
            },
            Qt::QueuedConnection);
    }
    refreshNavigation();
}

void VXPreviewSheet::refreshSlots()
{
    PreviewStrip *strip = m_stage->strip();
    for (int i = 0; i < strip->slotCount(); ++i) {
        const auto card = PreviewSheetState::card(i, *m_previewModel);
        QImage image;
        if (card == PreviewSheetState::Card::image) {
            // Pictures are matched by id and not by position, so the order of items does not
            // matter: slot 2 shows the item with the third ordered id, even if it was delivered
            // first. Cards of another kind are shown with a null image.
            const QUuid id = m_previewModel->orderedArtboardIDs().at(i);
            for (const auto &item : m_previewModel->items())
                if (item.id == id) {
                    image = item.image;
                    break;
                }
        }
        strip->slot(i)->show(card, image);
    }
}

void VXPreviewSheet::refreshNavigation()
{
    const int planned = m_previewModel->plannedCount();
    // The last argument is true while the pointer is over the strip or the strip has focus, so
    // changes of either need a call to this method.
    m_stage->setNavigation(
        m_state->canGoBack(), m_state->canGoForward(planned), m_hovered || m_stage->strip()->hasFocus());
}
