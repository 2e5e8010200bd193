#pragma once

#include <QUuid>
#include <functional>
#include <vector>

class QMenu;
class QObject;
struct BlockCopyGroup;

// One action per artboard a block can be copied to, under a section per group where there
// are several; `copyTo` gets the chosen artboard's id while `context` lives.
void addBlockCopyTargets(QMenu *menu, const std::vector<BlockCopyGroup> &groups, QObject *context,
    const std::function<void(const QUuid &)> &copyTo);
