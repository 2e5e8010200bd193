#include "app/settings/ShortcutsTab.h"

#include "canvas/VXDetailSection.h"
#include "canvas/VXShortcutCatalog.h"
#include "ui/GroupedForm.h"
#include "ui/KeyboardShortcut.h"
#include "ui/TextStyles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Catalog = VXShortcutCatalog;

QList<ShortcutsTab::Row> catalogRows(std::initializer_list<Catalog> entries)
{
    QList<ShortcutsTab::Row> rows;
    for (const Catalog entry : entries)
        rows.push_back({ VXShortcuts::title(entry), keyboardShortcut(entry)[0] });
    return rows;
}

ShortcutsTab::Group inspectorGroup(const QString &title, const QList<VXDetailSection> &tabs)
{
    ShortcutsTab::Group group { title, {} };
    for (const VXDetailSection tab : tabs) {
        if (const auto shortcut = VXShortcuts::inspectorTabShortcut(tab, tabs))
            group.rows.push_back({ VXDetailSections::title(tab), (*shortcut)[0] });
    }
    return group;
}

QWidget *shortcutRow(const ShortcutsTab::Row &row, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("shortcuts.row"));
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(12);
    layout->addWidget(new QLabel(row.title, widget), 1);
    auto *caps = new QWidget(widget);
    auto *capsLayout = new QHBoxLayout(caps);
    capsLayout->setContentsMargins(0, 0, 0, 0);
    capsLayout->setSpacing(6);
    for (const QString &text : KeyboardShortcut::glyphString(row.shortcut))
        capsLayout->addWidget(new KeyCap(text, caps));
    caps->setAccessibleName(KeyboardShortcut::spokenDescription(row.shortcut));
    layout->addWidget(caps);
    widget->setAccessibleName(row.title + QStringLiteral(", ") + KeyboardShortcut::spokenDescription(row.shortcut));
    return widget;
}

} // namespace

QList<ShortcutsTab::Section> ShortcutsTab::sections()
{
    using C = Catalog;
    return {
        { tr("Document"), {},
            catalogRows({ C::newArtboard, C::newDocument, C::saveDocument, C::settings, C::saveImages }), {}, {} },
        { tr("View"), {},
            catalogRows({ C::preview, C::toggleInspector, C::zoomIn, C::zoomOut, C::actualSize, C::zoomToFit }), {},
            {} },
        { tr("Editing"), {},
            catalogRows({ C::cut, C::copy, C::paste, C::selectAll, C::duplicate, C::deleteSelection, C::deselect }), {},
            tr("Text fields keep their standard editing shortcuts. On the canvas, %1 removes the active text block "
               "or selected artboards.")
                .arg(KeyboardShortcut::spokenDescription(keyboardShortcut(C::deleteSelection)[0])) },
        { tr("Inspector"),
            tr("%1+number selects the corresponding visible inspector tab.")
                .arg(KeyboardShortcut::glyphString(Qt::CTRL | Qt::Key_1).front()),
            {},
            { inspectorGroup(tr("Base Artboard"), VXDetailSections::artboardTabs()),
                inspectorGroup(tr("Language Variant"), VXDetailSections::variantTabs()) },
            {} },
        { tr("Canvas Navigation"), {},
            { { tr("Pan, hold Space and drag"), QKeyCombination(Qt::Key_Space) },
                { tr("Previous Artboard"), QKeyCombination(Qt::Key_Left) },
                { tr("Next Artboard"), QKeyCombination(Qt::Key_Right) },
                { tr("Cancel Interaction"), QKeyCombination(Qt::Key_Escape) } },
            {},
            tr("Arrow navigation requires one selected artboard and canvas keyboard focus. Escape cancels the current "
               "interaction or dismisses the active sheet.") },
    };
}

ShortcutsTab::ShortcutsTab(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settings.shortcuts"));
    const auto [content, page] = GroupedForm::makeScrollingPage(this, 8);
    for (const Section &section : sections()) {
        QVBoxLayout *rows = GroupedForm::addSection(page, section.title, content);
        QWidget *box = rows->parentWidget();
        if (!section.leadNote.isEmpty())
            rows->addWidget(GroupedForm::secondaryLabel(section.leadNote, box, 0.85));
        for (const Row &row : section.rows)
            rows->addWidget(shortcutRow(row, box));
        for (const Group &group : section.groups) {
            // A stack of its own: the subheadline title over its rows, 6 apart, 4 above and below.
            auto *stack = new QWidget(box);
            stack->setObjectName(QStringLiteral("shortcuts.group"));
            auto *groupRows = new QVBoxLayout(stack);
            groupRows->setContentsMargins(0, 4, 0, 4);
            groupRows->setSpacing(6);
            auto *title = new QLabel(group.title, stack);
            title->setObjectName(QStringLiteral("shortcuts.groupTitle"));
            QFont semibold = TextStyles::font(TextStyles::Style::subheadline, title->font());
            semibold.setWeight(QFont::DemiBold);
            title->setFont(semibold);
            groupRows->addWidget(title);
            for (const Row &row : group.rows)
                groupRows->addWidget(shortcutRow(row, stack));
            rows->addWidget(stack);
        }
        if (!section.note.isEmpty())
            rows->addWidget(GroupedForm::secondaryLabel(section.note, box, 0.85));
    }
    page->addStretch(1);
}

KeyCap::KeyCap(QString text, QWidget *parent)
    : QWidget(parent)
    , m_text(std::move(text))
{
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KeyCap::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { std::max(metrics.horizontalAdvance(m_text) + 12, metrics.height() + 6), metrics.height() + 6 };
}

void KeyCap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath cap;
    cap.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(cap, palette().color(QPalette::Base));
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.15);
    painter.strokePath(cap, QPen(border, 1));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
