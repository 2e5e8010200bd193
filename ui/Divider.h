#pragma once

class QFrame;
class QString;
class QWidget;

// The plain one-pixel line between the parts of a sheet or a pane, in the palette's mid tone.
namespace Divider {

[[nodiscard]] QFrame *horizontal(QWidget *parent, const QString &objectName);

} // namespace Divider
