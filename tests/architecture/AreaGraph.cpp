/*
 * Decides which part of the source tree may include which other. The constructor turns a table of
 * direct dependencies into the full set of units reachable from each unit. Queries then map a path
 * to its unit with unitOf() and look that unit up, so after construction nothing is computed but
 * the path's unit and the message. product() supplies the table for the real tree.
 */
#include "AreaGraph.h"

#include <functional>

namespace {

std::vector<std::string> splitPath(const std::string &path)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        // Without a further slash, `slash - start` is a huge count, which substr cuts to the rest
        // of the string. "canvas/ui/Foo.h" gives "canvas", "ui" and "Foo.h".
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

std::string joined(const std::set<std::string> &units)
{
    std::string text;
    for (const auto &unit : units)
        text += (text.empty() ? "" : ", ") + unit;
    return text;
}

} // namespace

AreaGraph AreaGraph::product()
{
    const std::vector<std::string> platform { "platform", "platform/mcp", "platform/png", "platform/gui",
        "platform/scene3d" };
    const std::vector<std::string> siblings { "backgrounds", "templates", "capture", "translation", "appstore",
        "agent" };
    // The command-line programs link only the QtCore-only chunks of platform.
    const std::vector<std::string> qtCoreOnly { "platform", "platform/mcp" };

    std::vector<Rule> rules {
        { "platform", {} },
        { "platform/mcp", { "platform" } },
        { "platform/png", { "platform" } },
        { "platform/gui", { "platform", "platform/png" } },
        { "platform/scene3d", { "platform", "platform/gui" } },
        { "ui", platform, true },
        { "model", platform },
        { "render", { "model" } },
        { "canvas", { "render" } },
        { "inspector", siblings },
        { "app", { "inspector" }, true },
        { "bridge", qtCoreOnly },
        { "quicklook", qtCoreOnly },
    };
    // Siblings sit on canvas and not on one another, so an include from one sibling into another
    // is refused.
    for (const auto &sibling : siblings)
        rules.push_back({ sibling, { "canvas" } });

    std::set<std::string> withViews { "canvas", "inspector" };
    withViews.insert(siblings.begin(), siblings.end());
    return AreaGraph(std::move(rules), withViews);
}

// Each area in areasWithViews and each name in a `below` list needs a row, or closure() throws
// from at(). Once there is a widget unit, "ui" needs a row as well.
AreaGraph::AreaGraph(std::vector<Rule> rules, const std::set<std::string> &areasWithViews)
{
    std::map<std::string, Rule> byUnit;
    for (auto &rule : rules)
        byUnit[rule.unit] = std::move(rule);
    for (const auto &area : areasWithViews)
        byUnit[area + "/ui"] = Rule { area + "/ui", { area }, true };

    // Collects what lies below a unit, directly or through others. A unit is visited when first
    // inserted, so shared dependencies are walked once and a cycle would still end. The start is
    // not included.
    const auto closure = [&byUnit](const std::string &start) {
        std::set<std::string> seen;
        std::function<void(const std::string &)> visit = [&](const std::string &unit) {
            for (const auto &below : byUnit.at(unit).below) {
                if (seen.insert(below).second)
                    visit(below);
            }
        };
        visit(start);
        return seen;
    };

    // A widget library sits on the shared widgets and on the views of every area below it.
    std::map<std::string, std::set<std::string>> headlessBelow;
    // Taken before the loop below adds edges, so the view libraries a unit receives don't depend
    // on the order in which the map is walked.
    for (const auto &[unit, rule] : byUnit)
        headlessBelow[unit] = closure(unit);
    for (auto &[unit, rule] : byUnit) {
        if (!rule.widgets)
            continue;
        m_widgetUnits.insert(unit);
        if (unit != "ui")
            rule.below.push_back("ui");
        // For "inspector/ui" this adds "canvas/ui" and the siblings' views. Its own area lies
        // below it too, hence the check that keeps a library from sitting on itself.
        for (const auto &below : headlessBelow[unit]) {
            if (areasWithViews.count(below) && below + "/ui" != unit)
                rule.below.push_back(below + "/ui");
        }
    }
    // Computed again because the widget units have gained edges. Adding the unit itself lets files
    // include others of their own unit.
    for (const auto &[unit, rule] : byUnit) {
        m_reachable[unit] = closure(unit);
        m_reachable[unit].insert(unit);
    }
}

std::optional<std::string> AreaGraph::unitOf(const std::string &path) const
{
    const auto parts = splitPath(path);
    if (parts.size() < 2)
        return std::nullopt;
    std::string unit = parts[0];
    bool views = false;
    // Looks at the folders between the area and the file name, so "canvas/ui/Foo.h" belongs to
    // "canvas/ui", while "ui/Foo.h" has no such folder and belongs to "ui".
    for (std::size_t i = 1; i + 1 < parts.size(); ++i)
        views = views || parts[i] == "ui";
    if (views)
        unit += "/ui";
    else if (parts.size() > 2 && m_reachable.count(parts[0] + '/' + parts[1]))
        unit += '/' + parts[1];
    // Also catches views of an area that has none: "platform/ui/Foo.h" gives "platform/ui", which
    // is no unit.
    if (!m_reachable.count(unit))
        return std::nullopt;
    return unit;
}

std::optional<std::string> AreaGraph::forbiddenInclude(const std::string &fromPath, const std::string &included) const
{
    // A bare name resolves beside the including file, in its own unit.
    if (included.find('/') == std::string::npos)
        return std::nullopt;
    const auto from = unitOf(fromPath);
    if (!from)
        return fromPath + " lies in no unit of the area graph";
    const auto to = unitOf(included);
    if (!to)
        return "\"" + included + "\" lies in no unit of the area graph (include project headers by their path"
            + " from the source root)";
    const auto &reachable = m_reachable.at(*from);
    if (reachable.count(*to))
        return std::nullopt;
    // A copy, so that the unit's own name can be left out of the message. For "platform" nothing
    // remains, and the message says "only itself".
    auto allowed = reachable;
    allowed.erase(*from);
    return *from + " -> " + *to + " is no edge of the area graph; " + *from + " may include "
        + (allowed.empty() ? std::string("only itself") : joined(allowed));
}

bool AreaGraph::allowsWidgets(const std::string &unit) const
{
    return m_widgetUnits.count(unit) > 0;
}

std::set<std::string> AreaGraph::areas() const
{
    std::set<std::string> areas;
    // "platform" and "platform/gui" both give "platform", which the set keeps once; a name without
    // a slash is taken whole.
    for (const auto &[unit, reachable] : m_reachable)
        areas.insert(unit.substr(0, unit.find('/')));
    return areas;
}
