/*
 * Keeps the selection of the language list in step with the canvas's active language and deletes
 * selected languages. An entry without a code is the source layer, which can be selected but is
 * skipped on deletion. Clicks run through setSelection, which activates a lone selected entry;
 * changes from elsewhere come in through activeLanguageChanged, which writes the selection
 * directly and so triggers no further activation.
 */
#include "translation/LanguageLayerListModel.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/undo/LanguageLayerOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/LanguageRegistry.h"

#include <algorithm>

LanguageLayerListModel::LanguageLayerListModel(Services services)
    : m_services(std::move(services))
{
}

QString LanguageLayerListModel::displayName(const QString &code)
{
    return LanguageDisplayName::languageWithSubtags(code);
}

QString LanguageLayerListModel::sourceDisplayName(const std::optional<QString> &baseLanguageCode)
{
    if (!baseLanguageCode)
        return QStringLiteral("Base");
    return LanguageDisplayName::capitalisedLanguageName(*baseLanguageCode);
}

void LanguageLayerListModel::deleteLanguages(const QSet<std::optional<QString>> &codes)
{
    // Drops the source entry; if nothing else was passed, there is nothing to delete.
    QStringList present;
    for (const auto &code : codes) {
        if (code)
            present.append(*code);
    }
    const auto &viewModel = m_services.viewModel;
    if (present.isEmpty() || !viewModel)
        return;
    const auto coordinator = m_services.undoCoordinator ? m_services.undoCoordinator : viewModel->undoCoordinator();
    // Held weakly, so the callback does not keep the queue alive and does nothing once it is gone.
    const std::weak_ptr<TranslationEnqueuing> queue = m_services.translationQueue;
    const auto cancel = [queue](const QString &language) {
        if (const auto q = queue.lock())
            q->cancel(language);
    };
    LanguageDeletion(*coordinator).deleteLocalization(present, m_services.languageManager, cancel, m_services.metadata);
    // The deleted rows are gone whether or not the active layer was among them.
    syncSelectionWithActiveLayer();
}

std::vector<std::optional<QString>> LanguageLayerListModel::entries() const
{
    if (!m_services.viewModel)
        return {};
    return LanguageLayerManager::variantLanguageCodes(m_services.viewModel->artboards());
}

void LanguageLayerListModel::syncSelectionWithActiveLayer()
{
    const std::optional<QString> active
        = m_services.languageManager ? m_services.languageManager->activeLanguage() : std::nullopt;
    m_selection = Selection { active };
    m_anchor = active;
}

// Only a single selected entry changes the active language; an empty or multiple selection leaves
// it alone.
void LanguageLayerListModel::setSelection(Selection selection)
{
    if (selection == m_selection)
        return;
    // Stored before the activation below, so an activeLanguageChanged call caused by it finds the
    // selection already matching.
    m_selection = std::move(selection);
    if (m_selection.size() != 1 || !m_services.languageManager)
        return;
    const auto chosen = *m_selection.cbegin();
    if (chosen != m_services.languageManager->activeLanguage())
        LanguageLayerOperations(*m_services.languageManager).setActiveLanguage(chosen);
}

void LanguageLayerListModel::activeLanguageChanged()
{
    const std::optional<QString> active
        = m_services.languageManager ? m_services.languageManager->activeLanguage() : std::nullopt;
    // A selection of several entries collapses to the active one here; an exact match keeps the
    // anchor too.
    if (m_selection != Selection { active }) {
        m_selection = Selection { active };
        m_anchor = active;
    }
}

void LanguageLayerListModel::click(const std::optional<QString> &entry, bool toggle, bool extend)
{
    // Selects from the anchor to the entry in either direction and leaves the anchor in place.
    // With de, fr, ja and the anchor on fr, extending to de gives de and fr; extending to ja next
    // gives fr and ja. If either end is no longer listed, the click is handled as an ordinary one.
    if (extend && m_anchor) {
        const auto all = entries();
        const auto from = std::find(all.begin(), all.end(), *m_anchor);
        const auto to = std::find(all.begin(), all.end(), entry);
        if (from != all.end() && to != all.end()) {
            Selection range;
            for (auto it = std::min(from, to); it <= std::max(from, to); ++it)
                range.insert(*it);
            setSelection(std::move(range));
            return;
        }
    }
    m_anchor = entry;
    if (toggle) {
        // Changed on a copy, since setSelection compares against the current selection to detect a
        // change.
        Selection next = m_selection;
        if (!next.remove(entry))
            next.insert(entry);
        setSelection(std::move(next));
        return;
    }
    setSelection(Selection { entry });
}

// Returns false when nothing or only the source is selected, so the caller can tell that the key
// did nothing.
bool LanguageLayerListModel::handleDeleteKey()
{
    const bool any = std::any_of(m_selection.cbegin(), m_selection.cend(), [](const auto &code) { return bool(code); });
    if (!any)
        return false;
    // Passed by reference although deleteLanguages resets m_selection at its end; it has copied
    // the codes out by then.
    deleteLanguages(m_selection);
    return true;
}
