#pragma once

#include "model/templates/VXTemplateCatalog.h"
#include "templates/TemplateCreationPlan.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

// The device family a set card previews.
enum class TemplateChooserDeviceCategory { iphone, ipad, mac, appleWatch, appleTV, visionPro, android };
[[nodiscard]] QString rawValue(TemplateChooserDeviceCategory category);

// What the template chooser decides: which sets a sidebar entry lists and in which order,
// the one size a new document starts in, whether a choice creates anything, which
// favourites survive and the line that sums the choice up. The sheet shows it.
class TemplateChooserModel
{
public:
    struct MyTemplates {
        friend bool operator==(const MyTemplates &, const MyTemplates &) = default;
    };
    struct Favorites {
        friend bool operator==(const Favorites &, const Favorites &) = default;
    };
    using SidebarSelection = std::variant<TemplateDestination, MyTemplates, Favorites>;
    struct Scratch {
        friend bool operator==(const Scratch &, const Scratch &) = default;
    };
    using TemplateSelection = std::variant<QString, Scratch>;

    // The user's favourite sets, kept in the preferences.
    struct FavoriteStore {
        std::function<QSet<QString>()> favorites;
        std::function<void(const QString &)> toggle;
        // Keeps only the favourites among the given ids.
        std::function<void(const QSet<QString> &)> keepOnly;
    };

    struct DestinationVocabulary {
        QString section;
        QString symbol;
        QStringList familyKeys;
        QString defaultPresetID;
        TemplateChooserDeviceCategory category;
    };
    [[nodiscard]] static const DestinationVocabulary &vocabulary(TemplateDestination destination);

    explicit TemplateChooserModel(FavoriteStore favorites);

    // The loaded catalog: counts and listed sets are refreshed, the scratch card chosen.
    void finishLoading(VXTemplateCatalog catalog);

    [[nodiscard]] const VXTemplateCatalog &catalog() const { return m_catalog; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const SidebarSelection &sidebarSelection() const { return m_sidebar; }
    [[nodiscard]] const TemplateSelection &selection() const { return m_selection; }
    [[nodiscard]] TemplateDestination destination() const { return m_destination; }
    [[nodiscard]] int userTemplateCount() const { return m_userTemplateCount; }
    [[nodiscard]] int favoriteTemplateCount() const { return m_favoriteTemplateCount; }
    [[nodiscard]] const std::vector<VXTemplateSet> &cachedFilteredSets() const { return m_filtered; }
    [[nodiscard]] TemplateChooserDeviceCategory deviceCategory() const { return vocabulary(m_destination).category; }
    [[nodiscard]] bool isFavorite(const QString &setID) const;

    void setSelection(TemplateSelection selection) { m_selection = std::move(selection); }
    // Lists that entry's sets and chooses the scratch card.
    void setSidebarSelection(SidebarSelection selection);
    // Toggles, refreshes, and chooses the scratch card when the chosen set is no longer listed.
    void toggleFavorite(const QString &setID);

    // The size presets of a family for a set (its coverage) or for none.
    [[nodiscard]] QStringList presetIDs(const QString &familyKey, const VXTemplateSet *set) const;
    // The one size the document starts in: the destination's default when it offers it,
    // else its first; under My Templates and Favorites the other destinations are tried too.
    [[nodiscard]] QSet<QString> chosenPresetIDs(const VXTemplateSet *set) const;
    [[nodiscard]] TemplateCreationPlan plan(const VXTemplateSet *set) const;
    // The listed set chosen, if any.
    [[nodiscard]] const VXTemplateSet *selectedSet() const;
    [[nodiscard]] bool canCreate() const;
    [[nodiscard]] QString selectionStatusText() const;
    // The set as its card shows it: narrowed to what it would create.
    [[nodiscard]] VXTemplateSet cardSet(const VXTemplateSet &set) const;
    // "5 templates", "1 template".
    [[nodiscard]] QString countText() const;
    [[nodiscard]] bool showsEmptyMyTemplates() const;

    // Chooses and answers the plan to create, when it creates something.
    [[nodiscard]] std::optional<TemplateCreationPlan> selectAndCreate(const TemplateSelection &selection);

    // Notions over the catalog.
    [[nodiscard]] std::vector<const VXTemplate *> templatesOf(const VXTemplateSet &set) const;
    [[nodiscard]] bool isUserSet(const VXTemplateSet &set) const;
    [[nodiscard]] QSet<QString> presetCoverage(const VXTemplateSet &set) const;

private:
    void refreshCounts();
    void refreshFilteredSets();
    void keepValidFavorites();

    FavoriteStore m_favorites;
    VXTemplateCatalog m_catalog;
    bool m_isLoading = true;
    SidebarSelection m_sidebar = TemplateDestination::ios;
    TemplateSelection m_selection = Scratch {};
    TemplateDestination m_destination = TemplateDestination::ios;
    int m_userTemplateCount = 0;
    int m_favoriteTemplateCount = 0;
    std::vector<VXTemplateSet> m_filtered;
};
