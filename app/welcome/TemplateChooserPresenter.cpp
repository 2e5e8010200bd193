/*
 * Connects the template chooser's outcome to the document window it covers, with Create applying
 * the plan before the sheet closes and the window is told.
 */
#include "app/welcome/TemplateChooserPresenter.h"

#include "app/settings/UserPreferences.h"
#include "app/shell/DocumentRoot.h"
#include "canvas/VXCanvasViewModel.h"
#include "templates/TemplateCreationOperations.h"

#include <QPointer>

// The three functions refer to `preferences` without owning it, so it must outlive the returned
// store.
TemplateChooserModel::FavoriteStore TemplateChooserPresenter::favorites(UserPreferences &preferences)
{
    return { [&preferences] { return preferences.favoriteTemplateSetIDs(); },
        [&preferences](const QString &id) { preferences.toggleFavoriteTemplateSet(id); },
        [&preferences](const QSet<QString> &valid) { preferences.pruneFavoriteTemplateSets(valid); } };
}

TemplateChooserSheet *TemplateChooserPresenter::present(DocumentRoot &root, TemplateChooserSheet::Services services)
{
    QPointer<DocumentRoot> window(&root);
    // The callbacks are needed before the sheet exists, so they share this holder, which is filled
    // once the sheet is constructed.
    auto sheet = QSharedPointer<QPointer<TemplateChooserSheet>>::create();
    const auto close = [sheet] {
        if (TemplateChooserSheet *open = *sheet) {
            open->hide();
            // Deletion is deferred because close() runs within a callback the sheet itself holds.
            open->deleteLater();
        }
    };
    *sheet = new TemplateChooserSheet(
        [window, close](const TemplateCreationPlan &plan, const VXTemplateCatalog &catalog) {
            if (!window)
                return;
            if (const auto &viewModel = window->viewModel())
                TemplateCreationOperations(*viewModel).apply(plan, catalog);
            close();
            window->handleTemplateCreated(plan.templateSet.has_value());
        },
        [window, close] {
            close();
            if (window)
                window->handleTemplateCancelled();
        },
        std::move(services), &root);
    (*sheet)->open();
    return *sheet;
}
