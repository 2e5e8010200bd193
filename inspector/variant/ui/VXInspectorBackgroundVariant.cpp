/*
 * Builds the background tab once in the constructor and afterwards only switches its state.
 * refresh() asks the controller whether the first selected artboard is linked and applies the
 * answer to the lock around the editor and to the glyph beside the title. The controller is held
 * by reference and must outlive this widget. refresh() has to be called again after a link or the
 * artboards change, as nothing here subscribes to such changes.
 */
#include "inspector/variant/ui/VXInspectorBackgroundVariant.h"

#include "canvas/VXCanvasViewModel.h"
#include "inspector/rows/ui/InspectorCaption.h"
#include "inspector/rows/ui/LinkedToSourceLock.h"
#include "inspector/variant/VariantInspectorController.h"
#include "inspector/variant/ui/VariantCard.h"
#include "model/core/VXArtboard.h"
#include "ui/RichTip.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipInfoGlyph.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

VXInspectorBackgroundVariant::VXInspectorBackgroundVariant(const InspectorContext &context,
    VariantInspectorController &controller, const InspectorEditorFactory &makeEditor, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(context.viewModel)
    , m_controller(controller)
    , m_title(new QLabel(tr("Background")))
{
    setObjectName(QStringLiteral("variant.background"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // With several artboards there is no card, so m_card stays null, but the lock still works.
    if (controller.singleSelected()) {
        m_card = VariantCard::forLink(
            { tr("Inherited Style"), tr("Style is inherited from the source localization artboard."),
                tr("Link background to source"), QStringLiteral("variant.linkBackground") },
            controller, m_viewModel, VariantInspectorController::Link::background);
        column->addWidget(m_card);
    }
    asInspectorCaption(m_title);
    column->addWidget(RichTip::withInfoGlyph(m_title, linkedTip()));
    // The title was created without a parent and gets one by being wrapped in the line above, so
    // the glyph can be looked up only now. The search covers direct children only.
    m_titleGlyph = m_title->parentWidget()->findChild<RichTipInfoGlyph *>(QString(), Qt::FindDirectChildrenOnly);
    m_editor = makeEditor ? makeEditor(context) : nullptr;
    // An empty widget stands in when the factory is unset or returns null, so the layout and
    // editor() always have a widget.
    if (!m_editor)
        m_editor = new QWidget;
    // The editor in the group box of the title above it: 8 around, 4 more on top.
    auto *box = new QGroupBox;
    box->setObjectName(QStringLiteral("variant.background.box"));
    auto *inset = new QVBoxLayout(box);
    inset->setContentsMargins(8, 12, 8, 8);
    inset->addWidget(m_editor);
    m_lock = new LinkedToSourceLock(box, tr("Disable “Link background to source” to customize these controls."));
    column->addWidget(m_lock);
    // Must come last, because refresh() uses m_lock without a null test.
    refresh();
}

RichTipContent VXInspectorBackgroundVariant::linkedTip()
{
    RichTipContent tip;
    tip.title = tr("Linked to Source");
    tip.message = tr("Background is linked to the source localization. Turn off “Link background to source” to edit.");
    tip.icon = QStringLiteral("link");
    tip.eager = true;
    return tip;
}

bool VXInspectorBackgroundVariant::linked() const
{
    const auto first = m_controller.firstSelected();
    // A base artboard counts as linked and locks the editor; an empty selection leaves it
    // unlocked.
    return first && VariantInspectorController::isLinked(*first, VariantInspectorController::Link::background);
}

void VXInspectorBackgroundVariant::refresh()
{
    // Done before the early return, so the card is updated even when the lock does not change.
    if (m_card)
        m_card->refresh();
    const bool locked = linked();
    // Both lock and glyph must already match before the work is skipped. isVisibleTo(this) ignores
    // whether the tab itself is on screen, so the comparison also holds while it is hidden.
    if (m_lock->isLocked() == locked && m_titleGlyph && m_titleGlyph->isVisibleTo(this) == locked)
        return;
    m_lock->setLocked(locked);
    // The title explains the lock from its glyph only while the background follows the source.
    if (m_titleGlyph)
        m_titleGlyph->setVisible(locked);
}
