#pragma once

#include "backgrounds/DynamicBackgroundColorRow.h"
#include "backgrounds/DynamicBackgroundLoadError.h"
#include "backgrounds/DynamicBackgroundPaint.h"
#include "model/core/DynamicBackgroundRecipe.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <variant>
#include <vector>

// A generated-background design read from an SVG file of the application's resources:
// its artwork's editable colours, its generator slots and their numeric properties.
// Only the source text is kept; every composition parses it again.
struct DynamicBackgroundDesign {
    using ColorRow = DynamicBackgroundColorRow;
    struct Slot {
        QString id;
        QString generator;
        std::map<QString, double> defaults;
        DynamicBackgroundPaint paint;
        friend bool operator==(const Slot &, const Slot &) = default;
    };
    struct Range {
        double lower = 0;
        double upper = 1;
        friend bool operator==(const Range &, const Range &) = default;
    };
    struct PropSpec {
        // Slot id, ".", property name.
        QString key;
        QString slot;
        QString name;
        QString label;
        double defaultValue = 0;
        Range range;
        double step = 0.01;
        friend bool operator==(const PropSpec &, const PropSpec &) = default;
    };
    // Composed SVG text and the strength of the grain pass to lay over its raster.
    struct Composition {
        QString svg;
        double grainAmount = 0;
    };

    QString id;
    QString name;
    quint64 defaultSeed = 42;
    QString sourceText;
    std::optional<QString> sourcePath;
    QString viewBox;
    std::vector<ColorRow> colorRows;
    std::vector<Slot> generatorSlots;
    std::vector<PropSpec> props;

    friend bool operator==(const DynamicBackgroundDesign &, const DynamicBackgroundDesign &) = default;

    static std::variant<DynamicBackgroundDesign, DynamicBackgroundLoadError> make(
        const QString &source, const QString &id, std::optional<QString> path = std::nullopt);

    // The design files ("dynamic-*.svg") among the resources below `resourceFolder`, by name.
    static QStringList designPaths(const QString &resourceFolder);
    // The designs that load, in file-name order; the others are left out silently.
    static std::vector<DynamicBackgroundDesign> loadAll(const QString &resourceFolder);

    // The SVG of one image of `width` × `height` pixels for the recipe.
    [[nodiscard]] std::variant<Composition, DynamicBackgroundLoadError> composeSVG(
        const DynamicBackgroundRecipe &recipe, double width, double height) const;

    // The first property with that key, or null.
    [[nodiscard]] const PropSpec *prop(const QString &key) const;
};
