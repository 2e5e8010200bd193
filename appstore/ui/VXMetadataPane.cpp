/*
 * Lays out a scrolling column with a header and one section per shown text, and keeps it in step
 * with the store, the active language, the translation queue and the document. Edits go to the
 * store as they are typed, and the undo step is recorded later, when the editor reports that
 * typing has finished. Observers do not touch widgets themselves: they either have
 * syncDisplayedEntry() take a new copy of the entry, or ask for a refresh. Both ways end in
 * refresh(), which sets the widgets from the current state. An empty language stands for the
 * source text throughout, and that choice decides what the translate buttons do.
 */
#include "appstore/ui/VXMetadataPane.h"

#include "appstore/AppASCSettings.h"
#include "appstore/metadata/AppStoreMetadataRejectionMemory.h"
#include "appstore/metadata/AppStoreMetadataStore.h"
#include "appstore/metadata/MetadataTextSteps.h"
#include "appstore/metadata/MetadataTranslation.h"
#include "appstore/ui/AppStoreMetadataTextIssuesBadge.h"
#include "appstore/ui/VXMetadataActionButton.h"
#include "appstore/ui/VXMetadataFetchSheet.h"
#include "appstore/ui/VXMetadataTextEditor.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/AppStoreDocumentReading.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/LanguageRegistry.h"
#include "ui/AccessibleHeading.h"
#include "ui/Divider.h"
#include "ui/GMInfoTooltip.h"
#include "ui/GMTooltip.h"
#include "ui/RichTipModifier.h"
#include "ui/ShimmerBand.h"
#include "ui/SmallSpinner.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString metadataTitleIcon(AppStoreMetadataField field)
{
    switch (field) {
    case AppStoreMetadataField::promotional:
        return QStringLiteral("text.badge.plus");
    case AppStoreMetadataField::description:
        return QStringLiteral("text.alignleft");
    case AppStoreMetadataField::whatsNew:
        return QStringLiteral("sparkles");
    }
    // Reached by a value that has no case above. As the switch has no default label, a compiler
    // can warn when a field is added without a symbol.
    return {};
}

int metadataMinimumHeight(AppStoreMetadataField field)
{
    return field == AppStoreMetadataField::promotional ? 54 : 80;
}

// The platform's tertiary label colour: the text colour at a quarter strength.
QColor tertiaryColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.26f);
    return color;
}

} // namespace

// The order matters: refresh() uses both the translation object and the widgets, so m_translation
// is made first, then build() runs, and only then are the observers attached and the first entry
// copied.
VXMetadataPane::VXMetadataPane(Environment environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("studio.metadataEditor"));
    // The inputs are closures, not values, so each question is answered from the state at that
    // moment. A language switch or a new undo coordinator on the document needs no new translation
    // object. They capture this, which ties them to the life of the pane.
    MetadataTranslation::Inputs inputs;
    inputs.store = m_environment.store;
    inputs.queue = m_environment.translationQueue;
    inputs.activeLanguage = [this] { return activeLanguage(); };
    inputs.baseLanguageCode = [this] {
        return m_environment.languageManager ? m_environment.languageManager->baseLanguageCode()
                                             : std::optional<QString>();
    };
    inputs.localizations = [this] { return localizations(); };
    inputs.isManual = [this](const QString &code) { return isManual(code); };
    inputs.syncDisplayedEntry = [this] { syncDisplayedEntry(); };
    inputs.changed = [this] { scheduleRefresh(); };
    inputs.undoCoordinator = [this] {
        return m_environment.document ? m_environment.document->undoCoordinator() : std::shared_ptr<UndoCoordinator>();
    };
    m_translation = MetadataTranslation::make(std::move(inputs));
    m_shownLanguage = activeLanguage();
    build();

    m_observations.push_back(m_environment.store->objectWillChange().subscribe([this](bool) {
        // Told before the change: the copy is taken once it is in.
        QTimer::singleShot(0, this, [this] { syncDisplayedEntry(); });
    }));
    if (m_environment.languageManager) {
        // The base language is watched as well because the source label is made from it. The
        // handler is put off to the event loop, and with this as the timer's context the call is
        // dropped if the pane is destroyed first.
        m_observations.push_back(m_environment.languageManager->registrar().observe(
            { "activeLanguage", "baseLanguageCode" }, [this](ObservationKey, ObservationRegistrar::Phase phase) {
                if (phase == ObservationRegistrar::Phase::DidSet)
                    QTimer::singleShot(0, this, &VXMetadataPane::activeLanguageChanged);
            }));
    }
    if (m_environment.translationQueue)
        m_observations.push_back(m_environment.translationQueue->observeWork([this] { scheduleRefresh(); }));
    // The list of localizations is read from the artboards, so a change there can switch the
    // header button on or off. The phase is ignored because the refresh is only requested here.
    if (m_environment.document) {
        m_observations.push_back(
            m_environment.document->registrar().observe({ "artboards", "translationEngineByLanguage" },
                [this](ObservationKey, ObservationRegistrar::Phase) { scheduleRefresh(); }));
    }
    syncDisplayedEntry();
}

VXMetadataPane::~VXMetadataPane()
{
    // Typing in a field the pane takes away is a step as leaving the field makes it.
    for (Section &section : m_sections)
        section.editor->finishTyping();
    // The observers capture this, so their handles go here, while the members they touch still
    // exist. finishTyping() has to come before, as it calls back into recordTyping(), which needs
    // the environment and the store.
    m_observations.clear();
}

// Gives no value for the source language. A missing manager, an unset language and a code of
// nothing but spaces all count as that, so callers need a single test. The code itself is returned
// as it is stored, not trimmed.
std::optional<QString> VXMetadataPane::activeLanguage() const
{
    if (!m_environment.languageManager)
        return std::nullopt;
    const auto &active = m_environment.languageManager->activeLanguage();
    if (!active || active->trimmed().isEmpty())
        return std::nullopt;
    return active;
}

QString VXMetadataPane::currentLanguageKey() const
{
    return AppStoreMetadataStoring::resolvedKey(activeLanguage());
}

// The copy is used only while its key matches the active language. If the copy was taken for "fr"
// and the manager has already moved to "de", with the put-off handler still to run, the keys
// differ and the "de" entry is read from the store instead.
AppStoreMetadataEntry VXMetadataPane::currentEntry() const
{
    if (m_displayedLanguageKey == currentLanguageKey())
        return m_displayedEntry;
    return m_environment.store->entry(activeLanguage());
}

QStringList VXMetadataPane::localizations() const
{
    QStringList codes;
    if (!m_environment.document)
        return codes;
    // The codes are optional, and one without a value names no localization, so it is left out. An
    // empty list, which is also the answer without a document, makes refresh() treat the project
    // as having nothing to translate into.
    for (const auto &code : LanguageLayerManager::variantLanguageCodes(m_environment.document->artboards())) {
        if (code)
            codes.append(*code);
    }
    return codes;
}

bool VXMetadataPane::isManual(const QString &code) const
{
    if (!m_environment.document)
        return false;
    return m_environment.document->isTranslatedByHand(code);
}

// For a localization this is its name alone. For the source it is the base language's name with
// the suffix, or "Base · Source" when the base code is missing or empty.
QString VXMetadataPane::languageLabel() const
{
    if (const auto language = activeLanguage()) {
        return LanguageDisplayName::localizedName(*language);
    }
    const auto base
        = m_environment.languageManager ? m_environment.languageManager->baseLanguageCode() : std::optional<QString>();
    const QString name = base && !base->isEmpty() ? LanguageDisplayName::capitalisedLanguageName(*base) : tr("Base");
    return name + tr(" · Source");
}

// Both numbers follow the user's locale: 1234 and 4000 give "1,234 / 4,000" in US English and
// other separators elsewhere.
QString VXMetadataPane::countText(int count, int limit)
{
    const QLocale locale;
    return locale.toString(count) + QStringLiteral(" / ") + locale.toString(limit);
}

VXMetadataTextEditor *VXMetadataPane::editor(AppStoreMetadataField field) const
{
    for (const Section &section : m_sections) {
        if (section.field == field)
            return section.editor;
    }
    return nullptr;
}

void VXMetadataPane::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(columnMargin, columnMargin, columnMargin, columnMargin);
    auto *columnWidget = new QWidget(content);
    columnWidget->setMaximumWidth(columnMaximumWidth);
    centring->addStretch();
    // The column has the only stretch above zero, so it takes the whole row until it reaches its
    // maximum width. What is left after that goes to the spacers on both sides and centres it.
    centring->addWidget(columnWidget, 100);
    centring->addStretch();
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(24);

    m_header = new QGridLayout;
    m_header->setHorizontalSpacing(20);
    m_header->setVerticalSpacing(16);
    m_titleBlock = new QWidget(columnWidget);
    m_titleBlock->setObjectName(QStringLiteral("metadata.titleBlock"));
    auto *titleBlock = new QVBoxLayout(m_titleBlock);
    titleBlock->setContentsMargins(0, 0, 0, 0);
    titleBlock->setSpacing(4);
    auto *title = new QLabel(m_titleBlock);
    // Before anything asks for its accessible form, which is then kept.
    AccessibleHeading::mark(title);
    title->setText(tr("App Store Connect"));
    QFont titleFont = TextStyles::font(TextStyles::Style::title2, title->font());
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setObjectName(QStringLiteral("metadata.title"));
    title->setAccessibleName(title->text());
    titleBlock->addWidget(title);
    m_languageLabel = new QLabel(m_titleBlock);
    m_languageLabel->setObjectName(QStringLiteral("studio.metadataLanguage"));
    m_languageLabel->setForegroundRole(QPalette::PlaceholderText);
    TextStyles::apply(m_languageLabel, TextStyles::Style::subheadline);
    titleBlock->addWidget(m_languageLabel);
    buildHeaderAction(columnWidget);
    column->addLayout(m_header);
    // This first call is also what puts the title and the button into the grid, so m_headerWide
    // must not already hold true here. Whether one row really fits is decided later, by refresh()
    // or a resize of the viewport.
    arrangeHeader(true);
    // The arrangement follows the room the column can have, not the room it has taken.
    m_scroll = scroll;
    scroll->viewport()->installEventFilter(this);

    m_inlineError = new QLabel(columnWidget);
    // Keeps the message literal: a label that guesses its format would read angle brackets in an
    // error as markup.
    m_inlineError->setTextFormat(Qt::PlainText);
    m_inlineError->setObjectName(QStringLiteral("metadata.inlineError"));
    m_inlineError->setWordWrap(true);
    m_inlineError->setStyleSheet(QStringLiteral("color: rgb(255,59,48);"));
    TextStyles::apply(m_inlineError, TextStyles::Style::caption);
    column->addWidget(m_inlineError);

    m_sections.reserve(shownFields.size());
    for (const AppStoreMetadataField field : shownFields) {
        if (!m_sections.empty()) {
            column->addWidget(Divider::horizontal(columnWidget, QStringLiteral("metadata.divider")));
        }
        // Pushed before it is filled, so that buildSection() writes its widget pointers into the
        // element the vector keeps and not into a copy. The divider goes before every section but
        // the first: three fields get two.
        m_sections.push_back(Section { field });
        column->addWidget(buildSection(m_sections.back(), columnWidget));
    }
    column->addStretch();
}

// Creates the widgets of one field and wires them up; texts and states that change are left to
// refresh(). The callbacks capture the field and, for typing, the editor pointer, never the
// Section reference, so they do not depend on where the vector holds it.
QWidget *VXMetadataPane::buildSection(Section &section, QWidget *parent)
{
    const AppStoreMetadataField field = section.field;
    auto *box = new QWidget(parent);
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    section.title = new QLabel(AppStoreMetadataFields::title(field), box);
    QFont headline = section.title->font();
    headline.setWeight(QFont::DemiBold);
    section.title->setFont(headline);
    GMInfoTooltip::Config titleTip;
    titleTip.tip = RichTipContent { AppStoreMetadataFields::title(field), AppStoreMetadataFields::helpText(field),
        metadataTitleIcon(field) };
    titleTip.tip.eager = true;
    titleTip.preferredEdge = Qt::RightEdge;
    stack->addWidget(new GMInfoTooltip(section.title, titleTip, box), 0, Qt::AlignLeft);

    section.editor = new VXMetadataTextEditor(box);
    section.editor->setLabel(AppStoreMetadataFields::title(field));
    section.editor->setMinimumTextHeight(metadataMinimumHeight(field));
    section.editor->onTab = [this, field](bool backward) { moveFocus(field, backward); };
    // The hold is taken before the text is written, so the coordinator can already ask for the
    // typing to be finished when the store changes.
    section.editor->onTextEdited = [this, field, editor = section.editor](const QString &text) {
        holdTyping();
        // The text belongs to the language it was typed for.
        writeText(field,
            editor->languageKey() == AppStoreMetadataStoring::baseKey ? std::nullopt
                                                                      : std::optional<QString>(editor->languageKey()),
            text);
    };
    section.editor->onTypingFinished = [this, field](const QString &languageKey, const QString &before) {
        recordTyping(field, languageKey, before);
    };
    // Losing focus clears m_focus only if it still names this field. When Tab goes from the
    // description to the promotional text, moveFocus() has set m_focus to the new field before the
    // old editor reports its loss, and an unconditional reset would wipe that out.
    section.editor->onFocusChange = [this, field](bool focused) {
        if (focused)
            m_focus = field;
        else if (m_focus == field)
            m_focus.reset();
        scheduleRefresh();
    };
    stack->addWidget(section.editor);
    section.placeholder = new ShimmerLabel(section.editor);
    section.placeholder->setObjectName(
        QStringLiteral("metadata.placeholder.") + AppStoreMetadataFields::rawValue(field));
    // The label lies over the editor as its child, so without this a click on the placeholder
    // would not reach the text field beneath it.
    section.placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Title-3, as the editor's own text.
    section.placeholder->setFont(section.editor->font());
    QPalette tertiary = section.placeholder->palette();
    tertiary.setColor(QPalette::WindowText, tertiaryColor(tertiary));
    section.placeholder->setPalette(tertiary);
    section.placeholder->move(0, VXMetadataTextEditor::verticalInset);

    section.badge = new AppStoreMetadataTextIssuesBadge(AppStoreMetadataRejectionMemory::shared(), box);
    section.badge->onTextChange = [this, field](const QString &text) { writeText(field, activeLanguage(), text); };
    stack->addWidget(section.badge);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(4);
    section.copy = new VXMetadataCopyButton([this, field] { return copyText(field); }, m_environment.scheduler, box);
    section.copy->setObjectName(QStringLiteral("metadata.copy.") + AppStoreMetadataFields::rawValue(field));
    footer->addWidget(section.copy);
    section.import = new VXMetadataActionButton(box);
    section.import->setObjectName(QStringLiteral("metadata.fetch.") + AppStoreMetadataFields::rawValue(field));
    section.import->setAccessibleName(tr("Import %1 from App Store Connect").arg(AppStoreMetadataFields::title(field)));
    connect(section.import, &QToolButton::clicked, this, [this, field] { requestImport(field); });
    footer->addWidget(section.import);
    section.translate = new VXMetadataActionButton(box);
    section.translate->setObjectName(QStringLiteral("metadata.translate.") + AppStoreMetadataFields::rawValue(field));
    connect(section.translate, &QToolButton::clicked, this, [this, field] {
        // In a localization the button fills this one field of that language. In the source it
        // works the other way round: the source text shown now is handed over to be translated
        // into all localizations.
        if (activeLanguage())
            m_translation->translateField(field);
        else
            m_translation->translateFieldToAllLocalizations(field, AppStoreMetadataFields::text(currentEntry(), field));
    });
    footer->addWidget(section.translate);
    footer->addSpacing(12);
    footer->addStretch();
    section.count = new QLabel(box);
    section.count->setObjectName(QStringLiteral("metadata.count.") + AppStoreMetadataFields::rawValue(field));
    TextStyles::apply(section.count, TextStyles::Style::caption);
    GMTooltip::Config countTip;
    countTip.title = AppStoreMetadataFields::title(field);
    countTip.message = AppStoreMetadataFields::helpText(field);
    countTip.icon = QStringLiteral("character.cursor.ibeam");
    GMTooltip::attach(section.count, countTip);
    footer->addWidget(section.count);
    stack->addLayout(footer);
    return box;
}

void VXMetadataPane::buildHeaderAction(QWidget *parent)
{
    // One capsule holding the symbol slot and the words, 6 points apart.
    m_headerAction = new QPushButton(parent);
    m_headerAction->setObjectName(QStringLiteral("metadata.translateAll"));
    auto *label = new QHBoxLayout(m_headerAction);
    label->setContentsMargins(16, 0, 16, 0);
    label->setSpacing(6);
    auto *slot = new QWidget(m_headerAction);
    slot->setFixedSize(16, 16);
    // The attribute also covers the children, so a press on the symbol or the spinner goes to the
    // button. The words get the same attribute below; otherwise parts of the capsule would not
    // respond.
    slot->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_headerIcon = new QLabel(slot);
    m_headerIcon->setFixedSize(16, 16);
    m_headerSpinner = new SmallSpinner(16, slot);
    m_headerSpinner->setObjectName(QStringLiteral("metadata.translateAll.spinner"));
    m_headerSpinner->hide();
    label->addWidget(slot, 0, Qt::AlignVCenter);
    m_headerText = new QLabel(tr("Translate All"), m_headerAction);
    m_headerText->setObjectName(QStringLiteral("metadata.translateAll.text"));
    m_headerText->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(m_headerText, 0, Qt::AlignVCenter);
    connect(m_headerAction, &QPushButton::clicked, this, &VXMetadataPane::headerClicked);
}

// Measured from the viewport because the column's own width depends on the arrangement being
// chosen. It is 0 before the scroll area exists and can fall below 0 in a very narrow viewport;
// refresh() then leaves the header as it is.
int VXMetadataPane::columnRoom() const
{
    return m_scroll ? std::min(columnMaximumWidth, m_scroll->viewport()->width() - 2 * columnMargin) : 0;
}

// The title counts with the width it asks for, the button with its real width, which refresh()
// fixes. With a title of 180, the spacing of 20 and a button of 130, a room of 330 still takes one
// row and 329 does not.
bool VXMetadataPane::headerFitsInOneRow(int width) const
{
    return m_titleBlock->sizeHint().width() + m_header->horizontalSpacing() + m_headerAction->width() <= width;
}

// Returns early when nothing changes, since each refresh and each viewport resize ends up here. In
// the narrow form the button moves to a second row under the title. Column 0 takes the spare
// width, which keeps the button at the right edge either way.
void VXMetadataPane::arrangeHeader(bool wide)
{
    if (m_headerWide == wide)
        return;
    m_headerWide = wide;
    m_header->removeWidget(m_titleBlock);
    m_header->removeWidget(m_headerAction);
    m_header->addWidget(m_titleBlock, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    if (wide)
        m_header->addWidget(m_headerAction, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    else
        m_header->addWidget(m_headerAction, 1, 0, Qt::AlignRight);
    m_header->setColumnStretch(0, 1);
}

// Only looks at the resize and hands the event on, so the viewport still gets it.
bool VXMetadataPane::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        arrangeHeader(headerFitsInOneRow(columnRoom()));
    return QWidget::eventFilter(watched, event);
}

void VXMetadataPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncDisplayedEntry();
}

// Runs for a change of either observed key. If the active language is the same as before, only
// labels can be out of date and a refresh will do. Otherwise the focus and the inline error belong
// to the language just left, and both are dropped before the new entry is shown.
void VXMetadataPane::activeLanguageChanged()
{
    const auto language = activeLanguage();
    if (language == m_shownLanguage) {
        scheduleRefresh();
        return;
    }
    m_shownLanguage = language;
    m_focus.reset();
    m_translation->clearInlineError();
    syncDisplayedEntry();
}

// Key and entry are always replaced together; currentEntry() relies on the key to tell whose text
// the copy holds. The refresh is done at once, not queued.
void VXMetadataPane::syncDisplayedEntry()
{
    m_displayedLanguageKey = currentLanguageKey();
    m_displayedEntry = m_environment.store->entry(activeLanguage());
    refresh();
}

// Replaces one field of one language and leaves the entry's other fields as the store has them.
// The language may differ from the active one: text typed for "fr" still goes to "fr" after a
// switch to "de", and the displayed copy is then left alone.
void VXMetadataPane::writeText(AppStoreMetadataField field, const std::optional<QString> &language, const QString &text)
{
    AppStoreMetadataEntry entry = m_environment.store->entry(language);
    QString &stored = entry.*AppStoreMetadataFields::member(field);
    // Writing the same text again would announce a change to the store's observers for nothing.
    if (stored == text)
        return;
    stored = text;
    m_environment.store->setEntry(entry, language);
    // The store's own notice reaches the pane only on a later turn of the event loop. Taking the
    // copy here lets the count and the placeholder follow the keystroke at once.
    if (AppStoreMetadataStoring::resolvedKey(language) == currentLanguageKey())
        syncDisplayedEntry();
}

void VXMetadataPane::recordTyping(AppStoreMetadataField field, const QString &languageKey, const QString &before)
{
    const auto coordinator = m_environment.document ? m_environment.document->undoCoordinator() : nullptr;
    if (!coordinator)
        return;
    // The text is in the store already; the step gives back what the typing replaced.
    const QString actionName = tr("Edit %1").arg(AppStoreMetadataFields::title(field));
    // Has to be a named local: a temporary would end with its own statement, before
    // recordWritten() runs. Without a coordinator this point is not reached, so the text stays in
    // the store with no undo step.
    const UndoCoordinator::SeparateStep step(*coordinator, actionName);
    MetadataTextSteps::recordWritten(m_environment.store, coordinator, languageKey, { { field, before } }, actionName);
}

// Called on every edit, but takes a new hold only when none is active or the document now has
// another coordinator. The owner is kept as a weak pointer: one that is gone locks to null, which
// never equals the live coordinator, so the hold is taken afresh.
void VXMetadataPane::holdTyping()
{
    const auto coordinator = m_environment.document ? m_environment.document->undoCoordinator() : nullptr;
    if (!coordinator || (m_typingHold.isActive() && m_typingHoldOwner.lock() == coordinator))
        return;
    m_typingHoldOwner = coordinator;
    // The coordinator may call this after the pane is gone, hence the guarded pointer. It does not
    // say which field is meant, so every editor is asked to finish.
    m_typingHold = coordinator->holdPendingTyping([self = QPointer(this)] {
        if (!self)
            return;
        for (const Section &section : self->m_sections)
            section.editor->finishTyping();
    });
}

bool VXMetadataPane::copyText(AppStoreMetadataField field)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    const QString text = AppStoreMetadataFields::text(m_environment.store->entry(activeLanguage()), field);
    clipboard->clear();
    clipboard->setText(text);
    // Setting a clipboard reports no failure, so the text is read back, and the button learns
    // whether the copy really took place.
    return clipboard->text() == text;
}

// Tab goes from What's New to the description to the promotional text and then out of the fields;
// Shift+Tab runs the other way and leaves after What's New. m_focus is set before the focus moves,
// because the old editor's focus loss is reported during the move.
void VXMetadataPane::moveFocus(AppStoreMetadataField from, bool backward)
{
    using F = AppStoreMetadataField;
    std::optional<F> next;
    if (!backward)
        next = from == F::whatsNew   ? std::optional(F::description)
            : from == F::description ? std::optional(F::promotional)
                                     : std::nullopt;
    else
        next = from == F::promotional ? std::optional(F::description)
            : from == F::description  ? std::optional(F::whatsNew)
                                      : std::nullopt;
    m_focus = next;
    if (next) {
        if (VXMetadataTextEditor *target = editor(*next))
            target->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    } else if (QWidget *focused = focusWidget()) {
        focused->clearFocus();
    }
    refresh();
}

// Focus is taken away first, since leaving a field is what ends its typing: the typed text becomes
// its own undo step before the sheet can replace it. The request keeps the language active at the
// click, so a later switch does not redirect the import.
void VXMetadataPane::requestImport(AppStoreMetadataField field)
{
    m_focus.reset();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    MetadataFetchRequest request;
    request.field = field;
    request.language = activeLanguage();
    const auto base
        = m_environment.languageManager ? m_environment.languageManager->baseLanguageCode() : std::optional<QString>();
    request.sourceLanguage = base.value_or(QString());
    request.languageLabel = languageLabel();
    VXMetadataFetchSheet::Environment sheetEnvironment;
    sheetEnvironment.asc = m_environment.asc;
    sheetEnvironment.translationQueue = m_environment.translationQueue;
    sheetEnvironment.undoCoordinator
        = m_environment.document ? m_environment.document->undoCoordinator() : std::shared_ptr<UndoCoordinator>();
    sheetEnvironment.openIntegrations = m_environment.openIntegrations;
    sheetEnvironment.service = m_environment.fetchService;
    auto *sheet = new VXMetadataFetchSheet(request, m_environment.store, std::move(sheetEnvironment), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    // The host may present the sheet in its own way. Otherwise open() shows it modal to the window
    // and returns at once, so nothing here waits for the result; the sheet deletes itself on
    // closing.
    if (m_environment.presentSheet)
        m_environment.presentSheet(sheet);
    else
        sheet->open();
}

void VXMetadataPane::headerClicked()
{
    if (const auto language = activeLanguage())
        m_translation->translateLocalization(*language);
    else
        m_translation->translateAllLocalizations(localizations());
}

void VXMetadataPane::scheduleRefresh()
{
    m_queuedRefresh.request();
}

// Sets the widgets from the current state without regard to what changed, so it can be called at
// any time after build() and any number of times.
void VXMetadataPane::refresh()
{
    const auto language = activeLanguage();
    const QString key = currentLanguageKey();
    const AppStoreMetadataEntry shown = currentEntry();
    m_languageLabel->setText(languageLabel());

    const bool hasLocalizations = !localizations().isEmpty();
    const bool headerBusy = m_translation->isHeaderBusy();
    m_headerText->setText(headerBusy ? tr("Translating…") : tr("Translate All"));
    m_headerAction->setAccessibleName(m_headerText->text());
    // The symbol keeps its place while the spinner turns over it.
    m_headerIcon->setPixmap(headerBusy ? QPixmap() : SymbolIcon::icon(QStringLiteral("translate")).pixmap(16, 16));
    m_headerSpinner->setVisible(headerBusy);
    // The capsule takes the width of what it holds.
    m_headerAction->setFixedSize(m_headerAction->layout()->sizeHint().expandedTo(QSize(0, 32)));
    // Comes after the new text and size of the button, because "Translating…" and "Translate All"
    // differ in width and the change alone can decide whether one row is enough.
    if (const int room = columnRoom(); room > 0)
        arrangeHeader(headerFitsInOneRow(room));
    // In the source language with no localizations there is nothing to translate into, so the
    // button is off whatever the translation object says, and the tip explains how to get one.
    m_headerAction->setEnabled(language || hasLocalizations ? m_translation->isHeaderEnabled() : false);
    // The tip is told whether the button is enabled, so it must be attached after the line above.
    RichTipModifier::attach(m_headerAction,
        RichTipContent { language || hasLocalizations ? m_translation->headerTooltip() : tr("No localizations yet"),
            language || hasLocalizations
                ? std::nullopt
                : std::optional<QString>(tr("Add a localization in the Localizations list to enable Translate All.")) },
        m_headerAction->isEnabled());

    const auto &error = m_translation->inlineError();
    m_inlineError->setVisible(error.has_value());
    m_inlineError->setText(error.value_or(QString()));

    // The window's undo history, or the one the canvas's undo front end is bound to.
    std::shared_ptr<UndoManager> documentHistory = m_environment.documentUndoManager;
    if (!documentHistory && m_environment.document) {
        if (const auto coordinator = m_environment.document->undoCoordinator())
            documentHistory = coordinator->undoManager();
    }
    // Only work queued for the active localization blocks its import. The source has no language
    // value here and is therefore never blocked.
    const bool importBlocked
        = language && m_environment.translationQueue && m_environment.translationQueue->hasWork(*language);
    for (Section &section : m_sections) {
        const AppStoreMetadataField field = section.field;
        // The editor and the badge get the store's text, while the placeholder, the copy button
        // and the count use the pane's copy. The two can differ for a moment, between a change in
        // the store and the copy that follows it.
        const QString storedText = AppStoreMetadataFields::text(m_environment.store->entry(language), field);
        const QString shownText = AppStoreMetadataFields::text(shown, field);
        section.title->setForegroundRole(m_focus == field ? QPalette::WindowText : QPalette::PlaceholderText);
        section.editor->setDocumentUndoManager(documentHistory);
        section.editor->update(storedText, key, m_focus == field);
        const bool busy = m_translation->isSectionBusy(field);
        section.placeholder->setText(
            busy ? tr("Translating from source language…") : AppStoreMetadataFields::placeholder(field));
        // No layout manages this label, it is only moved into place, so it has to be resized by
        // hand each time its text changes.
        section.placeholder->adjustSize();
        section.placeholder->setShimmering(busy);
        section.placeholder->setVisible(shownText.isEmpty());
        section.badge->setText(storedText);
        section.copy->update(AppStoreMetadataFields::title(field), shownText, key);
        section.import->configure(tr("Import from App Store Connect"), QStringLiteral("arrow.down.circle"), false,
            importBlocked ? tr("Wait for translation to finish before importing metadata")
                          : tr("Import from App Store Connect"));
        section.import->setEnabled(!importBlocked);
        section.translate->configure(m_translation->fieldButtonTitle(), QStringLiteral("translate"),
            m_translation->isFieldButtonBusy(field), m_translation->fieldButtonTooltip(field));
        section.translate->setAccessibleName(
            m_translation->fieldButtonTitle() + QStringLiteral(": ") + AppStoreMetadataFields::title(field));
        section.translate->setEnabled(m_translation->isFieldButtonEnabled(field));
        const int count = AppStoreMetadataFields::characterCount(shownText);
        const int limit = AppStoreMetadataFields::limit(field);
        section.count->setText(countText(count, limit));
        section.count->setAccessibleName(tr("%1 of %2 characters").arg(count).arg(limit));
        // Reaching the limit is allowed, and only going over it turns the count red: with a limit
        // of 100, 100 stays plain and 101 is red. The style sheet wins over the colour role set
        // below, and an empty one lets that role show again.
        section.count->setStyleSheet(count > limit ? QStringLiteral("color: rgb(255,59,48);") : QString());
        section.count->setForegroundRole(QPalette::PlaceholderText);
    }
}
