#include "appstore/ui/VXMetadataPane.h"

#include "appstore/AppASCSettings.h"
#include "appstore/metadata/AppStoreMetadataRejectionMemory.h"
#include "appstore/metadata/AppStoreMetadataStore.h"
#include "appstore/metadata/MetadataTranslation.h"
#include "appstore/ui/AppStoreMetadataTextIssuesBadge.h"
#include "appstore/ui/VXMetadataActionButton.h"
#include "appstore/ui/VXMetadataFetchSheet.h"
#include "appstore/ui/VXMetadataTextEditor.h"
#include "canvas/LanguageLayerManager.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "model/core/LanguageRegistry.h"
#include "ui/GMInfoTooltip.h"
#include "ui/GMTooltip.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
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
    return {};
}

int metadataMinimumHeight(AppStoreMetadataField field)
{
    return field == AppStoreMetadataField::promotional ? 54 : 80;
}

} // namespace

VXMetadataPane::VXMetadataPane(Environment environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("studio.metadataEditor"));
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
        return m_environment.viewModel ? m_environment.viewModel->undoCoordinator()
                                       : std::shared_ptr<UndoCoordinator>();
    };
    m_translation = MetadataTranslation::make(std::move(inputs));
    m_shownLanguage = activeLanguage();
    build();

    m_observations.push_back(m_environment.store->objectWillChange().subscribe([this](bool) {
        // Told before the change: the copy is taken once it is in.
        QTimer::singleShot(0, this, [this] { syncDisplayedEntry(); });
    }));
    if (m_environment.languageManager) {
        m_observations.push_back(m_environment.languageManager->registrar().observe(
            { "activeLanguage", "baseLanguageCode" }, [this](ObservationKey, ObservationRegistrar::Phase phase) {
                if (phase == ObservationRegistrar::Phase::DidSet)
                    QTimer::singleShot(0, this, &VXMetadataPane::activeLanguageChanged);
            }));
    }
    if (m_environment.translationQueue)
        m_observations.push_back(m_environment.translationQueue->observeWork([this] { scheduleRefresh(); }));
    if (m_environment.viewModel) {
        m_observations.push_back(
            m_environment.viewModel->registrar().observe({ "artboards", "translationEngineByLanguage" },
                [this](ObservationKey, ObservationRegistrar::Phase) { scheduleRefresh(); }));
    }
    syncDisplayedEntry();
}

VXMetadataPane::~VXMetadataPane()
{
    m_observations.clear();
}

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

AppStoreMetadataEntry VXMetadataPane::currentEntry() const
{
    if (m_displayedLanguageKey == currentLanguageKey())
        return m_displayedEntry;
    return m_environment.store->entry(activeLanguage());
}

QStringList VXMetadataPane::localizations() const
{
    QStringList codes;
    if (!m_environment.viewModel)
        return codes;
    for (const auto &code : LanguageLayerManager::variantLanguageCodes(m_environment.viewModel->artboards())) {
        if (code)
            codes.append(*code);
    }
    return codes;
}

bool VXMetadataPane::isManual(const QString &code) const
{
    if (!m_environment.viewModel)
        return false;
    return TranslationSettingsWrites(*m_environment.viewModel).translationEngine(code) == TranslationEngine::manual;
}

QString VXMetadataPane::languageLabel() const
{
    if (const auto language = activeLanguage()) {
        const QString normalized = LanguageRegistry::normalize(*language);
        return LanguageDisplayName::localizedName(normalized, QLocale().name());
    }
    const auto base
        = m_environment.languageManager ? m_environment.languageManager->baseLanguageCode() : std::optional<QString>();
    const QString name = base && !base->isEmpty() ? LanguageDisplayName::name(*base) : tr("Base");
    return name + tr(" · Source");
}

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
    centring->setContentsMargins(28, 28, 28, 28);
    auto *columnWidget = new QWidget(content);
    columnWidget->setMaximumWidth(800);
    centring->addStretch();
    centring->addWidget(columnWidget, 100);
    centring->addStretch();
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(24);

    auto *header = new QHBoxLayout;
    header->setSpacing(20);
    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(4);
    auto *title = new QLabel(tr("App Store Connect"), columnWidget);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAccessibleName(title->text());
    titleBlock->addWidget(title);
    m_languageLabel = new QLabel(columnWidget);
    m_languageLabel->setObjectName(QStringLiteral("studio.metadataLanguage"));
    m_languageLabel->setForegroundRole(QPalette::PlaceholderText);
    titleBlock->addWidget(m_languageLabel);
    header->addLayout(titleBlock);
    header->addStretch();
    m_headerAction = new QPushButton(SymbolIcon::icon(QStringLiteral("translate")), tr("Translate All"), columnWidget);
    m_headerAction->setObjectName(QStringLiteral("metadata.translateAll"));
    connect(m_headerAction, &QPushButton::clicked, this, &VXMetadataPane::headerClicked);
    header->addWidget(m_headerAction, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_inlineError = new QLabel(columnWidget);
    m_inlineError->setTextFormat(Qt::PlainText);
    m_inlineError->setObjectName(QStringLiteral("metadata.inlineError"));
    m_inlineError->setWordWrap(true);
    m_inlineError->setStyleSheet(QStringLiteral("color: rgb(255,59,48);"));
    column->addWidget(m_inlineError);

    m_sections.reserve(shownFields.size());
    for (const AppStoreMetadataField field : shownFields) {
        if (!m_sections.empty()) {
            auto *divider = new QFrame(columnWidget);
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            divider->setForegroundRole(QPalette::Mid);
            column->addWidget(divider);
        }
        m_sections.push_back(Section { field });
        column->addWidget(buildSection(m_sections.back(), columnWidget));
    }
    column->addStretch();
}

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
    section.editor->onTextEdited = [this, field, editor = section.editor](const QString &text) {
        // The text belongs to the language it was typed for.
        writeText(field,
            editor->languageKey() == AppStoreMetadataStoring::baseKey ? std::nullopt
                                                                      : std::optional<QString>(editor->languageKey()),
            text);
    };
    section.editor->onFocusChange = [this, field](bool focused) {
        if (focused)
            m_focus = field;
        else if (m_focus == field)
            m_focus.reset();
        scheduleRefresh();
    };
    stack->addWidget(section.editor);
    section.placeholder = new QLabel(section.editor);
    section.placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    section.placeholder->setForegroundRole(QPalette::PlaceholderText);
    section.placeholder->move(4, 4);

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
    GMTooltip::Config countTip;
    countTip.title = AppStoreMetadataFields::title(field);
    countTip.message = AppStoreMetadataFields::helpText(field);
    countTip.icon = QStringLiteral("character.cursor.ibeam");
    GMTooltip::attach(section.count, countTip);
    footer->addWidget(section.count);
    stack->addLayout(footer);
    return box;
}

void VXMetadataPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncDisplayedEntry();
}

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

void VXMetadataPane::syncDisplayedEntry()
{
    m_displayedLanguageKey = currentLanguageKey();
    m_displayedEntry = m_environment.store->entry(activeLanguage());
    refresh();
}

void VXMetadataPane::writeText(AppStoreMetadataField field, const std::optional<QString> &language, const QString &text)
{
    AppStoreMetadataEntry entry = m_environment.store->entry(language);
    QString &stored = entry.*AppStoreMetadataFields::member(field);
    if (stored == text)
        return;
    stored = text;
    m_environment.store->setEntry(entry, language);
    if (AppStoreMetadataStoring::resolvedKey(language) == currentLanguageKey())
        syncDisplayedEntry();
}

bool VXMetadataPane::copyText(AppStoreMetadataField field)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    const QString text = AppStoreMetadataFields::text(m_environment.store->entry(activeLanguage()), field);
    clipboard->clear();
    clipboard->setText(text);
    return clipboard->text() == text;
}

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
        = m_environment.viewModel ? m_environment.viewModel->undoCoordinator() : std::shared_ptr<UndoCoordinator>();
    sheetEnvironment.openIntegrations = m_environment.openIntegrations;
    sheetEnvironment.service = m_environment.fetchService;
    auto *sheet = new VXMetadataFetchSheet(request, m_environment.store, std::move(sheetEnvironment), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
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

void VXMetadataPane::refresh()
{
    const auto language = activeLanguage();
    const QString key = currentLanguageKey();
    const AppStoreMetadataEntry shown = currentEntry();
    m_languageLabel->setText(languageLabel());

    const bool hasLocalizations = !localizations().isEmpty();
    const bool headerBusy = m_translation->isHeaderBusy();
    m_headerAction->setText(headerBusy ? tr("Translating…") : tr("Translate All"));
    m_headerAction->setEnabled(language || hasLocalizations ? m_translation->isHeaderEnabled() : false);
    RichTipModifier::attach(m_headerAction,
        RichTipContent { language || hasLocalizations ? m_translation->headerTooltip() : tr("No localizations yet"),
            language || hasLocalizations
                ? std::nullopt
                : std::optional<QString>(tr("Add a localization in the Localizations list to enable Translate All.")) },
        m_headerAction->isEnabled());

    const auto &error = m_translation->inlineError();
    m_inlineError->setVisible(error.has_value());
    m_inlineError->setText(error.value_or(QString()));

    const bool importBlocked
        = language && m_environment.translationQueue && m_environment.translationQueue->hasWork(*language);
    for (Section &section : m_sections) {
        const AppStoreMetadataField field = section.field;
        const QString storedText = AppStoreMetadataFields::text(m_environment.store->entry(language), field);
        const QString shownText = AppStoreMetadataFields::text(shown, field);
        section.title->setForegroundRole(m_focus == field ? QPalette::WindowText : QPalette::PlaceholderText);
        section.editor->setDocumentUndoManager(m_environment.documentUndoManager);
        section.editor->update(storedText, key, m_focus == field);
        const bool busy = m_translation->isSectionBusy(field);
        section.placeholder->setText(
            busy ? tr("Translating from source language…") : AppStoreMetadataFields::placeholder(field));
        section.placeholder->adjustSize();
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
        section.count->setStyleSheet(count > limit ? QStringLiteral("color: rgb(255,59,48);") : QString());
    }
}
