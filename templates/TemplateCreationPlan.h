#pragma once

#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateSet.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The store or platform a new document's screenshots are for, as the template chooser
// offers them; the raw value is the title.
enum class TemplateDestination { ios, mac, vision, tv, google, custom };

[[nodiscard]] const QList<TemplateDestination> &allTemplateDestinations();
[[nodiscard]] QString rawValue(TemplateDestination destination);
// Only the exact title names a destination.
[[nodiscard]] std::optional<TemplateDestination> templateDestination(const QString &rawValue);
inline size_t qHash(TemplateDestination destination, size_t seed = 0) noexcept
{
    return ::qHash(rawValue(destination), seed);
}

// How a new document starts: the templates of one set to instantiate, or the size
// presets (or "custom") to create blank artboards for.
struct TemplateCreationPlan {
    // The chosen set with its items narrowed to those instantiated.
    std::optional<VXTemplateSet> templateSet;
    QStringList blankPresetIDs;

    // With a set: its items whose template targets one of the chosen presets (one
    // without presets targets "custom"), only the first of each artwork purpose. Without: the chosen ids that are
    // catalog presets or "custom", in catalog order.
    [[nodiscard]] static TemplateCreationPlan make(const std::optional<VXTemplateSet> &templateSet,
        const std::vector<VXTemplate> &templates, const QSet<QString> &presetIDs);

    // How many artboards it creates.
    [[nodiscard]] qsizetype size() const;
    [[nodiscard]] bool createsSomething() const { return size() > 0; }

    friend bool operator==(const TemplateCreationPlan &, const TemplateCreationPlan &) = default;
};
