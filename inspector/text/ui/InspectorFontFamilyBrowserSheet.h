#pragma once

#include "model/fonts/FontCatalogData.h"
#include "platform/Cancellable.h"

#include <QDialog>
#include <functional>
#include <memory>

class FontCatalogLoader;
class QLineEdit;
class QListWidget;

// The sheet that picks a font family from every installed family, narrowed by typing. It
// lists names only, once the shared catalog is fully loaded; choosing one writes it through
// the presenter's binding and closes the sheet. The search text belongs to the presenter,
// so it survives closing and reopening.
class InspectorFontFamilyBrowserSheet : public QDialog
{
    Q_OBJECT

public:
    template <typename T> struct Binding {
        std::function<T()> get;
        std::function<void(const T &)> set;
    };

    InspectorFontFamilyBrowserSheet(Binding<QString> selection, Binding<QString> searchQuery,
        std::shared_ptr<FontCatalogLoader> catalog, QWidget *parent = nullptr);

    // The names containing the query, lower-cased, in catalog order; an empty query keeps all.
    [[nodiscard]] static QStringList filteredFamilies(const QStringList &families, const QString &query);

    // Lists what the catalog holds now; nothing while it is still loading.
    void showCatalog(const FontCatalogData &catalog);
    [[nodiscard]] QListWidget *familyList() const { return m_list; }
    [[nodiscard]] QLineEdit *searchField() const { return m_search; }

private:
    void refresh();

    Binding<QString> m_selection;
    Binding<QString> m_searchQuery;
    std::shared_ptr<FontCatalogLoader> m_catalog;
    FontCatalogData m_shown;
    QLineEdit *m_search;
    QListWidget *m_list;
    Cancellable m_observation;
};
