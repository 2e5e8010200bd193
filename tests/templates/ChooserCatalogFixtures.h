#pragma once

#include "templates/TemplateChooserModel.h"

#include <QSet>
#include <optional>

// Catalog records for the chooser's model and sheet tests: templates labelled with their
// ids and sets of them, and a favourites store over a set the test keeps.

inline VXTemplate templ(
    const QString &id, std::optional<QStringList> presets, TemplateSource source = TemplateSource::bundled)
{
    VXTemplate t;
    t.id = id;
    t.label = id;
    t.sizePresetIDs = std::move(presets);
    t.source = source;
    return t;
}

inline VXTemplateSet set(const QString &id, const QString &label, const QStringList &items)
{
    VXTemplateSet s;
    s.id = id;
    s.label = label;
    for (const QString &item : items)
        s.items.push_back({ item });
    return s;
}

inline TemplateChooserModel::FavoriteStore favoriteStore(QSet<QString> &favorites)
{
    return { [&favorites] { return favorites; },
        [&favorites](const QString &id) {
            if (!favorites.remove(id))
                favorites.insert(id);
        },
        [&favorites](const QSet<QString> &valid) { favorites &= valid; } };
}
