/*
 * Builds what the images and shapes tabs have in common, so both open and look alike. A tab's
 * constructor calls openImagesShapesTab, which fills the caller's optional controller and runs the
 * refresh, or leaves a notice in the layout. When a tab rebuilds, it takes its titled boxes from
 * inspectorBlockGroup and the button of an empty list from inspectorAddBlockButton. The widgets
 * are made without a parent and get one through the layout they are added to.
 */
#include "inspector/images/ui/InspectorBlockGroup.h"

#include "canvas/VXCanvasViewModel.h"
#include "inspector/frame/ui/InspectorRefresh.h"
#include "inspector/rows/ui/InspectorCaption.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QVBoxLayout *inspectorBlockGroup(QVBoxLayout *column, const QString &title, QAbstractButton *trailing)
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 4);
    auto *label = new QLabel(title);
    asInspectorCaption(label);
    header->addWidget(label);
    header->addStretch(1);
    if (trailing) {
        trailing->setIcon(SymbolIcon::icon(QStringLiteral("plus"), label->palette().color(QPalette::PlaceholderText)));
        // QPushButton and QToolButton have no common call for a frameless look, so each is tried
        // in turn; a control of another type just gets the icon.
        if (auto *flat = qobject_cast<QPushButton *>(trailing))
            flat->setFlat(true);
        if (auto *tool = qobject_cast<QToolButton *>(trailing))
            tool->setAutoRaise(true);
        header->addWidget(trailing);
    }
    column->addLayout(header);
    auto *box = new QGroupBox;
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->setSpacing(8);
    column->addWidget(box);
    return inner;
}

QToolButton *inspectorAddBlockButton(const QString &text, const QString &tip, const QString &objectName,
    QObject *receiver, std::function<void()> clicked)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(text);
    const QColor secondary = button->palette().color(QPalette::PlaceholderText);
    button->setIcon(SymbolIcon::icon(QStringLiteral("arrow.turn.right.up"), secondary));
    QFont caption = button->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    button->setFont(caption);
    button->setForegroundRole(QPalette::PlaceholderText);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFixedHeight(80);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Text beside icon puts the symbol first; the right-to-left direction mirrors the button, so
    // the symbol follows the text.
    button->setLayoutDirection(Qt::RightToLeft);
    RichTipContent content;
    content.title = tip;
    RichTipModifier::attach(button, content);
    // An empty function is left unconnected, since calling it would throw. With receiver as the
    // context, the connection ends when receiver is destroyed.
    if (clicked)
        QObject::connect(button, &QToolButton::clicked, receiver, std::move(clicked));
    return button;
}

InspectorRefresh *openImagesShapesTab(QWidget *tab, QVBoxLayout *layout,
    std::optional<ImagesShapesController> &controller, const std::shared_ptr<VXCanvasViewModel> &viewModel,
    std::shared_ptr<UndoCoordinator> undo, const QList<QUuid> &artboardIDs, bool showsShapes,
    std::function<void()> refresh)
{
    // undo is moved from only when a controller is made. No artboard, several artboards or an ID
    // the view model does not find all lead to the notice below.
    if (artboardIDs.size() == 1 && viewModel->artboard(artboardIDs.front()))
        controller.emplace(viewModel, std::move(undo), artboardIDs.front(), showsShapes);
    if (!controller) {
        auto *label = new QLabel(QObject::tr("Select a single artboard"));
        label->setObjectName(tab->objectName() + QStringLiteral(".noSelection"));
        label->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(label);
        return nullptr;
    }
    // Must come before run(), so that the first refresh reads a selection that is in the list.
    controller->keepActiveBlockValid();
    auto *refreshing = new InspectorRefresh(viewModel, std::move(refresh), tab);
    refreshing->run();
    return refreshing;
}
