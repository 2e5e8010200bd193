#pragma once

#include "backgrounds/DynamicBackgroundColorRow.h"
#include "backgrounds/DynamicBackgroundLoadError.h"
#include "backgrounds/XmlElement.h"
#include "model/core/DynamicBackgroundRecipe.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// One parsed design document with the nodes that its colour rows and slots control.
// Made afresh for every design construction and every composition, which edits it.
class DynamicBackgroundParsedDesign
{
public:
    struct Target {
        XmlElement *element = nullptr;
        // "fill", "stroke" or "stop-color".
        QString attribute;
        QString opacityAttribute;
        // False for hidden elements, which take the row's colour but keep their opacity.
        bool appliesOpacity = true;
    };
    struct RowNodes {
        DynamicBackgroundColorRow row;
        std::vector<Target> targets;
    };
    struct PropMeta {
        std::optional<QString> label;
        std::optional<double> min;
        std::optional<double> max;
        std::optional<double> step;
    };

    // Parses and enforces the safety rules: no script or foreignObject, no reference
    // outside the document, no entity, no nested slot.
    static std::variant<std::unique_ptr<DynamicBackgroundParsedDesign>, DynamicBackgroundLoadError> parse(
        const QString &source);

    // A whole decimal number in the POSIX form (inf and nan included); nothing for any
    // other text, spaces around it included.
    static std::optional<double> readNumber(const QString &text);
    // Digits with an optional "+"; "-" only before zero.
    static std::optional<quint64> readSeed(const QString &text);

    // Writes the recipe's colour overrides into the document.
    void applyColors(const DynamicBackgroundRecipe &recipe);

    std::unique_ptr<XmlElement> root;
    std::vector<RowNodes> rows;
    std::vector<XmlElement *> slotElements;
    std::optional<QString> name;
    std::optional<quint64> seed;
    std::map<QString, QString> labels;
    std::map<QString, PropMeta> propMeta;

private:
    DynamicBackgroundParsedDesign() = default;
};
