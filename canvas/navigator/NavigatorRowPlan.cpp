#include "canvas/navigator/NavigatorRowPlan.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/navigator/FrameNavigatorController.h"
#include "canvas/navigator/FrameNavigatorModel.h"
#include "canvas/reads/SelectionReads.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <algorithm>
#include <array>
#include <limits>

namespace {

// The rows speak as the sidebar does.
QString translated(const char *text)
{
    return QCoreApplication::translate("VXFrameNavigator", text);
}

} // namespace

NavigatorRowPlan::NavigatorRowPlan(
    VXCanvasViewModel &viewModel, FrameNavigatorController &controller, QStandardItemModel &model, Hooks hooks)
    : m_viewModel(viewModel)
    , m_controller(controller)
    , m_model(model)
    , m_hooks(std::move(hooks))
{
}

QString NavigatorRowPlan::artboardRowIdentifier(const QUuid &artboardID)
{
    return QStringLiteral("studio.artboardRow.") + artboardID.toString(QUuid::WithoutBraces).toUpper();
}

const std::vector<int> &NavigatorRowPlan::movedRoles()
{
    static const std::vector<int> roles { int(Qt::DisplayRole), int(IdentifierRole), int(ArtboardIDRole),
        int(Qt::UserRole) };
    return roles;
}

NavigatorRowPlan::ReadChanges NavigatorRowPlan::takeRead(std::vector<NavigatorSection> sections,
    std::vector<NavNode> nodes, QStringList titles, QHash<QUuid, const VXArtboard *> boardByID)
{
    m_readBoards = m_viewModel.artboards();
    m_boardByID = std::move(boardByID);
    m_readPlaces.clear();
    m_readPlaces.reserve(qsizetype(m_readBoards.size()));
    m_sectionSizes.clear();
    for (const auto &artboard : m_readBoards) {
        m_readPlaces.insert(&artboard->registrar(), { artboard.get(), qsizetype(m_readPlaces.size()) });
        if (artboard->variation())
            continue;
        const std::pair<float, float> size { artboard->size().x, artboard->size().y };
        for (const QString &id : NavigatorSection::sectionIDs(*artboard)) {
            const auto listed = m_sectionSizes.find(id);
            if (listed == m_sectionSizes.end())
                m_sectionSizes.insert(id, size);
            else if (*listed != size)
                *listed = std::nullopt;
        }
    }
    ++m_readGeneration;
    const ReadChanges changes { sections != m_sections, nodes != m_nodes, titles != m_titles };
    m_titles = std::move(titles);
    m_sections = std::move(sections);
    m_nodes = std::move(nodes);
    return changes;
}

bool NavigatorRowPlan::stands(bool languageActive) const
{
    // A list built from the plan that still stands needs no plan: a loading document's
    // batches reach here several times each.
    return m_planCache && m_planCache->generation == m_readGeneration && m_planCache->languageActive == languageActive
        && m_planCache->collapsed == m_controller.collapsedSections()
        && m_model.property("signature").toString() == m_planCache->signature;
}

NavigatorRowPlan::Joined NavigatorRowPlan::appendJoinedBoards(
    const std::optional<QString> &language, const std::optional<QString> &group)
{
    // Only the rows of a list built from the last plan, with no language layer (where a
    // variant joining would hide its base), grow in place.
    const auto &all = m_viewModel.artboards();
    if (!m_planCache || m_planCache->generation != m_readGeneration || m_planCache->languageActive || language
        || m_controller.activeLanguage() || m_builtToken != m_controller.listRefreshToken()
        || m_controller.renamingArtboardID() || m_planCache->collapsed != m_controller.collapsedSections()
        || m_model.property("signature").toString() != m_planCache->signature || all.size() <= m_readBoards.size())
        return {};
    for (size_t i = 0; i < m_readBoards.size(); ++i) {
        if (all[i] != m_readBoards[i])
            return {};
    }
    std::vector<std::shared_ptr<VXArtboard>> joined(all.begin() + qsizetype(m_readBoards.size()), all.end());
    QHash<QString, size_t> nodeOf;
    for (size_t n = 0; n < m_nodes.size(); ++n)
        nodeOf.insert(m_nodes[n].groupKey, n);
    // Each base joins a listed group with the size every board of its sections has: the
    // sections and their details stand.
    std::vector<std::vector<const VXArtboard *>> added(m_nodes.size());
    QSet<QUuid> joinedIDs;
    for (const auto &artboard : joined) {
        if (m_boardByID.contains(artboard->id()) || joinedIDs.contains(artboard->id()))
            return {};
        joinedIDs.insert(artboard->id());
        // Without a language layer a variant shows nowhere.
        if (artboard->variation())
            continue;
        const auto node = nodeOf.constFind(FrameNavigatorModel::groupKey(*artboard));
        if (node == nodeOf.cend() || m_nodes[*node].artboardIDs.isEmpty())
            return {};
        const std::pair<float, float> size { artboard->size().x, artboard->size().y };
        for (const QString &id : NavigatorSection::sectionIDs(*artboard)) {
            const auto listed = m_sectionSizes.constFind(id);
            if (listed == m_sectionSizes.cend() || *listed != size)
                return {};
        }
        added[*node].push_back(artboard.get());
    }
    if (SelectionReads(m_viewModel).currentScreenshotGroupID() != group)
        return {};
    // The sections whose rows grow, each with its header in the list.
    const auto &collapsed = m_controller.collapsedSections();
    std::vector<std::pair<size_t, size_t>> growing;
    for (size_t p = 0; p < m_plan.size(); ++p) {
        const NavigatorSection &section = *m_plan[p].first;
        const auto node = section.group ? nodeOf.constFind(*section.group) : nodeOf.cend();
        if (node == nodeOf.cend() || added[*node].empty() || collapsed.contains(section.id))
            continue;
        const QStandardItem *header = m_model.item(int(p) + 1);
        if (!header || header->data(SectionIDRole).toString() != section.id
            || header->rowCount() != int(m_plan[p].second.size())
            || m_plan[p].second.size() != size_t(m_nodes[*node].artboardIDs.size()))
            return {};
        growing.emplace_back(p, *node);
    }

    for (const auto &artboard : joined) {
        m_readPlaces.insert(&artboard->registrar(), { artboard.get(), qsizetype(m_readBoards.size()) });
        m_readBoards.push_back(artboard);
        m_boardByID.insert(artboard->id(), artboard.get());
    }
    // Each joins its group where the group sorts it: after every board it does not precede,
    // as the document's order breaks a tie. The place is found by halves over the group.
    std::vector<std::vector<qsizetype>> places(m_nodes.size());
    qsizetype titleStart = 0;
    for (size_t n = 0; n < m_nodes.size(); ++n) {
        QList<QUuid> &ids = m_nodes[n].artboardIDs;
        for (const VXArtboard *artboard : added[n]) {
            const auto at
                = std::upper_bound(ids.begin(), ids.end(), artboard, [&](const VXArtboard *joining, const QUuid &id) {
                      const VXArtboard *member = m_boardByID.value(id);
                      return member && FrameNavigatorModel::artboardPrecedes(*joining, *member);
                  });
            const qsizetype place = qsizetype(std::distance(ids.begin(), at));
            ids.insert(place, artboard->id());
            m_titles.insert(titleStart + place, artboard->displayTitle());
            places[n].push_back(place);
        }
        titleStart += ids.size();
    }
    // The rows join their sections at the same places, and their lines the built rows'
    // signature after the line before them in the same section.
    QString signature = m_planCache->signature;
    const auto lineEnd = [&](const QString &identifier, qsizetype from) {
        const QString wanted = QLatin1Char('\n') + identifier;
        for (qsizetype found = signature.indexOf(wanted, from); found >= 0;
             found = signature.indexOf(wanted, found + 1)) {
            const qsizetype end = found + wanted.size();
            if (end == signature.size() || signature[end] == QLatin1Char('\n'))
                return end;
        }
        return qsizetype(-1);
    };
    for (const auto &[p, n] : growing) {
        auto &[section, rows] = m_plan[p];
        QStandardItem *header = m_model.item(int(p) + 1);
        // Rows that land next to each other join the list together: the list hears of each
        // run once, not of each row.
        QList<QStandardItem *> run;
        int runStart = 0;
        const auto insertRun = [&] {
            if (!run.isEmpty())
                header->insertRows(runStart, run);
            run.clear();
        };
        for (size_t i = 0; i < added[n].size(); ++i) {
            const QUuid id = added[n][i]->id();
            const qsizetype place = places[n][i];
            auto names = m_rowNames.constFind(id);
            if (names == m_rowNames.cend())
                names = m_rowNames.insert(id, { artboardRowIdentifier(id), id.toString(QUuid::WithoutBraces) });
            const qsizetype sectionLine = lineEnd(section->id, 0);
            const qsizetype line = place == 0
                ? sectionLine
                : lineEnd(rows[size_t(place) - 1].identifier, std::max<qsizetype>(sectionLine, 0));
            if (line >= 0)
                signature.insert(line, QLatin1Char('\n') + names->first);
            rows.insert(rows.begin() + place,
                { RowKind::artboard, added[n][i]->displayTitle(), names->first, names->second, true });
            // A later place counts the run's rows; one outside the run ends it.
            if (!run.isEmpty() && (int(place) < runStart || int(place) > runStart + int(run.size())))
                insertRun();
            if (run.isEmpty())
                runStart = int(place);
            run.insert(int(place) - runStart, rowItem(section->id, rows[size_t(place)]));
        }
        insertRun();
    }
    m_model.setProperty("signature", signature);
    m_planCache->signature = std::move(signature);
    // As a full read follows it: joined variants alone change nothing listed.
    const bool grew = std::any_of(added.begin(), added.end(), [](const auto &boards) { return !boards.empty(); });
    return { true, joined, grew };
}

NavigatorRowPlan::Renamed NavigatorRowPlan::retitleRenamedRows(
    std::vector<const ObservationRegistrar *> &renamedObjects)
{
    if (m_builtToken != m_controller.listRefreshToken() || m_controller.renamingArtboardID())
        return {};
    // The boards read last are the document's: the boards they list are looked up, not
    // searched for among all of them.
    if (m_readBoards != m_viewModel.artboards())
        return {};
    std::sort(renamedObjects.begin(), renamedObjects.end());
    renamedObjects.erase(std::unique(renamedObjects.begin(), renamedObjects.end()), renamedObjects.end());
    QHash<QUuid, const VXArtboard *> renamed;
    for (const ObservationRegistrar *object : renamedObjects) {
        const auto read = m_readPlaces.constFind(object);
        if (read == m_readPlaces.cend())
            return {};
        renamed.insert(read->first->id(), read->first);
    }
    if (size_t(renamed.size()) != renamedObjects.size())
        return {};
    // Where each renamed board's row is, with the boards beside it in its group.
    struct Place {
        const VXArtboard *artboard;
        qsizetype title;
        QStandardItem *row;
        std::array<std::optional<QUuid>, 2> neighbours;
        size_t node;
        qsizetype at;
    };
    std::vector<Place> places;
    const auto &collapsed = m_controller.collapsedSections();
    qsizetype title = 0;
    // Each renamed board's place in each group that lists it, in the groups' order: the
    // few renamed ids are searched for, not every listed id looked up.
    std::vector<qsizetype> at;
    for (size_t n = 0; n < m_nodes.size(); ++n) {
        const NavNode &node = m_nodes[n];
        const qsizetype nodeStart = title;
        title += node.artboardIDs.size();
        at.clear();
        for (auto it = renamed.cbegin(); it != renamed.cend(); ++it) {
            for (qsizetype i = node.artboardIDs.indexOf(it.key()); i >= 0;
                 i = node.artboardIDs.indexOf(it.key(), i + 1))
                at.push_back(i);
        }
        if (at.empty())
            continue;
        std::sort(at.begin(), at.end());
        const auto section = std::find_if(m_sections.begin(), m_sections.end(),
            [&](const NavigatorSection &candidate) { return candidate.group == node.groupKey; });
        // The list's first item is the app's information, then one per section.
        QStandardItem *header
            = section == m_sections.end() ? nullptr : m_model.item(int(std::distance(m_sections.begin(), section)) + 1);
        for (const qsizetype i : at) {
            const VXArtboard *artboard = renamed.value(node.artboardIDs[i]);
            QStandardItem *row = nullptr;
            if (header && !collapsed.contains(section->id)) {
                row = header->child(int(i));
                if (!row || row->data(ArtboardIDRole).toString() != node.artboardIDs[i].toString(QUuid::WithoutBraces))
                    return {};
            }
            Place place { artboard, nodeStart + i, row, {}, n, i };
            if (i > 0)
                place.neighbours[0] = node.artboardIDs[i - 1];
            if (i + 1 < node.artboardIDs.size())
                place.neighbours[1] = node.artboardIDs[i + 1];
            places.push_back(place);
        }
    }
    if (places.size() != renamedObjects.size() || title != m_titles.size())
        return {};
    for (const Place &place : places) {
        const VXArtboard *before = place.neighbours[0] ? m_boardByID.value(*place.neighbours[0]) : nullptr;
        const VXArtboard *after = place.neighbours[1] ? m_boardByID.value(*place.neighbours[1]) : nullptr;
        if ((place.neighbours[0] && (!before || !FrameNavigatorModel::artboardPrecedes(*before, *place.artboard)))
            || (place.neighbours[1] && (!after || !FrameNavigatorModel::artboardPrecedes(*place.artboard, *after)))) {
            // One renamed row that moves in its group moves alone, as a reading of the
            // whole list would move it.
            if (places.size() != 1)
                return {};
            return moveRenamedRow(place.node, place.at, place.title);
        }
    }
    // The rows' titles move away from the last plan.
    ++m_readGeneration;
    for (const Place &place : places) {
        const QString text = place.artboard->displayTitle();
        m_titles[place.title] = text;
        if (place.row && place.row->text() != text)
            place.row->setText(text);
    }
    return { true, std::nullopt };
}

NavigatorRowPlan::Renamed NavigatorRowPlan::moveRenamedRow(size_t node, qsizetype at, qsizetype title)
{
    const QList<QUuid> &ids = m_nodes[node].artboardIDs;
    // The boards read last are the document's (retitleRenamedRows() made sure): the group's
    // boards are looked up by their ids.
    const VXArtboard *renamed = m_boardByID.value(ids[at]);
    if (!renamed)
        return {};
    // The group's other rows are in order: the renamed one goes after every row before it,
    // and among the boards it ties with by their order in the document. Both places are
    // found by halves, as FrameNavigatorModel::artboardPrecedes orders them.
    bool unread = false;
    const auto member = [&](qsizetype i) {
        const VXArtboard *board = m_boardByID.value(ids[i < at ? i : i + 1]);
        unread = unread || !board;
        return board;
    };
    const auto firstWhere = [](qsizetype from, qsizetype to, const auto &holds) {
        while (from < to) {
            const qsizetype middle = from + (to - from) / 2;
            if (holds(middle))
                to = middle;
            else
                from = middle + 1;
        }
        return from;
    };
    const qsizetype others = ids.size() - 1;
    const qsizetype tiesStart = firstWhere(qsizetype(0), others, [&](qsizetype i) {
        const VXArtboard *board = member(i);
        return !board || !FrameNavigatorModel::artboardPrecedes(*board, *renamed);
    });
    const qsizetype tiesEnd = firstWhere(tiesStart, others, [&](qsizetype i) {
        const VXArtboard *board = member(i);
        return !board || FrameNavigatorModel::artboardPrecedes(*renamed, *board);
    });
    qsizetype place = tiesStart;
    if (tiesStart < tiesEnd) {
        const auto positionOf = [&](const VXArtboard *board) {
            const auto read = board ? m_readPlaces.constFind(&board->registrar()) : m_readPlaces.cend();
            unread = unread || read == m_readPlaces.cend();
            return read == m_readPlaces.cend() ? qsizetype(-1) : read->second;
        };
        const qsizetype renamedPosition = positionOf(renamed);
        place = firstWhere(tiesStart, tiesEnd, [&](qsizetype i) { return positionOf(member(i)) > renamedPosition; });
    }
    if (unread)
        return {};
    // The one section that lists the group holds the rows in the node's order; a group
    // listed twice is read whole.
    const auto listing = [&](const NavigatorSection &section) { return section.group == m_nodes[node].groupKey; };
    const auto section = std::find_if(m_sections.begin(), m_sections.end(), listing);
    if (section == m_sections.end() || std::find_if(std::next(section), m_sections.end(), listing) != m_sections.end())
        return {};
    QStandardItem *header = m_controller.collapsedSections().contains(section->id)
        ? nullptr
        : m_model.item(int(std::distance(m_sections.begin(), section)) + 1);
    if (header
        && (header->data(SectionIDRole).toString() != section->id || header->rowCount() != ids.size()
            || header->child(int(at))->data(ArtboardIDRole).toString() != ids[at].toString(QUuid::WithoutBraces)))
        return {};
    const QString text = renamed->displayTitle();
    ++m_readGeneration;
    m_nodes[node].artboardIDs.move(at, place);
    m_titles.move(title, title - at + place);
    m_titles[title - at + place] = text;
    m_controller.presetNodesReordered(m_nodes);
    if (!header)
        return { true, std::nullopt };
    moveRow(*header, int(at), int(place), text);
    return { true, MovedRow { header, int(at), int(place) } };
}

void NavigatorRowPlan::moveRow(QStandardItem &section, int from, int to, const QString &text)
{
    // The places between keep their items and take their neighbours' boards: taking an
    // item out would lay out every row of the list again and repaint all of it.
    const std::vector<int> &roles = movedRoles();
    std::vector<QVariant> moving(roles.size());
    for (size_t i = 0; i < roles.size(); ++i)
        moving[i] = section.child(from)->data(roles[i]);
    moving[0] = text;
    const int step = from < to ? 1 : -1;
    {
        // The list hears of the places on screen alone, below.
        const QSignalBlocker quiet(m_model);
        for (int r = from; r != to; r += step) {
            QStandardItem *row = section.child(r);
            const QStandardItem *next = section.child(r + step);
            for (const int role : roles)
                row->setData(next->data(role), role);
        }
        for (size_t i = 0; i < roles.size(); ++i)
            section.child(to)->setData(moving[i], roles[i]);
    }
    // The built rows' signature moves the row's line too.
    QString signature = m_model.property("signature").toString();
    const QString line = QLatin1Char('\n') + moving[1].toString();
    const auto lineAt = [&](const QString &identifier) {
        const QString wanted = QLatin1Char('\n') + identifier;
        for (qsizetype found = signature.indexOf(wanted); found >= 0; found = signature.indexOf(wanted, found + 1)) {
            const qsizetype end = found + wanted.size();
            if (end == signature.size() || signature[end] == QLatin1Char('\n'))
                return found;
        }
        return qsizetype(-1);
    };
    if (const qsizetype old = lineAt(moving[1].toString()); old >= 0)
        signature.remove(old, line.size());
    const bool last = to + 1 == section.rowCount();
    const qsizetype neighbour = lineAt(section.child(last ? to - 1 : to + 1)->data(IdentifierRole).toString());
    if (neighbour >= 0) {
        const qsizetype at
            = last ? neighbour + 1 + section.child(to - 1)->data(IdentifierRole).toString().size() : neighbour;
        signature.insert(at, line);
    }
    m_model.setProperty("signature", signature);
}

bool NavigatorRowPlan::planRows(bool titlesOnly, bool languageActive)
{
    // The structure: headers, then the rows of expanded sections. The nodes are those the
    // last observation read; each is looked up once.
    QHash<QString, const NavNode *> nodeByGroup;
    for (const NavNode &node : m_nodes)
        nodeByGroup.insert(node.groupKey, &node);
    QHash<QUuid, const VXArtboard *> artboardByID;
    QSet<QString> groupsWithBase;
    for (const auto &artboard : m_viewModel.artboards()) {
        artboardByID.insert(artboard->id(), artboard.get());
        // Only a language layer can lack a group its bases have.
        if (languageActive && !artboard->variation())
            groupsWithBase.insert(FrameNavigatorModel::groupKey(*artboard));
    }
    // A deleted artboard's names go with it: an agent adds and deletes artboards for hours.
    m_rowNames.removeIf([&](const auto &entry) { return !artboardByID.contains(entry.key()); });
    QStringList wanted;
    QStringList texts;
    const auto &collapsed = m_controller.collapsedSections();
    wanted << (collapsed.contains(QStringLiteral("appInformation")) ? QStringLiteral("appInformation-")
                                                                    : QStringLiteral("appInformation+"));
    Rows plan;
    for (const auto &section : m_sections) {
        std::vector<Row> rows;
        if (!collapsed.contains(section.id)) {
            const NavNode *node = section.group ? nodeByGroup.value(*section.group) : nullptr;
            if (languageActive && section.group && !node && groupsWithBase.contains(*section.group)) {
                rows.push_back({ RowKind::missing, translated("Translation missing"),
                    QStringLiteral("studio.missing.") + section.id, {} });
            } else if (!section.group) {
                if (const auto purpose = AssetPurpose::fromRawValue(section.family)) {
                    rows.push_back({ RowKind::add, translated("Add %1").arg(AssetPurpose::familyTitle(section.family)),
                        QStringLiteral("studio.add.") + section.id, {} });
                }
            }
            if (node) {
                for (const QUuid &id : node->artboardIDs) {
                    const VXArtboard *artboard = artboardByID.value(id);
                    // An artboard's identifiers are spelled once: a loading document plans
                    // every row again for each batch.
                    auto names = m_rowNames.constFind(id);
                    if (names == m_rowNames.cend())
                        names = m_rowNames.insert(id, { artboardRowIdentifier(id), id.toString(QUuid::WithoutBraces) });
                    rows.push_back({ RowKind::artboard, artboard ? artboard->displayTitle() : translated("Unknown"),
                        names->first, names->second, artboard && !artboard->variation() });
                }
            }
        }
        wanted << section.id;
        texts << section.title;
        for (const Row &row : rows) {
            wanted << row.identifier;
            texts << row.text;
        }
        plan.emplace_back(&section, std::move(rows));
    }
    const QString signature = wanted.join(QLatin1Char('\n'));
    const bool structural
        = m_model.property("signature").toString() != signature || m_builtToken != m_controller.listRefreshToken();
    // Artboards and sections that only join the list (a loading document's batches) are
    // inserted into the rows built: a new model would reset the list's layout and scroll
    // bar and repaint it twice.
    const bool changeRows = structural && !m_controller.renamingArtboardID();
    const bool inserted = changeRows
        && m_model.property("signature").toString().section(QLatin1Char('\n'), 0, 0) == wanted.first()
        && (insertNewRows(plan) || moveRows(plan));
    if (changeRows && !inserted) {
        m_model.clear();
        const auto header = [&](const QString &id, const QString &title, const std::optional<QString> &detail) {
            auto *item = headerItem(id, title, detail);
            m_model.appendRow(item);
            return item;
        };
        auto *info = header(QStringLiteral("appInformation"), translated("App Information"), std::nullopt);
        if (!collapsed.contains(QStringLiteral("appInformation"))) {
            auto *row = new QStandardItem(translated("App Store Connect"));
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            row->setData(int(RowKind::metadata), KindRole);
            row->setData(QStringLiteral("appInformation"), SectionIDRole);
            row->setData(QStringLiteral("studio.metadataButton"), IdentifierRole);
            info->appendRow(row);
        }
        for (const auto &[section, rows] : plan) {
            auto *item = header(section->id, section->title, section->detail);
            for (const Row &row : rows)
                item->appendRow(rowItem(section->id, row));
        }
        m_hooks.rebuilt(plan);
        m_model.setProperty("signature", signature);
        m_builtToken = m_controller.listRefreshToken();
    }
    if (inserted) {
        m_model.setProperty("signature", signature);
        // A new list identity starts the rows' view states afresh, as a rebuild does.
        if (m_builtToken != m_controller.listRefreshToken())
            m_hooks.identityRenewed();
        m_builtToken = m_controller.listRefreshToken();
    }
    if (!structural || inserted) {
        // Same rows: only their texts follow.
        int at = 0;
        for (int s = 1; s < m_model.rowCount(); ++s) {
            QStandardItem *section = m_model.item(s);
            if (section->text() != texts.value(at))
                section->setText(texts.value(at));
            ++at;
            for (int r = 0; r < section->rowCount(); ++r, ++at) {
                QStandardItem *row = section->child(r);
                if (row->text() != texts.value(at))
                    row->setText(texts.value(at));
            }
        }
    }
    m_planCache = PlanCache { m_readGeneration, collapsed, languageActive, signature };
    m_plan = std::move(plan);
    // A renamed row repaints itself; the rest of the list, its frames and its selection
    // stand.
    return !titlesOnly || structural;
}

QStandardItem *NavigatorRowPlan::rowItem(const QString &sectionID, const Row &row)
{
    // An item finds a role by a walk over the roles it holds, and the list's every layout
    // asks each row for its flags: they are held first.
    auto *item = new QStandardItem;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (row.kind == RowKind::artboard)
        flags |= Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEditable;
    item->setFlags(flags);
    item->setText(row.text);
    item->setData(int(row.kind), KindRole);
    item->setData(sectionID, SectionIDRole);
    item->setData(row.identifier, IdentifierRole);
    item->setData(row.artboardID, ArtboardIDRole);
    item->setData(row.base, Qt::UserRole);
    return item;
}

QStandardItem *NavigatorRowPlan::headerItem(
    const QString &id, const QString &title, const std::optional<QString> &detail)
{
    auto *item = new QStandardItem;
    item->setFlags(Qt::ItemIsEnabled);
    item->setText(title);
    item->setData(int(RowKind::header), KindRole);
    item->setData(id, SectionIDRole);
    item->setData(QStringLiteral("studio.section.") + id, IdentifierRole);
    item->setToolTip(detail.value_or(QString()));
    return item;
}

bool NavigatorRowPlan::insertNewRows(const Rows &plan)
{
    // Row 0 is the app information. Each built section must still be planned, in the
    // plan's order, with its built rows in order among its planned rows.
    std::vector<bool> built(plan.size(), false);
    QSet<QString> builtRows;
    size_t next = 0;
    for (int s = 1; s < m_model.rowCount(); ++s) {
        const QStandardItem *section = m_model.item(s);
        const QString id = section->data(SectionIDRole).toString();
        while (next < plan.size() && plan[next].first->id != id)
            ++next;
        if (next == plan.size())
            return false;
        const auto &[wanted, rows] = plan[next];
        if (section->toolTip() != wanted->detail.value_or(QString()))
            return false;
        size_t r = 0;
        for (int b = 0; b < section->rowCount(); ++b, ++r) {
            const QStandardItem *row = section->child(b);
            const QString identifier = row->data(IdentifierRole).toString();
            while (r < rows.size() && rows[r].identifier != identifier)
                ++r;
            if (r == rows.size() || row->data(KindRole).toInt() != int(rows[r].kind)
                || row->data(Qt::UserRole).toBool() != rows[r].base)
                return false;
            builtRows.insert(identifier);
        }
        built[next++] = true;
    }
    // A missing translation's row carries a button, which only a rebuild places.
    for (const auto &[wanted, rows] : plan) {
        for (const Row &row : rows) {
            if (row.kind == RowKind::missing && !builtRows.contains(row.identifier))
                return false;
        }
    }
    for (size_t p = 0; p < plan.size(); ++p) {
        const auto &[wanted, rows] = plan[p];
        const int at = int(p) + 1;
        if (!built[p]) {
            // A new section comes whole: its rows join it before it joins the list.
            QStandardItem *section = headerItem(wanted->id, wanted->title, wanted->detail);
            for (const Row &row : rows)
                section->appendRow(rowItem(wanted->id, row));
            m_model.insertRow(at, section);
            m_hooks.sectionInserted(*section);
            continue;
        }
        QStandardItem *section = m_model.item(at);
        int b = 0;
        for (const Row &row : rows) {
            if (b < section->rowCount() && section->child(b)->data(IdentifierRole).toString() == row.identifier) {
                ++b;
                continue;
            }
            section->insertRow(b++, rowItem(wanted->id, row));
        }
    }
    return true;
}

bool NavigatorRowPlan::moveRows(const Rows &plan)
{
    // Row 0 is the app information. The built sections must be those planned, in order,
    // each holding the rows planned for it in some order.
    if (m_model.rowCount() != int(plan.size()) + 1)
        return false;
    // Per section, each built row's planned position.
    std::vector<std::vector<int>> positions(plan.size());
    for (size_t p = 0; p < plan.size(); ++p) {
        const auto &[wanted, rows] = plan[p];
        const QStandardItem *section = m_model.item(int(p) + 1);
        if (section->data(SectionIDRole).toString() != wanted->id
            || section->toolTip() != wanted->detail.value_or(QString()) || section->rowCount() != int(rows.size()))
            return false;
        QHash<QString, int> planned;
        for (size_t r = 0; r < rows.size(); ++r)
            planned.insert(rows[r].identifier, int(r));
        for (int b = 0; b < section->rowCount(); ++b) {
            const QStandardItem *row = section->child(b);
            const auto found = planned.find(row->data(IdentifierRole).toString());
            if (found == planned.end())
                return false;
            const int at = *found;
            planned.erase(found);
            if (row->data(KindRole).toInt() != int(rows[size_t(at)].kind)
                || row->data(Qt::UserRole).toBool() != rows[size_t(at)].base)
                return false;
            positions[p].push_back(at);
        }
    }
    // Only the rows out of order move (a rename that changes the order moves one): the
    // longest run already in order stays, so the rest keep their items, frames and states.
    for (size_t p = 0; p < plan.size(); ++p) {
        const std::vector<int> &at = positions[p];
        std::vector<int> tails;
        std::vector<int> tailRow;
        std::vector<int> previous(at.size(), -1);
        for (int b = 0; b < int(at.size()); ++b) {
            const auto place = std::lower_bound(tails.begin(), tails.end(), at[size_t(b)]) - tails.begin();
            if (place > 0)
                previous[size_t(b)] = tailRow[size_t(place) - 1];
            if (place == qsizetype(tails.size())) {
                tails.push_back(at[size_t(b)]);
                tailRow.push_back(b);
            } else {
                tails[size_t(place)] = at[size_t(b)];
                tailRow[size_t(place)] = b;
            }
        }
        if (tails.size() == at.size())
            continue;
        std::vector<bool> stays(at.size(), false);
        for (int b = tailRow.empty() ? -1 : tailRow.back(); b >= 0; b = previous[size_t(b)])
            stays[size_t(b)] = true;
        QStandardItem *section = m_model.item(int(p) + 1);
        std::vector<std::pair<int, QList<QStandardItem *>>> moving;
        for (int b = int(at.size()) - 1; b >= 0; --b) {
            if (!stays[size_t(b)])
                moving.emplace_back(at[size_t(b)], section->takeRow(b));
        }
        std::sort(moving.begin(), moving.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto &[position, items] : moving)
            section->insertRow(position, items);
    }
    return true;
}
