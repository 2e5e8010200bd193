/*
 * Builds message boxes whose labels are forced to plain text before they open. The four alert
 * kinds share one helper that creates the box, applies the format and blocks until the user
 * answers; a box made elsewhere can have the format applied on its own.
 */
#include "ui/PlainTextAlerts.h"

#include <QLabel>
#include <QString>

namespace {

// The box lives on the stack and `exec` runs it modally, so it is gone on return. It has standard
// buttons only, which is why the result can be cast to one.
QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    PlainTextAlerts::showAsWritten(box);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

void PlainTextAlerts::showAsWritten(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    // Qt's own labels of the text and the informative text.
    for (const char *name : { "qt_msgbox_label", "qt_msgbox_informativelabel" }) {
        // The informative label exists only after an informative text is set, so a missing label
        // is passed over.
        if (auto *label = box.findChild<QLabel *>(QLatin1String(name))) {
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
        }
    }
}

void PlainTextAlerts::information(QWidget *parent, const QString &title, const QString &text)
{
    (void)ask(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void PlainTextAlerts::warning(QWidget *parent, const QString &title, const QString &text)
{
    (void)ask(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void PlainTextAlerts::critical(QWidget *parent, const QString &title, const QString &text)
{
    (void)ask(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

QMessageBox::StandardButton PlainTextAlerts::question(QWidget *parent, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return ask(parent, QMessageBox::Question, title, text, buttons, defaultButton);
}
