#pragma once

#include <QString>
#include <functional>

class QAbstractButton;
class QObject;
class QToolButton;
class QVBoxLayout;

// A titled box of the images and shapes tabs (caption title, an optional trailing control
// in the header); answers the box's column.
QVBoxLayout *inspectorBlockGroup(QVBoxLayout *column, const QString &title, QAbstractButton *trailing = nullptr);

// The wide button of an empty list: the text with the "arrow.turn.right.up" symbol, 80
// high, with its hover tip. `clicked` may be empty (a menu button).
QToolButton *inspectorAddBlockButton(const QString &text, const QString &tip, const QString &objectName,
    QObject *receiver, std::function<void()> clicked);
