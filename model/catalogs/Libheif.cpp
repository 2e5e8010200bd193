#include "model/catalogs/Libheif.h"

#include <QLibrary>
#include <optional>
#include <type_traits>

namespace {

std::optional<Libheif> load()
{
    // Never unloaded: the functions are kept for the life of the process.
    static QLibrary library(QStringLiteral("heif"), 1);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load())
        return std::nullopt;
    Libheif functions;
    bool complete = true;
    const auto find = [&](auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        complete = complete && function;
    };
#define GLIMMET_LIBHEIF_FIND(name) find(functions.name, #name);
    GLIMMET_LIBHEIF_FUNCTIONS(GLIMMET_LIBHEIF_FIND)
#undef GLIMMET_LIBHEIF_FIND
    if (!complete)
        return std::nullopt;
    return functions;
}

} // namespace

const Libheif *Libheif::shared()
{
    static const std::optional<Libheif> loaded = load();
    return loaded ? &*loaded : nullptr;
}
