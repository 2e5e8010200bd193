/*
 * Looks up every listed libheif function by name and hands out the filled table, or null if the
 * set is incomplete.
 */
#include "model/catalogs/Libheif.h"

#include "platform/LibraryOnFirstUse.h"

#include <optional>

namespace {

std::optional<Libheif> load()
{
    LibraryOnFirstUse library(QStringLiteral("heif"), 1);
    Libheif functions;
#define GLIMMET_LIBHEIF_FIND(name) library.find(functions.name, #name);
    GLIMMET_LIBHEIF_FUNCTIONS(GLIMMET_LIBHEIF_FIND)
#undef GLIMMET_LIBHEIF_FIND
    if (!library.complete())
        return std::nullopt;
    return functions;
}

} // namespace

const Libheif *Libheif::shared()
{
    // Runs load() once, on the first call; a failure is kept too, so it is not tried again before
    // the program restarts.
    static const std::optional<Libheif> loaded = load();
    return loaded ? &*loaded : nullptr;
}
