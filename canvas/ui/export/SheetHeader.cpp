/*
 * Builds a sheet's title row from a label, a stretch and a close button, and hands back the layout
 * and the label for the caller to place and name.
 */
#include "canvas/ui/export/SheetHeader.h"

#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

SheetHeader SheetHeader::make(
    QDialog *sheet, const QString &title, const QString &closeObjectName, bool closeTakesFocus)
{
    SheetHeader header;
    // Has no parent yet; the caller adds it to the sheet's own layout, which takes it over.
    header.layout = new QHBoxLayout;
    header.title = new QLabel(title, sheet);
    QFont titleFont = TextStyles::font(TextStyles::Style::title2, header.title->font());
    titleFont.setWeight(QFont::DemiBold);
    header.title->setFont(titleFont);
    header.layout->addWidget(header.title);
    header.layout->addStretch();
    auto *close = new QToolButton(sheet);
    close->setObjectName(closeObjectName);
    close->setIcon(SymbolIcon::secondaryIcon(QStringLiteral("xmark.circle.fill")));
    close->setIconSize(QSize(22, 22));
    close->setFixedSize(28, 28);
    close->setAutoRaise(true);
    if (!closeTakesFocus)
        close->setFocusPolicy(Qt::NoFocus);
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    // reject() is virtual, so a sheet that overrides it, as VXExporter does, can refuse this
    // click.
    QObject::connect(close, &QToolButton::clicked, sheet, &QDialog::reject);
    header.layout->addWidget(close);
    return header;
}
