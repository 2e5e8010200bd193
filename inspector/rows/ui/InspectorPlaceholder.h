#pragma once

class QLabel;
class QString;
class QVBoxLayout;

// The card that stands in for a tab's sections: the symbol over the message, on a faint
// rounded tile across the column. Answers the message label, named `name`.
QLabel *addInspectorPlaceholder(
    QVBoxLayout *column, const QString &name, const QString &symbol, const QString &message);
