#pragma once

#include "canvas/navigator/NavNode.h"
#include "canvas/navigator/NavigatorSection.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtCore/qnamespace.h>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class FrameNavigatorController;
class ObservationRegistrar;
class QStandardItem;
class QStandardItemModel;
class VXArtboard;
class VXCanvasViewModel;

// The sidebar's rows as the last read of the document plans them, and the list model
// brought to that plan: in place where it can (boards that join the end, renamed rows
// retitled or moved, new rows inserted, rows reordered) and built afresh where it cannot.
// It holds no view: the list applies what the plan reports (expanding, index widgets,
// selection, repaints) through its hooks and results.
class NavigatorRowPlan
{
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        SectionIDRole,
        ArtboardIDRole,
        IdentifierRole,
    };
    enum class RowKind { header, metadata, add, missing, artboard };
    // A planned row of a section.
    struct Row {
        RowKind kind;
        QString text;
        QString identifier;
        QString artboardID;
        bool base = true;
    };
    // The sections to show, in order, each with its rows.
    using Rows = std::vector<std::pair<const NavigatorSection *, std::vector<Row>>>;
    // What the list does beside the model's rows.
    struct Hooks {
        // A section inserted whole into a built list.
        std::function<void(QStandardItem &)> sectionInserted;
        // The list was built afresh from the plan.
        std::function<void(const Rows &)> rebuilt;
        // The rows built in place carry a new list identity.
        std::function<void()> identityRenewed;
    };
    // A row moved within its section, from `from` to `to`: the places between show other
    // boards now.
    struct MovedRow {
        QStandardItem *section = nullptr;
        int from = 0;
        int to = 0;
    };
    // The boards that joined the end: none listed when `applied` is false.
    struct Joined {
        bool applied = false;
        // The joined boards, bases and variants.
        std::vector<std::shared_ptr<VXArtboard>> boards;
        // Rows joined the list (joined variants alone list nothing).
        bool grew = false;
    };
    // A rename followed in place: `applied` false where the list is read again instead.
    struct Renamed {
        bool applied = false;
        std::optional<MovedRow> moved;
    };
    // What a read changed of what the plan keeps.
    struct ReadChanges {
        bool sections = false;
        bool nodes = false;
        bool titles = false;
    };

    NavigatorRowPlan(
        VXCanvasViewModel &viewModel, FrameNavigatorController &controller, QStandardItemModel &model, Hooks hooks);

    [[nodiscard]] static QString artboardRowIdentifier(const QUuid &artboardID);
    [[nodiscard]] static QStandardItem *rowItem(const QString &sectionID, const Row &row);
    [[nodiscard]] static QStandardItem *headerItem(
        const QString &id, const QString &title, const std::optional<QString> &detail);
    // The roles a row that moves takes from its neighbour.
    [[nodiscard]] static const std::vector<int> &movedRoles();

    [[nodiscard]] const std::vector<NavigatorSection> &sections() const { return m_sections; }
    [[nodiscard]] const std::vector<NavNode> &nodes() const { return m_nodes; }
    // How many artboards' row names are kept: those of the document's artboards at most.
    [[nodiscard]] qsizetype rowNameCount() const { return m_rowNames.size(); }
    // Nothing read or built yet.
    [[nodiscard]] bool isUnbuilt() const { return m_builtToken < 0 && m_nodes.empty() && m_sections.empty(); }
    // The list identity the rows were last built for.
    [[nodiscard]] int builtToken() const { return m_builtToken; }
    void setBuiltToken(int token) { m_builtToken = token; }

    // Keeps a full read of the document: its sections, nodes, the rows' titles and the
    // boards by identifier.
    ReadChanges takeRead(std::vector<NavigatorSection> sections, std::vector<NavNode> nodes, QStringList titles,
        QHash<QUuid, const VXArtboard *> boardByID);
    // The list built from the plan still stands: nothing it was planned from changed.
    [[nodiscard]] bool stands(bool languageActive) const;
    // Plans every row and brings the list to the plan; false where only titles changed and
    // the list's rows, frames and selection stand.
    bool planRows(bool titlesOnly, bool languageActive);
    // Lists the boards that joined the end of the document since the last read (a loading
    // document's batch) without reading the others again; not applied, changing nothing,
    // where the list owes more than their rows in groups it lists already. `language` and
    // `group`: the active language and the group on the canvas as last read.
    [[nodiscard]] Joined appendJoinedBoards(
        const std::optional<QString> &language, const std::optional<QString> &group);
    // Retitles the rows of the boards renamed since the last observation; not applied,
    // changing nothing, where a rename owes more (a row that moves, an object that is no
    // listed board).
    [[nodiscard]] Renamed retitleRenamedRows(std::vector<const ObservationRegistrar *> &renamed);

private:
    // Moves the one renamed row, at `at` in its node and `title` among the rows' titles, to
    // its new place in its group; not applied, changing nothing, where its group is listed
    // other than in one section.
    [[nodiscard]] Renamed moveRenamedRow(size_t node, qsizetype at, qsizetype title);
    // Shows the board of the row at `from` of the section, titled `text`, at `to`, the rows
    // between one place nearer `from`, without the list hearing of it.
    void moveRow(QStandardItem &section, int from, int to, const QString &text);
    // Inserts the sections and rows of `plan` the list lacks; false, changing nothing, when
    // the list holds one that `plan` does not, in another order or of another kind.
    bool insertNewRows(const Rows &plan);
    // Moves the rows of `plan` into its order when the list holds its sections and rows in
    // another order; false, changing nothing, when it holds others.
    bool moveRows(const Rows &plan);

    VXCanvasViewModel &m_viewModel;
    FrameNavigatorController &m_controller;
    QStandardItemModel &m_model;
    Hooks m_hooks;
    // The boards as last read, each by its identifier.
    std::vector<std::shared_ptr<VXArtboard>> m_readBoards;
    QHash<QUuid, const VXArtboard *> m_boardByID;
    // Each read board by its registrar, with its place in the document's list.
    QHash<const ObservationRegistrar *, std::pair<const VXArtboard *, qsizetype>> m_readPlaces;
    // Each listed section's size while all its boards have it; none once they differ.
    QHash<QString, std::optional<std::pair<float, float>>> m_sectionSizes;
    // Counts the reads that change sections, nodes or titles: the last plan stands while
    // the count, the collapsed sections and the language layer do.
    quint64 m_readGeneration = 0;
    struct PlanCache {
        quint64 generation = 0;
        QSet<QString> collapsed;
        bool languageActive = false;
        QString signature;
    };
    std::optional<PlanCache> m_planCache;
    Rows m_plan;
    std::vector<NavigatorSection> m_sections;
    std::vector<NavNode> m_nodes;
    QStringList m_titles;
    // Each artboard's row identifier and artboard identifier, as the rows carry them.
    QHash<QUuid, std::pair<QString, QString>> m_rowNames;
    int m_builtToken = -1;
};
