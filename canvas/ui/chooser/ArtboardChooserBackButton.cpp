/*
 * Builds a flat tool button, owned by its parent, whose click runs the given callback.
 */
#include "canvas/ui/chooser/ArtboardChooserBackButton.h"

#include "ui/ThemedPaletteColor.h"
#include "ui/ThemedSymbolIcon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QToolButton>

QToolButton *makeArtboardChooserBackButton(QWidget *parent, std::function<void()> onBack)
{
    auto *back = new QToolButton(parent);
    back->setObjectName(QStringLiteral("studio.artboardChooser.back"));
    back->setText(QCoreApplication::translate("VXArtboardChooser", "All Devices"));
    ThemedSymbolIcon::attachSecondary(back, QStringLiteral("chevron.left"));
    // Uses the application's text colour at 55 percent of its own alpha, so 0.8 becomes 0.44; the
    // scheme passed in is not needed.
    ThemedPaletteColor::attach(
        back,
        [](StudioChrome::ColorScheme) {
            QColor secondary = QApplication::palette().color(QPalette::WindowText);
            secondary.setAlphaF(secondary.alphaF() * 0.55f);
            return std::optional(secondary);
        },
        QPalette::ButtonText);
    back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back->setAutoRaise(true);
    // The connection holds the callback and ends with the button. An empty callback makes the
    // click do nothing.
    QObject::connect(back, &QToolButton::clicked, back, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    return back;
}
