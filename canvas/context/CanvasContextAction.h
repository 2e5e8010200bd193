#pragma once

#include "canvas/VXShortcutCatalog.h"
#include "canvas/context/CanvasActionType.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

// One entry of a canvas or navigator context menu. Lists of them are built anew each
// time a menu opens, so both views show the same entries.
struct CanvasContextAction {
    enum class Role { destructive };

    QUuid id = QUuid::createUuid();
    CanvasActionType type = CanvasActionType::generic;
    QString title;
    // The system symbol shown beside the title.
    QString systemImage;
    std::optional<Role> role;
    std::optional<VXShortcutCatalog> shortcut;
    // An entry with a submenu opens it instead of running perform.
    std::optional<std::vector<CanvasContextAction>> submenu;
    // Runs on the main thread when the user chooses the entry.
    std::function<void()> perform;

    static CanvasContextAction entry(
        CanvasActionType type, QString title, QString systemImage, std::function<void()> perform)
    {
        CanvasContextAction action;
        action.type = type;
        action.title = std::move(title);
        action.systemImage = std::move(systemImage);
        action.perform = std::move(perform);
        return action;
    }
};
