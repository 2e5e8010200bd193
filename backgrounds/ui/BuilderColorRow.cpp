/*
 * Edits one colour of the builder's draft through three inputs that write to the same model entry:
 * colour dialog, hex field and opacity field. The row keeps no colour of its own apart from
 * m_shownHex, the last hex value seen in the model. Writes go to the model, and its "draft"
 * observer leads back to modelChanged(), which updates the fields, the reset button and the colour
 * well. A field with focus is left alone there, so committing or resetting has to set the text
 * itself.
 */
#include "backgrounds/ui/BuilderColorRow.h"

#include "backgrounds/DynamicBackgroundBuilderModel.h"
#include "backgrounds/DynamicBackgroundRowValues.h"
#include "backgrounds/ui/PickerStyle.h"
#include "platform/Scheduler.h"
#include "ui/RichTip.h"
#include "ui/ThemedSymbolIcon.h"

#include <QColorDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QToolButton>

namespace {

QWidget *fieldGroup(QWidget *first, QWidget *second)
{
    auto *group = new QWidget;
    group->setObjectName(QStringLiteral("builderRowFieldGroup"));
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    layout->addWidget(first);
    layout->addWidget(second);
    group->setAttribute(Qt::WA_StyledBackground);
    // The rule selects by object name, so the label and line edit inside the group do not get the
    // background and rounded corners too.
    group->setStyleSheet(
        QStringLiteral("#builderRowFieldGroup { background: rgba(128,128,128,26); border-radius: 6px; }"));
    return group;
}

// Joins the model's hex text and separate opacity into one colour. Text that QColor cannot parse
// becomes black but keeps its opacity: an unreadable code with 0.5 gives half-transparent black.
QColor rowColor(const std::pair<QString, double> &color)
{
    QColor c(color.first);
    if (!c.isValid())
        c = Qt::black;
    c.setAlphaF(float(color.second));
    return c;
}

} // namespace

BuilderColorRow::BuilderColorRow(
    std::shared_ptr<DynamicBackgroundBuilderModel> model, DynamicBackgroundDesign::ColorRow row, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_row(std::move(row))
    , m_picker(new QToolButton)
    , m_hex(new QLineEdit)
    , m_opacity(new QLineEdit)
    , m_reset(new QToolButton)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_picker->setFixedSize(36, 22);
    m_picker->setAccessibleName(m_row.label + QStringLiteral(" color"));
    connect(m_picker, &QToolButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(rowColor(m_model->color(m_row)), this, QString(),
            QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
        // A cancelled dialog returns an invalid colour, and the model is then left as it is.
        if (chosen.isValid())
            pickColor(chosen);
    });
    // The button's painting is replaced in eventFilter(), which draws the current colour instead.
    m_picker->installEventFilter(this);
    layout->addWidget(m_picker);

    auto *hash = PickerStyle::label(QStringLiteral("#"), PickerStyle::TextStyle::body);
    m_hex->setPlaceholderText(QStringLiteral("RRGGBB"));
    m_hex->setFrame(false);
    m_hex->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF());
    m_hex->setFont(mono);
    m_hex->setAccessibleName(m_row.label + QStringLiteral(" hex"));
    m_hex->setStyleSheet(QStringLiteral("background: transparent;"));
    m_hex->installEventFilter(this);
    auto *hexGroup = fieldGroup(hash, m_hex);
    hexGroup->setFixedWidth(118);
    layout->addWidget(hexGroup);
    // textEdited fires for the user's typing but not for setText(), so the updates made by
    // modelChanged() are not written back to the model.
    connect(m_hex, &QLineEdit::textEdited, this,
        [this](const QString &text) { DynamicBackgroundRowValues::typeHex(*m_model, m_row, text); });
    connect(m_hex, &QLineEdit::returnPressed, this, &BuilderColorRow::commitHex);

    m_opacity->setFrame(false);
    m_opacity->setFixedWidth(30);
    m_opacity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_opacity->setAccessibleName(m_row.label + QStringLiteral(" opacity"));
    m_opacity->setStyleSheet(QStringLiteral("background: transparent;"));
    // Runs on Return and when the field loses focus. The number is read in the user's locale, the
    // same one showOpacity() writes with.
    connect(m_opacity, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int percent = QLocale().toInt(m_opacity->text(), &ok);
        if (ok) {
            // The hex part is read back from the model and passed on unchanged, so this edit
            // affects the opacity alone.
            const auto color = m_model->color(m_row);
            m_model->setColor(color.first, DynamicBackgroundRowValues::opacityFromPercent(percent), m_row);
        }
        // Also runs when the text was not a number, which puts the model's value back in the
        // field.
        showOpacity();
    });
    layout->addWidget(fieldGroup(m_opacity, PickerStyle::label(QStringLiteral("%"), PickerStyle::TextStyle::body)));

    auto *label = PickerStyle::label(m_row.label, PickerStyle::TextStyle::caption);
    layout->addWidget(label);
    layout->addStretch(1);

    m_reset->setFixedSize(18, 18);
    m_reset->setAutoRaise(true);
    ThemedSymbolIcon::attachSecondary(m_reset, QStringLiteral("arrow.counterclockwise"));
    if (m_reset->icon().isNull())
        m_reset->setText(QStringLiteral("\u21BA"));
    m_reset->setAccessibleName(QStringLiteral("Reset ") + m_row.label);
    RichTip::attach(m_reset, QStringLiteral("Reset ") + m_row.label + QStringLiteral(" to the design's color."));
    // The empty slot keeps its place so the rows stay aligned.
    QSizePolicy keep = m_reset->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_reset->setSizePolicy(keep);
    connect(m_reset, &QToolButton::clicked, this, [this] {
        m_model->resetColor(m_row);
        // Clicking a tool button does not take the focus from the hex field, and modelChanged()
        // skips a focused field, so the digits are set here.
        m_hex->setText(DynamicBackgroundRowValues::hexDigits(m_model->color(m_row).first));
    });
    layout->addWidget(m_reset);

    m_shownHex = m_model->color(m_row).first;
    m_hex->setText(DynamicBackgroundRowValues::hexDigits(m_shownHex));
    showOpacity();
    // Reset is offered only while the draft holds a colour under this row's key.
    m_reset->setVisible(m_model->draft().colors.contains(m_row.key));
    m_observer = m_model->registrar().observe({ "draft" }, [this](ObservationKey, ObservationRegistrar::Phase phase) {
        if (phase == ObservationRegistrar::Phase::DidSet)
            modelChanged();
    });
}

// Runs after any change to the draft, including one made by another row, so the hex text is
// rewritten only if this row's value differs from m_shownHex. That value is updated even when the
// field has focus and its text is left alone.
void BuilderColorRow::modelChanged()
{
    const QString hex = m_model->color(m_row).first;
    if (hex != m_shownHex) {
        m_shownHex = hex;
        if (!m_hex->hasFocus())
            m_hex->setText(DynamicBackgroundRowValues::hexDigits(hex));
    }
    if (!m_opacity->hasFocus())
        showOpacity();
    m_reset->setVisible(m_model->draft().colors.contains(m_row.key));
    m_picker->update();
}

void BuilderColorRow::showOpacity()
{
    m_opacity->setText(QLocale().toString(DynamicBackgroundRowValues::opacityPercent(m_model->color(m_row).second)));
}

// Unlike the hex and opacity fields, this sets colour and alpha in a single write. The check for
// an invalid colour is repeated because the method is public.
void BuilderColorRow::pickColor(const QColor &color)
{
    if (!color.isValid())
        return;
    m_model->setColor(Color::rgba(color.redF(), color.greenF(), color.blueF(), color.alphaF()), m_row);
}

// The field takes whatever text the commit returns, so it ends up showing the settled value rather
// than the raw input.
void BuilderColorRow::commitHex()
{
    m_hex->setText(DynamicBackgroundRowValues::commitHex(*m_model, m_row, m_hex->text()));
}

// Focus loss commits the hex text, but the event is still passed on, because the line edit needs
// it too. The picker's paint event is consumed by returning true; otherwise the button would draw
// itself over the colour.
bool BuilderColorRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_hex && event->type() == QEvent::FocusOut)
        commitHex();
    if (watched == m_picker && event->type() == QEvent::Paint) {
        QPainter painter(m_picker);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 36 by 22 button leaves a well of 30 by 16 after the margin of 3 on each side.
        const QRectF well = QRectF(m_picker->rect()).adjusted(3, 3, -3, -3);
        painter.setPen(PickerStyle::secondary(this));
        painter.setBrush(rowColor(m_model->color(m_row)));
        painter.drawRoundedRect(well, 3, 3);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
