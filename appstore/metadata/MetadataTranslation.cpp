/*
 * Sends source texts to the translation queue in one batch per target language and writes the
 * replies into the store as undoable steps. Two sets track what is out: "language|field" keys for
 * single fields and plain language codes for languages under way. Marks go in before a batch is
 * queued and come out when it is declined, answered or reported as failed. A reply callback holds
 * this object and the store weakly, so it can still write the texts once the object has gone.
 * Failures arrive apart from the replies, through the observer that make() installs.
 */
#include "appstore/metadata/MetadataTranslation.h"

#include "appstore/metadata/AppStoreMetadataStore.h"
#include "appstore/metadata/MetadataTextSteps.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/translation/TranslationJobFailed.h"
#include "canvas/undo/UndoCoordinator.h"

#include <QCoreApplication>
#include <utility>
#include <vector>

namespace {

QString translationTr(const char *text)
{
    return QCoreApplication::translate("MetadataTranslation", text);
}

using FieldTexts = MetadataTextSteps::FieldTexts;

// Replies are matched to fields by position, so this order must stay the same as that of the
// strings in translateAllLocalizations().
const AppStoreMetadataField entryFields[] { AppStoreMetadataField::description, AppStoreMetadataField::promotional,
    AppStoreMetadataField::whatsNew };

// Writes what came back for the fields, where it is not empty and differs, as one step;
// answers whether anything was written.
bool applyResults(const std::shared_ptr<AppStoreMetadataStore> &store,
    const std::weak_ptr<UndoCoordinator> &coordinator, const QString &code,
    const std::vector<AppStoreMetadataField> &fields, const QStringList &results, const QString &actionName)
{
    // Read when the reply arrives, not when the batch was sent, so the comparison below is with
    // the text the entry holds now.
    const AppStoreMetadataEntry entry = store->entry(code);
    FieldTexts texts;
    // Stops at the shorter list: a field without a result keeps its text.
    for (size_t i = 0; i < fields.size() && qsizetype(i) < results.size(); ++i) {
        const QString translated = MetadataTranslation::normalizedTranslation(results.at(qsizetype(i)));
        // An empty result never wipes a text, and an equal one adds no undo step. Results of
        // "Hallo", "" and "Neu" for the three entry fields write the first and the third, if they
        // differ, and leave the promotional text alone.
        if (!translated.isEmpty() && translated != entry.*AppStoreMetadataFields::member(fields[i]))
            texts.push_back({ fields[i], translated });
    }
    if (texts.empty())
        return false;
    MetadataTextSteps::write(store, coordinator, code, texts, actionName);
    return true;
}

QString fieldActionName(AppStoreMetadataField field)
{
    return translationTr("Translate %1").arg(AppStoreMetadataFields::title(field));
}

QString entryActionName()
{
    return translationTr("Translate App Store Texts");
}

} // namespace

std::shared_ptr<MetadataTranslation> MetadataTranslation::make(Inputs inputs)
{
    // The object must be owned by a shared_ptr before the observer can take a weak one, which a
    // constructor could not do. The constructor is private, so make_shared cannot reach it. Held
    // weakly, the object is not kept alive by its own failure subscription.
    std::shared_ptr<MetadataTranslation> made(new MetadataTranslation(std::move(inputs)));
    made->m_failures = TranslationJobFailed::observe([weak = std::weak_ptr(made)](const TranslationJobFailed &failure) {
        if (const auto self = weak.lock())
            self->handleTranslationFailure(failure);
    });
    return made;
}

MetadataTranslation::MetadataTranslation(Inputs inputs)
    : m_inputs(std::move(inputs))
{
}

QString MetadataTranslation::jobKey(const QString &language, AppStoreMetadataField field)
{
    return language + QLatin1Char('|') + AppStoreMetadataFields::rawValue(field);
}

QString MetadataTranslation::normalizedTranslation(const QString &text)
{
    QString result = text;
    // CRLF goes first: replacing lone CRs first would turn "a\r\nb" into "a\n\nb", a blank line
    // too many.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result.trimmed();
}

void MetadataTranslation::notifyChanged()
{
    if (m_inputs.changed)
        m_inputs.changed();
}

void MetadataTranslation::clearInlineError()
{
    // Without an error there is nothing to redraw, so the change callback stays quiet.
    if (!m_inlineError)
        return;
    m_inlineError.reset();
    notifyChanged();
}

QString MetadataTranslation::baseFieldText(AppStoreMetadataField field) const
{
    return AppStoreMetadataFields::text(m_inputs.store->entry(std::nullopt), field);
}

// False means that no batch went out, for want of a queue or because the queue returned no value.
// Callers have set their marks by then and must take them back.
bool MetadataTranslation::enqueue(const QString &language, const QStringList &strings, const QString &label,
    std::function<void(const QStringList &)> apply)
{
    if (!m_inputs.queue)
        return false;
    return m_inputs.queue
        ->enqueueBatch(language, m_inputs.baseLanguageCode(), strings, std::nullopt, label, std::move(apply))
        .has_value();
}

void MetadataTranslation::translateField(AppStoreMetadataField field)
{
    const auto language = m_inputs.activeLanguage();
    if (!language)
        return;
    m_inlineError.reset();
    const QString key = jobKey(*language, field);
    // Marked before queuing: if the reply came during the call, a later insert would leave a mark
    // that nothing removes.
    m_sectionJobs.insert(key);
    const QString label = translationTr("Metadata: %1").arg(AppStoreMetadataFields::title(field));
    // The language is captured by value, so a reply lands in the localization it was asked for
    // even if another is shown by then. The captured undo coordinator serves only the branch where
    // this object is gone; the other branch asks for the current one.
    const bool queued = enqueue(*language, { baseFieldText(field) }, label,
        [weak = weak_from_this(), store = std::weak_ptr(m_inputs.store), undo = coordinator(), code = *language, field,
            key](const QStringList &results) {
            const auto self = weak.lock();
            if (self) {
                self->applyFieldTranslation(results, code, field);
                self->m_sectionJobs.remove(key);
                self->notifyChanged();
            } else if (const auto held = store.lock()) {
                // The pane has gone: the texts still reach the document.
                applyResults(held, undo, code, { field }, results, fieldActionName(field));
            }
        });
    if (!queued)
        m_sectionJobs.remove(key);
    notifyChanged();
}

void MetadataTranslation::applyFieldTranslation(
    const QStringList &results, const QString &language, AppStoreMetadataField field)
{
    // Whether anything was written does not matter here: the caller clears the marks either way,
    // and the sync below depends only on the language shown.
    applyResults(m_inputs.store, coordinator(), language, { field }, results, fieldActionName(field));
    if (m_inputs.activeLanguage() == language && m_inputs.syncDisplayedEntry)
        m_inputs.syncDisplayedEntry();
}

void MetadataTranslation::translateFieldToAllLocalizations(AppStoreMetadataField field, const QString &sourceText)
{
    // Works only while the source language is shown; with a localization on screen the call does
    // nothing.
    if (m_inputs.activeLanguage())
        return;
    m_inlineError.reset();
    QStringList targets;
    for (const QString &code : m_inputs.localizations()) {
        if (!m_inputs.isManual(code))
            targets.append(code);
    }
    const QString source = sourceText.trimmed();
    // Nothing is queued, yet the inline error was reset above, so the pane still has to be told.
    if (targets.isEmpty() || source.isEmpty()) {
        notifyChanged();
        return;
    }
    const QString label = translationTr("Metadata: %1").arg(AppStoreMetadataFields::title(field));
    // Marks all targets before the first batch goes out. With de, fr and ja configured and fr on
    // Manual, de and ja are marked and get one batch of one string each.
    for (const QString &target : targets)
        m_activelyTranslating.insert(target);
    for (const QString &target : targets) {
        const QString key = jobKey(target, field);
        m_sectionJobs.insert(key);
        const bool queued = enqueue(target, { source }, label,
            [weak = weak_from_this(), store = std::weak_ptr(m_inputs.store), undo = coordinator(), target, field, key](
                const QStringList &results) {
                const auto self = weak.lock();
                if (self) {
                    self->applyFieldTranslation(results, target, field);
                    self->m_activelyTranslating.remove(target);
                    self->m_sectionJobs.remove(key);
                    self->notifyChanged();
                } else if (const auto held = store.lock()) {
                    applyResults(held, undo, target, { field }, results, fieldActionName(field));
                }
            });
        // A declined target loses both its marks; the other targets carry on.
        if (!queued) {
            m_sectionJobs.remove(key);
            m_activelyTranslating.remove(target);
        }
    }
    notifyChanged();
}

void MetadataTranslation::translateLocalization(const QString &language)
{
    translateAllLocalizations({ language });
}

// Takes the codes as given, without looking at their engine. No field keys are set here, so
// isSectionBusy() recognizes such a batch by the language mark together with the queue's work.
void MetadataTranslation::translateAllLocalizations(const QStringList &languages)
{
    m_inlineError.reset();
    const AppStoreMetadataEntry source = m_inputs.store->entry(std::nullopt);
    // Empty texts are sent too: leaving one out would shift the later results onto the wrong
    // fields.
    const QStringList strings { source.description, source.promotionalText, source.whatsNew };
    for (const QString &code : languages)
        m_activelyTranslating.insert(code);
    for (const QString &code : languages) {
        const bool queued = enqueue(code, strings, translationTr("Metadata"),
            [weak = weak_from_this(), store = std::weak_ptr(m_inputs.store), undo = coordinator(), code](
                const QStringList &results) {
                if (const auto self = weak.lock()) {
                    self->applyEntryTranslation(results, code);
                    self->m_activelyTranslating.remove(code);
                    self->notifyChanged();
                } else if (const auto held = store.lock()) {
                    applyResults(held, undo, code, { std::begin(entryFields), std::end(entryFields) }, results,
                        entryActionName());
                }
            });
        if (!queued)
            m_activelyTranslating.remove(code);
    }
    notifyChanged();
}

void MetadataTranslation::applyEntryTranslation(const QStringList &results, const QString &language)
{
    applyResults(m_inputs.store, coordinator(), language, { std::begin(entryFields), std::end(entryFields) }, results,
        entryActionName());
    // The pane's copy needs refreshing only when the language written is the one on screen.
    if (m_inputs.activeLanguage() == language && m_inputs.syncDisplayedEntry)
        m_inputs.syncDisplayedEntry();
}

// Yields an empty pointer when no supplier is set; the texts are then written without an undo
// step.
std::weak_ptr<UndoCoordinator> MetadataTranslation::coordinator() const
{
    return m_inputs.undoCoordinator ? m_inputs.undoCoordinator() : nullptr;
}

// Clears the marks of the failed language whether or not it is shown; only the message is limited
// to the shown one. A failure without a language code is ignored.
void MetadataTranslation::handleTranslationFailure(const TranslationJobFailed &failure)
{
    const QString &code = failure.languageCode;
    if (code.isEmpty())
        return;
    if (const auto shown = m_inputs.activeLanguage(); shown && *shown == code) {
        // An empty message also removes an error left from before.
        if (failure.message.isEmpty())
            m_inlineError.reset();
        else
            m_inlineError = failure.message;
    }
    // The bar belongs to the prefix: a failure of "pt" drops "pt|…" keys but keeps those of
    // "pt-BR|…".
    const QString prefix = code + QLatin1Char('|');
    for (auto it = m_sectionJobs.begin(); it != m_sectionJobs.end();) {
        // erase() returns the next element, so the iterator advances only in the other branch.
        if (it->startsWith(prefix))
            it = m_sectionJobs.erase(it);
        else
            ++it;
    }
    m_activelyTranslating.remove(code);
    notifyChanged();
}

// --- Busy and enabled rules ---

bool MetadataTranslation::isSectionBusy(AppStoreMetadataField field) const
{
    const auto language = m_inputs.activeLanguage();
    if (!language)
        return false;
    // A field's own key is enough by itself. The language mark counts only while the queue still
    // reports work for that language.
    return m_sectionJobs.contains(jobKey(*language, field))
        || (m_activelyTranslating.contains(*language) && m_inputs.queue && m_inputs.queue->hasWork(*language));
}

// Asks the queue and not the marks, so work queued from elsewhere counts too. With the source
// language shown, work in a single language is enough.
bool MetadataTranslation::isHeaderBusy() const
{
    if (!m_inputs.queue)
        return false;
    if (const auto language = m_inputs.activeLanguage())
        return m_inputs.queue->hasWork(*language);
    return !m_inputs.queue->activeLanguageCodes().isEmpty();
}

bool MetadataTranslation::isHeaderEnabled() const
{
    if (isHeaderBusy())
        return false;
    if (const auto language = m_inputs.activeLanguage())
        return !m_inputs.isManual(*language);
    // On the source language one configured localization is enough, whatever its engine.
    return !m_inputs.localizations().isEmpty();
}

QString MetadataTranslation::headerTooltip() const
{
    if (const auto language = m_inputs.activeLanguage()) {
        return m_inputs.isManual(*language)
            ? translationTr("Translation provider is set to Manual for this localization")
            : translationTr("Translate this localization from the source text");
    }
    return translationTr("Translate all configured localizations from the source text");
}

// Looks at field keys alone, so a whole-entry batch does not make the field buttons busy. On the
// source language, one localization still waiting for this field is enough.
bool MetadataTranslation::isFieldButtonBusy(AppStoreMetadataField field) const
{
    if (const auto language = m_inputs.activeLanguage())
        return m_sectionJobs.contains(jobKey(*language, field));
    for (const QString &code : m_inputs.localizations()) {
        if (m_sectionJobs.contains(jobKey(code, field)))
            return true;
    }
    return false;
}

bool MetadataTranslation::isFieldButtonEnabled(AppStoreMetadataField field) const
{
    // A source text of blanks or line breaks alone counts as empty.
    if (isFieldButtonBusy(field) || baseFieldText(field).trimmed().isEmpty())
        return false;
    if (const auto language = m_inputs.activeLanguage())
        return !m_inputs.isManual(*language);
    // On the source language the button needs at least one localization that is not on Manual, as
    // the others are skipped when translating.
    for (const QString &code : m_inputs.localizations()) {
        if (!m_inputs.isManual(code))
            return true;
    }
    return false;
}

QString MetadataTranslation::fieldButtonTitle() const
{
    return m_inputs.activeLanguage() ? translationTr("Translate from source language")
                                     : translationTr("Translate this to all localizations");
}

QString MetadataTranslation::fieldButtonTooltip(AppStoreMetadataField field) const
{
    // Busy is tested first, so it wins over the Manual hint.
    if (isFieldButtonBusy(field))
        return translationTr("Translating…");
    if (const auto language = m_inputs.activeLanguage(); language && m_inputs.isManual(*language))
        return translationTr("Translation provider is set to Manual for this localization");
    return fieldButtonTitle();
}
