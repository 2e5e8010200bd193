/*
 * Shows the document's source language and its localizations as rows, and turns clicks, keys and
 * menu choices into calls on the list and row models. track() runs refresh() under observation; a
 * change of what was read there calls refreshLater(), which queues a single new track() on the
 * scheduler. refresh() keeps the row widget of an entry that stays, relays the rows only when the
 * entries differ, and then pushes title, work state and selection into each row. Rows pass presses
 * and menu requests back to the list. An entry without a value stands for the source language
 * throughout.
 */
#include "translation/ui/LanguageLayerList.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/ui/navigator/SidebarRowBackground.h"
#include "model/core/LanguageRegistry.h"
#include "platform/Observation.h"
#include "platform/Scheduler.h"
#include "translation/AppTranslationSettings.h"
#include "translation/TranslationQueue.h"
#include "translation/ui/FlagImageView.h"
#include "ui/GMTooltip.h"
#include "ui/InkButtonStyle.h"
#include "ui/PlainTextAlerts.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/ShimmerBand.h"
#include "ui/SymbolIcon.h"
#include "ui/UiServices.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVariantAnimation>
#include <algorithm>

namespace {

// The source entry has no code, so a fixed word takes its place: a row for "de" is named
// "languageList.row.de", the source row "languageList.row.source".
QString layerRowKey(const std::optional<QString> &entry)
{
    return entry ? *entry : QStringLiteral("source");
}

// The window's queue, which tells of its work; tests may hand a plain enqueuer.
const TranslationQueue *layerListQueue(const LanguageLayerListModel::Services &services)
{
    // A missing queue and a plain enqueuer both give null here, so callers need one test for both,
    // and then show neither ring nor shimmer.
    return dynamic_cast<const TranslationQueue *>(services.translationQueue.get());
}

// The alpha scales the 0.55 of the secondary ink instead of replacing it. A caller that wants an
// absolute opacity divides first: the ring's track passes 0.25 / 0.55 and ends at 0.25.
QColor layerListSecondary(const QWidget &widget, qreal alpha = 1)
{
    QColor color = widget.palette().color(QPalette::WindowText);
    color.setAlphaF(0.55 * alpha);
    return color;
}

// The ring of a language being translated: a track and an arc from twelve o'clock that
// eases to each new fraction over 0.3 s.
class TranslationProgressRingView : public QWidget
{
public:
    explicit TranslationProgressRingView(QWidget *parent)
        : QWidget(parent)
        , m_animation(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("languageList.progressRing"));
        setFixedSize(12, 12);
        setAccessibleName(LanguageLayerList::tr("Translating"));
        m_animation->setDuration(300);
        m_animation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_shown = value.toDouble();
            update();
        });
    }
    void setFraction(double fraction)
    {
        // m_fraction starts at 0, so without the m_appeared test a first call with 0 would return
        // early and leave the accessible description unset.
        if (fraction == m_fraction && m_appeared)
            return;
        m_fraction = fraction;
        setAccessibleDescription(
            LanguageLayerList::tr("%1 percent").arg(TranslationProgressRing::announcedPercent(fraction)));
        // Beyond the full circle nothing more is drawn: ease between the drawn ends only.
        const double target = std::clamp(fraction, 0.0, 1.0);
        // The new easing starts from the value drawn now, not from the old target. If a run from
        // 0.2 to 0.6 is interrupted at 0.4 by a new 0.8, it goes on from 0.4 to 0.8 without a
        // jump. The first value, and every value under reduced motion, is drawn at once.
        m_animation->stop();
        if (!m_appeared || UiServices::isMotionReduced()) {
            m_shown = target;
            update();
        } else {
            m_animation->setStartValue(m_shown);
            m_animation->setEndValue(target);
            m_animation->start();
        }
        m_appeared = true;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is 2 wide and centred on the circle's edge, so the inset of 1 keeps the stroke
        // inside the 12 by 12 widget.
        const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(layerListSecondary(*this, 0.25 / 0.55), 2, Qt::SolidLine, Qt::FlatCap));
        painter.drawEllipse(circle);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::SolidLine, Qt::RoundCap));
        const double shown = TranslationProgressRing::shownFraction(m_shown);
        // Qt's angles run counter-clockwise from three o'clock in sixteenths of a degree.
        painter.drawArc(circle, 90 * 16, -int(shown * 360 * 16));
    }

private:
    QVariantAnimation *m_animation;
    double m_fraction = 0;
    double m_shown = 0;
    bool m_appeared = false;
};

// "Source" and "Manual": a small capsule with a hairline border.
class LanguageTagView : public QLabel
{
public:
    LanguageTagView(const QString &text, const QString &accessible, const QString &name, QWidget *parent)
        : QLabel(text, parent)
    {
        setObjectName(name);
        setAccessibleName(accessible);
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.75);
        small.setWeight(QFont::DemiBold);
        setFont(small);
        setContentsMargins(8, 2, 8, 2);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink = palette().color(QPalette::WindowText);
        // Half a pixel of inset puts the 1-wide border on pixel centres, so it is neither blurred
        // nor cut off at the widget's edge.
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = capsule.height() / 2;
        QColor fill = ink;
        fill.setAlphaF(0.1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(capsule, radius, radius);
        QColor border = ink;
        border.setAlphaF(0.25);
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(capsule, radius, radius);
        // QLabel opens its own painter on this widget to draw the text, and only one may be active
        // at a time, so this one has to end first. The text then lies over the capsule.
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

// One row: the source language or one localization.
class LanguageLayerRow : public QWidget
{
public:
    // The parts depend on the entry: a localization gets the arrow, ring, manual tag and provider
    // icon, the source row gets the "Source" tag. In the source row m_ring, m_manualTag and
    // m_provider stay null, so update() may touch them only where m_entry has a value.
    LanguageLayerRow(LanguageLayerList *list, std::optional<QString> entry, const std::shared_ptr<Scheduler> &scheduler)
        : QWidget(list)
        , m_list(list)
        , m_entry(std::move(entry))
        , m_shimmer(scheduler)
    {
        setObjectName(QStringLiteral("languageList.row.") + layerRowKey(m_entry));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 2, 12, 2);
        layout->setSpacing(10);
        if (m_entry) {
            layout->addSpacing(8);
            auto *arrow = new QLabel(this);
            arrow->setPixmap(SymbolIcon::icon(QStringLiteral("arrow.turn.down.right")).pixmap(10, 10));
            arrow->setFixedWidth(10);
            layout->addWidget(arrow);
        }
        m_flag = new FlagImageView(QString(), 18, this);
        layout->addWidget(m_flag);
        m_title = new ShimmerLabel(this);
        // The codes come from the document: text, never markup.
        m_title->setTextFormat(Qt::PlainText);
        m_title->setObjectName(QStringLiteral("languageList.title"));
        layout->addWidget(m_title);
        if (!m_entry) {
            layout->addSpacing(6);
            layout->addWidget(new LanguageTagView(LanguageLayerList::tr("Source"),
                LanguageLayerList::tr("Source language"), QStringLiteral("languageList.sourceTag"), this));
        }
        layout->addStretch(1);
        if (m_entry) {
            m_ring = new TranslationProgressRingView(this);
            layout->addWidget(m_ring);
            m_manualTag = new LanguageTagView(LanguageLayerList::tr("Manual"),
                LanguageLayerList::tr("Manual translation"), QStringLiteral("languageList.manualTag"), this);
            GMTooltip::Config manual;
            manual.title = LanguageLayerList::tr("Manual Translation");
            manual.message = LanguageLayerList::tr(
                "No automatic translation. Edit the localized text directly. You can switch to On-device or Cloud "
                "translation at any time by right clicking here and changing Translation Provider.");
            manual.icon = QStringLiteral("pencil");
            manual.preferredEdge = Qt::RightEdge;
            manual.maxWidth = 360;
            GMTooltip::attach(m_manualTag, manual);
            layout->addWidget(m_manualTag);
            m_provider = new QLabel(this);
            m_provider->setObjectName(QStringLiteral("languageList.provider"));
            layout->addWidget(m_provider);
        }
        // A delayed stop is not followed by an update() from the list, so the callback itself has
        // to carry the new state to the title. The guarded pointer makes the call do nothing if
        // the row is gone by then.
        const QPointer<LanguageLayerRow> self(this);
        m_shimmer.setOnDelayedStop([self] {
            if (self)
                self->refreshShimmer();
        });
    }

    [[nodiscard]] const std::optional<QString> &entry() const { return m_entry; }

    // Called for every row on every refresh of the list, mostly with nothing new, so the costlier
    // parts are compared with what was last set. It needs the list's current services and reads
    // the engine and progress of its own language itself.
    void update(const QString &title, bool isTranslating, bool isSelected)
    {
        const auto &services = m_list->m_inputs.services;
        // The shimmer is told its starting state once and after that only of changes. The
        // comparison has to come before m_isTranslating is overwritten below.
        if (m_appeared && isTranslating != m_isTranslating)
            m_shimmer.translatingChanged(isTranslating);
        else if (!m_appeared)
            m_shimmer.appear(isTranslating);
        m_appeared = true;
        m_isTranslating = isTranslating;
        // The row itself paints only the selection; its parts repaint when they change. The
        // list refreshes on every artboard batch of a loading document.
        const bool selectionChanged = isSelected != m_isSelected;
        m_isSelected = isSelected;
        m_title->setText(title);
        RichTipModifier::attach(
            m_title, RichTipContent { LanguageLayerList::tr("Switch to %1 language layer").arg(title) });
        const auto base = services.viewModel ? services.viewModel->baseLanguageCode() : std::nullopt;
        // A localization shows the flag of its own code. The source row takes the base language's,
        // or that of "en" when no base is known.
        m_flag->setCode(m_entry.value_or(base.value_or(QStringLiteral("en"))));
        if (m_entry && services.viewModel) {
            const auto *queue = layerListQueue(services);
            std::pair<int, int> counts { 0, 0 };
            bool hasProgress = false;
            if (queue) {
                if (const auto progress = queue->progress(*m_entry)) {
                    counts = *progress;
                    hasProgress = true;
                }
            }
            m_ring->setVisible(hasProgress);
            if (hasProgress) {
                // A total of 0 would divide by zero, so it counts as no progress; 3 of 4 gives
                // 0.75.
                m_ring->setFraction(counts.second > 0 ? double(counts.first) / counts.second : 0);
                RichTipModifier::attach(m_ring,
                    RichTipContent { LanguageLayerList::tr("Translating, %1 of %2 complete.")
                                         .arg(counts.first)
                                         .arg(counts.second) });
            }
            // The value itself is not used. The read is made for track(), which watches what
            // refresh() touches, so that a change in the settings can bring the row up to date.
            if (const auto &settings = m_list->m_inputs.settings)
                (void)settings->observationToken();
            const TranslationSettingsReads translation(*services.viewModel);
            const auto engine = translation.translationEngine(*m_entry);
            // The tag and the provider icon share one place: exactly one of them is visible for a
            // localization. Whatever is neither manual nor openAI is presented as on-device.
            m_manualTag->setVisible(engine == TranslationEngine::manual);
            m_provider->setVisible(engine != TranslationEngine::manual);
            if (engine != TranslationEngine::manual) {
                const bool cloud = engine == TranslationEngine::openAI;
                const QString symbol = cloud ? QStringLiteral("cloud.fill") : QStringLiteral("macbook");
                // A new pixmap repaints the label and the list under it.
                const QColor ink = layerListSecondary(*this);
                // The ink is compared as well as the symbol, so a changed palette renews the
                // pixmap even when the provider stays the same.
                if (symbol != m_providerSymbol || ink != m_providerInk) {
                    m_providerSymbol = symbol;
                    m_providerInk = ink;
                    m_provider->setPixmap(SymbolIcon::icon(symbol, ink).pixmap(14, 14));
                }
                m_provider->setAccessibleName(symbol);
                GMTooltip::Config tip;
                tip.title = cloud ? LanguageLayerList::tr("Cloud Translation")
                                  : LanguageLayerList::tr("On-device Translation");
                tip.message = LanguageLayerRowModel::providerDescription(
                    engine, cloud ? translation.cloudModelConfig(*m_entry) : std::nullopt);
                tip.icon = symbol;
                tip.preferredEdge = Qt::RightEdge;
                tip.maxWidth = 360;
                if (tip.message != m_providerMessage) {
                    m_providerMessage = tip.message;
                    // The old tip goes before the new one is attached, so the label does not carry
                    // two. The guarded pointer reads null if the tip has already been destroyed,
                    // and deleting null does nothing.
                    delete m_providerTip;
                    m_providerTip = GMTooltip::attach(m_provider, tip);
                }
            }
        }
        refreshShimmer();
        // The three-argument update() of this class hides the one that asks for a repaint, hence
        // the qualified call.
        if (selectionChanged)
            QWidget::update();
    }

    [[nodiscard]] bool isShimmering() const { return m_shimmer.isShimmering(); }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_list->rowClicked(m_entry, event->modifiers());
        // Delete and Backspace are handled by the list, not by its rows, so a press with any
        // button hands the list the keyboard focus.
        m_list->setFocus(Qt::MouseFocusReason);
    }
    void contextMenuEvent(QContextMenuEvent *event) override { m_list->showRowMenu(m_entry, event->globalPos()); }
    void paintEvent(QPaintEvent *) override
    {
        if (!m_isSelected)
            return;
        // The sidebar lists' own selection fill, as the navigator's rows have it.
        QPainter painter(this);
        SidebarRowBackground::paint(painter,
            SidebarRowBackground::wrappedFillRect(QRectF(rect()).adjusted(12, 0, -12, 0)),
            palette().color(QPalette::WindowText), true, false);
    }

private:
    void refreshShimmer() { m_title->setShimmering(m_shimmer.isShimmering()); }

    // Kept separately because parentWidget() does not lead here: adding the row to the layout
    // moves it under the scroll area's holder.
    LanguageLayerList *m_list;
    std::optional<QString> m_entry;
    LanguageRowShimmer m_shimmer;
    FlagImageView *m_flag = nullptr;
    ShimmerLabel *m_title = nullptr;
    TranslationProgressRingView *m_ring = nullptr;
    LanguageTagView *m_manualTag = nullptr;
    QLabel *m_provider = nullptr;
    QPointer<GMTooltip> m_providerTip;
    QString m_providerMessage;
    bool m_appeared = false;
    bool m_isTranslating = false;
    bool m_isSelected = false;
    QString m_providerSymbol;
    QColor m_providerInk;
};

LanguageLayerList::LanguageLayerList(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_model(m_inputs.services)
    , m_entries([this] { refreshLater(); })
{
    setObjectName(QStringLiteral("studio.languageList"));
    setFocusPolicy(Qt::StrongFocus);
    // This has to be settled before track() below: its refresh() hands the scheduler to new rows,
    // and refreshLater() posts through it without testing for null.
    if (!m_inputs.scheduler)
        m_inputs.scheduler = UiServices::currentScheduler();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *holder = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(holder);
    m_rowsLayout->setContentsMargins(0, 4, 0, 4);
    m_rowsLayout->setSpacing(0);
    // The stretch at the end takes the spare height, so a short list stays at the top. refresh()
    // removes it with the rows and adds it again.
    m_rowsLayout->addStretch(1);
    scroll->setWidget(holder);
    outer->addWidget(scroll);
    if (const auto &manager = m_inputs.services.languageManager) {
        const QPointer<LanguageLayerList> self(this);
        // Only the phase after the change counts, so that the model reads the new language. It
        // adjusts its own state first and the queued refresh then draws the result.
        m_activeWatch = manager->registrar().observe(
            { "activeLanguage" }, [self](ObservationKey, ObservationRegistrar::Phase phase) {
                if (self && phase == ObservationRegistrar::Phase::DidSet) {
                    self->m_model.activeLanguageChanged();
                    self->refreshLater();
                }
            });
    }
    track();
}

LanguageLayerList::~LanguageLayerList() = default;

// Built anew for each use from the current services, so it also gets a translation queue that
// refresh() adopted after construction.
LanguageLayerRowModel LanguageLayerList::rowModel() const
{
    const auto &s = m_inputs.services;
    return LanguageLayerRowModel({ s.viewModel, s.languageManager, s.translationQueue, s.metadata });
}

// Only the first show takes the selection from the active layer; hiding and showing the list again
// leaves the selection as it is.
void LanguageLayerList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_model.syncSelectionWithActiveLayer();
    refresh();
}

// The flag is cleared before the reads, so a change arriving during or after them can queue the
// next round. Assigning the new watch to m_tracking replaces the previous one. The watch only
// queues work, which keeps a refresh from running inside the setter that caused it.
void LanguageLayerList::track()
{
    m_refreshQueued = false;
    m_tracking = ObservationTracking::track(
        [this] { refresh(); }, [this] { refreshLater(); }, ObservationRegistrar::Phase::DidSet);
}

// Several changes before the scheduler gets its turn lead to one track(): the first sets the flag
// and the others return. The flag stays set until track() clears it, so code that drops the queued
// call would also stop later refreshes.
void LanguageLayerList::refreshLater()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    const QPointer<LanguageLayerList> self(this);
    m_inputs.scheduler->runSoon([self] {
        if (self)
            self->track();
    });
}

void LanguageLayerList::refresh()
{
    auto &services = m_inputs.services;
    // The view model may gain its queue after this list was made. The model is then given the
    // services again, so that both work with the same queue; a queue already present is not
    // replaced.
    if (!services.translationQueue && services.viewModel && services.viewModel->translationQueue()) {
        services.translationQueue = services.viewModel->translationQueue();
        m_model.setServices(services);
    }
    const auto entries
        = services.viewModel ? m_entries.update(services.viewModel->artboards()) : LanguageLayerEntries::Entries {};
    if (entries != m_shownEntries) {
        // This deletes the layout items only. The row widgets live on, still held in m_rows, and
        // are added again below in the new order.
        while (m_rowsLayout->count() > 0)
            delete m_rowsLayout->takeAt(0);
        // Rows that stay move from m_rows to this map, so what is left in m_rows has lost its
        // language. Going from source, de, fr to source, fr, ja keeps two rows, makes one for ja
        // and deletes the one for de.
        std::map<std::optional<QString>, LanguageLayerRow *> kept;
        for (const auto &entry : entries) {
            auto found = m_rows.find(entry);
            LanguageLayerRow *row = nullptr;
            if (found != m_rows.end()) {
                row = found->second;
                m_rows.erase(found);
            } else {
                row = new LanguageLayerRow(this, entry, m_inputs.scheduler);
            }
            kept.emplace(entry, row);
            m_rowsLayout->addWidget(row);
        }
        m_rowsLayout->addStretch(1);
        // A row's shimmer lives as long as its language stays in the list.
        for (auto &[entry, row] : m_rows)
            delete row;
        m_rows = std::move(kept);
        m_shownEntries = entries;
    }
    if (const auto *queue = layerListQueue(services)) {
        // Redrawn when the queue's work comes or goes.
        (void)queue->workQueue();
        (void)queue->batchJobs();
        (void)queue->revision();
    }
    const auto base = services.languageManager ? services.languageManager->baseLanguageCode() : std::nullopt;
    for (const auto &entry : entries) {
        const QString title
            = entry ? LanguageLayerListModel::displayName(*entry) : LanguageLayerListModel::sourceDisplayName(base);
        const auto *queue = layerListQueue(services);
        // The source entry has no translation work of its own, so it is never marked as
        // translating, whatever the queue holds.
        const bool translating = entry && queue && queue->hasWork(*entry);
        // at() finds its row because m_rows was last filled from a list equal to entries. A change
        // to the rebuild above has to keep the two in step, or this throws.
        m_rows.at(entry)->update(title, translating, m_model.selection().contains(entry));
    }
}

// Control and Meta count as one modifier, Shift as another. The direct refresh() shows the new
// selection without waiting for the scheduler.
void LanguageLayerList::rowClicked(const std::optional<QString> &entry, Qt::KeyboardModifiers modifiers)
{
    m_model.click(entry, modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier),
        modifiers.testFlag(Qt::ShiftModifier));
    refresh();
}

void LanguageLayerList::keyPressEvent(QKeyEvent *event)
{
    // The model is asked only for these two keys. If it declines, the event goes on to QWidget,
    // which leaves it to the parent.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_model.handleDeleteKey()) {
        event->accept();
        refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

QMenu *LanguageLayerList::buildProviderMenu(const QString &code, QWidget *parent)
{
    auto *menu = new QMenu(tr("Translation Provider"), parent);
    menu->setObjectName(QStringLiteral("languageList.providerMenu"));
    const auto &viewModel = m_inputs.services.viewModel;
    if (!viewModel)
        return menu;
    // The languages to change are fixed when the menu is built, from the selection and the clicked
    // row together. The check marks, however, describe the clicked language alone. Without a view
    // model the menu stays empty.
    const QSet<QString> targets = LanguageLayerRowModel::targetLanguageCodes(m_model.selection(), code);
    const TranslationSettingsReads settings(*viewModel);
    const TranslationEngine engine = settings.translationEngine(code);
    std::optional<QUuid> selectedCloud = settings.translationCloudConfigID(code);
    // A language on the cloud engine without a configuration of its own shows the default one as
    // checked. For other engines no fallback is wanted, as no cloud entry is to be marked.
    if (!selectedCloud && engine == TranslationEngine::openAI && m_inputs.settings)
        selectedCloud = m_inputs.settings->defaultCloudConfigID();
    const QPointer<LanguageLayerList> self(this);
    // The lambda is used only while the menu is being built, so it may capture by reference. The
    // action outlives this call and therefore holds copies of the targets, engine and id.
    const auto add = [&](const QString &text, bool checked, TranslationEngine chosen, std::optional<QUuid> id) {
        QAction *action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(checked);
        connect(action, &QAction::triggered, this, [self, targets, chosen, id] {
            if (self) {
                self->rowModel().changeProvider(targets, chosen, id);
                self->refresh();
            }
        });
    };
    add(tr("Manual (No auto\u2011translate)"), engine == TranslationEngine::manual, TranslationEngine::manual, {});
    // Offered only where an on-device translator exists; on Linux it would never translate.
    if (m_inputs.settings && m_inputs.settings->hasOnDeviceTranslator())
        add(tr("Apple (On\u2011device)"), engine == TranslationEngine::apple, TranslationEngine::apple, {});
    const std::vector<CloudModelConfig> configs
        = m_inputs.settings ? m_inputs.settings->cloudConfigs() : std::vector<CloudModelConfig> {};
    for (const auto &config : configs) {
        // Both the engine and the id have to match, so an id still set while the language is on
        // another engine marks nothing.
        add(config.name.isEmpty() ? tr("Cloud Model") : config.name,
            engine == TranslationEngine::openAI && selectedCloud == config.id, TranslationEngine::openAI, config.id);
    }
    if (configs.empty()) {
        QAction *none = menu->addAction(
            SymbolIcon::icon(QStringLiteral("exclamationmark.triangle")), tr("No cloud providers configured"));
        // The entry only informs, so it is disabled and has no handler. It also appears when there
        // are no settings at all, since the list of configurations is then empty.
        none->setEnabled(false);
    }
    return menu;
}

QMenu *LanguageLayerList::buildSourceLanguageMenu(QWidget *parent)
{
    auto *menu = new QMenu(tr("Set Source Language"), parent);
    menu->setObjectName(QStringLiteral("languageList.sourceMenu"));
    const auto &viewModel = m_inputs.services.viewModel;
    const auto base = viewModel ? viewModel->baseLanguageCode() : std::nullopt;
    const QString locale = LanguageDisplayName::currentLocaleName();
    const QPointer<LanguageLayerList> self(this);
    const auto choose = [self](const QString &code) {
        if (!self)
            return;
        // A handler supplied with the inputs takes the place of the message box, so the question
        // can be answered without a modal dialog.
        auto ask = self->m_inputs.askSourceChange;
        if (!ask) {
            ask = [self](
                      const LanguageLayerRowModel::SourceChangeQuestion &question, std::function<void(bool)> answer) {
                QMessageBox box(QMessageBox::Warning, question.title, question.message, QMessageBox::NoButton, self);
                auto *change = box.addButton(question.confirmTitle, QMessageBox::DestructiveRole);
                box.addButton(question.cancelTitle, QMessageBox::RejectRole);
                PlainTextAlerts::showAsWritten(box);
                box.exec();
                // exec() returns once the box is closed, and only the confirming button counts as
                // yes; cancelling gives false.
                answer(box.clickedButton() == change);
            };
        }
        self->rowModel().requestSourceLanguage(code, ask);
        // The message box runs its own event loop, in which the list may be destroyed, so the
        // pointer has to be tested again after the request.
        if (self)
            self->refresh();
    };
    for (const QString &code : LanguageDisplayName::appStoreLanguagesSortedByLocalizedName(locale)) {
        QAction *action = menu->addAction(LanguageDisplayName::localizedName(code, locale));
        action->setObjectName(QStringLiteral("languageList.source.") + code);
        action->setCheckable(true);
        // Compared as App Store locales and not as strings, so a base code written differently
        // from the listed one can still be marked.
        action->setChecked(base && LanguageRegistry::sameAppStoreLocale(code, *base));
        connect(action, &QAction::triggered, this, [choose, code] { choose(code); });
    }
    menu->addSeparator();
    const QString system = LanguageRegistry::sourceLanguageCode(std::nullopt);
    QAction *useSystem = menu->addAction(tr("Use System Language"));
    useSystem->setCheckable(true);
    // This test is independent of the ones above, so when the base matches the system language,
    // both this entry and the listed language can be checked at once.
    useSystem->setChecked(base && LanguageRegistry::sameAppStoreLocale(system, *base));
    connect(useSystem, &QAction::triggered, this, [choose, system] { choose(system); });
    return menu;
}

// The menu lives on the stack and exec() returns when it closes. The submenus are its children and
// are destroyed with it, so each opening builds them from the current state.
void LanguageLayerList::showRowMenu(const std::optional<QString> &entry, const QPoint &at)
{
    QMenu menu(this);
    if (!entry) {
        menu.addMenu(buildSourceLanguageMenu(&menu));
    } else {
        menu.addMenu(buildProviderMenu(*entry, &menu));
        menu.addSeparator();
        QAction *remove = menu.addAction(tr("Delete Localization"));
        const QSet<QString> targets = LanguageLayerRowModel::targetLanguageCodes(m_model.selection(), *entry);
        // The model's selection can also contain the source entry, which has no value. The targets
        // are plain codes, so the set built here names localizations only.
        connect(remove, &QAction::triggered, this, [this, targets] {
            LanguageLayerListModel::Selection codes;
            for (const QString &code : targets)
                codes.insert(code);
            m_model.deleteLanguages(codes);
            refresh();
        });
    }
    menu.exec(at);
}
