#pragma once

#include <QString>

class QLabel;
class QWidget;

// The label styles the agent server settings share.
class MCPSettingsLabels
{
public:
    // Caption font, secondary colour, wrapped; footers and hints.
    [[nodiscard]] static QLabel *caption(const QString &text, QWidget *parent);
    // Subheadline font; secondary for the headings above a text box.
    [[nodiscard]] static QLabel *subheadline(const QString &text, bool secondary, QWidget *parent);
    // A path or snippet to copy: monospaced caption text, selectable, padded 8 px on a
    // rounded faint fill.
    [[nodiscard]] static QLabel *textBox(const QString &text, QWidget *parent);
};
