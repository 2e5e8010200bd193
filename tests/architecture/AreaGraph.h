#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The dependency graph between the areas of the product code, as ARCHITECTURE.md draws it.
// A unit is an area ("render"), a sub-library of platform ("platform/gui") or an area's
// views ("canvas/ui"); a unit may include itself and every unit below it.
class AreaGraph
{
public:
    // One row of the graph: a unit, the units it sits on directly, and whether it is a
    // widget library. A widget library also sits on ui/ and on the views of every area
    // below it; every other unit must stay free of Qt Widgets.
    struct Rule {
        std::string unit;
        std::vector<std::string> below;
        bool widgets = false;
    };

    // The graph of ARCHITECTURE.md.
    static AreaGraph product();

    // areasWithViews: the areas that have a ui/ library above them.
    AreaGraph(std::vector<Rule> rules, const std::set<std::string> &areasWithViews);

    // The unit that a path from the source root ("canvas/ui/Foo.h") belongs to, or none
    // when it lies outside every area of the graph.
    [[nodiscard]] std::optional<std::string> unitOf(const std::string &path) const;
    // Why a file at fromPath may not include `included` (a "…" include), or none when it may.
    [[nodiscard]] std::optional<std::string> forbiddenInclude(
        const std::string &fromPath, const std::string &included) const;
    [[nodiscard]] bool allowsWidgets(const std::string &unit) const;
    // The top-level folders that hold product code.
    [[nodiscard]] std::set<std::string> areas() const;

private:
    std::map<std::string, std::set<std::string>> m_reachable;
    std::set<std::string> m_widgetUnits;
};
