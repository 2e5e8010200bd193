/*
 * Walks the groups in their given order and appends to the menu.
 */
#include "inspector/rows/ui/BlockCopyTargets.h"

#include "canvas/blocks/BlockCopyGroup.h"
#include "model/core/VXArtboard.h"

#include <QMenu>

void addBlockCopyTargets(QMenu *menu, const std::vector<BlockCopyGroup> &groups, QObject *context,
    const std::function<void(const QUuid &)> &copyTo)
{
    for (const BlockCopyGroup &group : groups) {
        if (groups.size() > 1)
            menu->addSection(group.displayName);
        for (const auto &target : group.artboards) {
            // Id and callback are captured by value, so the groups and `copyTo` may go once this
            // returns.
            const QUuid targetID = target->id();
            menu->addAction(target->displayTitle(), context, [copyTo, targetID] { copyTo(targetID); });
        }
    }
}
