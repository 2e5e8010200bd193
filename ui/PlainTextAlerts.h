#pragma once

#include <QMessageBox>

class QString;
class QWidget;

// Alerts whose texts are shown as written. They quote file and document names, server
// replies, journals and agents' words, any of which may look like markup (a heading, a
// link) that a message box would otherwise render.
namespace PlainTextAlerts {

// The box's text and informative text as plain text, still wrapped; call once both are set.
void showAsWritten(QMessageBox &box);

// QMessageBox's information, warning, critical and question with their texts as written.
void information(QWidget *parent, const QString &title, const QString &text);
void warning(QWidget *parent, const QString &title, const QString &text);
void critical(QWidget *parent, const QString &title, const QString &text);
[[nodiscard]] QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton);

} // namespace PlainTextAlerts
