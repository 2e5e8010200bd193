/*
 * Turns the bundled JSON resource into one shared, read-only catalog. Control runs from shared()
 * through loadBundled() and fromFile() to fromData(). A missing, unreadable or undecodable file
 * ends in an empty catalog, not in an exception.
 */
#include "model/templates/VXTemplateCatalog.h"

#include "platform/FileLocations.h"

#include <QFile>
#include <QSet>
#include <nlohmann/json.hpp>

namespace {

// Keeps the first record of each id in the original order: a, b, a leaves the first a and b.
template <typename T> std::vector<T> withoutRepeatedIDs(std::vector<T> records)
{
    QSet<QString> seen;
    std::vector<T> kept;
    kept.reserve(records.size());
    for (T &record : records) {
        if (seen.contains(record.id))
            continue;
        // The id is noted before the move, which may leave record.id empty.
        seen.insert(record.id);
        kept.push_back(std::move(record));
    }
    return kept;
}

} // namespace

const VXTemplateCatalog &VXTemplateCatalog::shared()
{
    // Initialized once, even with several threads; a failed load therefore stays empty until the
    // process ends.
    static const VXTemplateCatalog catalog = loadBundled();
    return catalog;
}

VXTemplateCatalog VXTemplateCatalog::loadBundled()
{
    const QString path = FileLocations::resourcePath(QStringLiteral("CompiledCatalog.json"));
    if (path.isEmpty())
        return {};
    return fromFile(path);
}

VXTemplateCatalog VXTemplateCatalog::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromData(file.readAll());
}

VXTemplateCatalog VXTemplateCatalog::fromData(const QByteArray &data)
{
    VXTemplateCatalog catalog;
    try {
        catalog = nlohmann::json::parse(data.constData(), data.constData() + data.size()).get<VXTemplateCatalog>();
    } catch (const std::exception &) {
        return {};
    }
    catalog.templates = withoutRepeatedIDs(std::move(catalog.templates));
    catalog.sets = withoutRepeatedIDs(std::move(catalog.sets));
    return catalog;
}
