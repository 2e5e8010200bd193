/*
 * Edits one text shadow in a small popup: black or white, opacity, blur and the two offsets. The
 * shadow itself lives behind a binding; each edit reads it afresh, changes one part and sets the
 * whole value, so the parts not edited keep their latest state. Static functions hold the
 * arithmetic, with fieldValue and written as the two directions between a shadow and a field's
 * number. Typed text and arrow keys both go through write, while the colour buttons set the shadow
 * directly. After each of them refresh puts the bound values back on screen.
 */
#include "inspector/text/ui/ShadowEditorPopover.h"

#include "inspector/rows/ui/InspectorDivider.h"
#include "ui/GMPopover.h"
#include "ui/StudioChrome.h"
#include "ui/TextStyles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Tells whether all four components are finite. The comparisons and clamps below do not catch the
// rest: an infinite channel would pass for white, and a NaN would go through a clamp unchanged.
bool shadowColorReadable(const Color &color)
{
    return std::isfinite(color.r) && std::isfinite(color.g) && std::isfinite(color.b) && std::isfinite(color.a);
}

QLabel *shadowEditorLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("inspector.text.shadowEditor.label"));
    label->setForegroundRole(QPalette::PlaceholderText);
    TextStyles::apply(label, TextStyles::Style::subheadline);
    return label;
}

} // namespace

ShadowEditorPopover::Choice ShadowEditorPopover::choiceOf(const Color &color)
{
    if (!shadowColorReadable(color))
        return Choice::black;
    // All three channels have to be nearly full, so 0.995, 1, 1 is white while 1, 1, 0.5 and a mid
    // grey show as black. This only picks the button; the stored colour stays as it is until one
    // is clicked.
    return color.r >= 0.99 && color.g >= 0.99 && color.b >= 0.99 ? Choice::white : Choice::black;
}

// Keeps the opacity and replaces the rest. A colour with a non-finite component becomes opaque,
// which makes it editable again, since withOpacity refuses such a colour.
Color ShadowEditorPopover::withChoice(const Color &color, Choice choice)
{
    const double alpha = shadowColorReadable(color) ? color.a : 1;
    const double v = choice == Choice::white ? 1 : 0;
    return Color::rgba(v, v, v, alpha);
}

double ShadowEditorPopover::opacityPercent(const Color &color)
{
    return shadowColorReadable(color) ? color.a * 100 : 100;
}

// Takes a percentage and holds it to 0...100: 150 gives alpha 1 and -5 gives alpha 0. No value
// means that there is nothing to write.
std::optional<Color> ShadowEditorPopover::withOpacity(const Color &color, double percent)
{
    if (!shadowColorReadable(color) || std::isnan(percent))
        return std::nullopt;
    return Color::rgba(color.r, color.g, color.b, std::clamp(percent, 0.0, 100.0) / 100);
}

double ShadowEditorPopover::fieldValue(const VXTextShadow &shadow, Field field)
{
    switch (field) {
    case Field::opacity:
        return opacityPercent(shadow.color);
    case Field::blur:
        return shadow.radius;
    case Field::x:
        return shadow.x;
    case Field::y:
        return shadow.y;
    }
    // Reached only by a value outside the enumeration.
    return 0;
}

// Works on its own copy of the shadow, so a refused value leaves the caller's untouched.
std::optional<VXTextShadow> ShadowEditorPopover::written(VXTextShadow shadow, Field field, double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    switch (field) {
    case Field::opacity: {
        const auto color = withOpacity(shadow.color, value);
        if (!color)
            return std::nullopt;
        shadow.color = *color;
        break;
    }
    case Field::blur:
        // Blur has a lower and an upper bound; the offsets below have none and may be negative.
        shadow.radius = std::clamp(value, 0.0, maximumBlur);
        break;
    case Field::x:
        shadow.x = value;
        break;
    case Field::y:
        shadow.y = value;
        break;
    }
    return shadow;
}

double ShadowEditorPopover::step(Qt::KeyboardModifiers modifiers)
{
    // A plain press steps by 1, Shift by 10 and Alt by 0.1. With both held the step is 10 * 0.1 =
    // 1 again.
    double step = modifiers.testFlag(Qt::ShiftModifier) ? 10 : 1;
    if (modifiers.testFlag(Qt::AltModifier))
        step *= 0.1;
    return step;
}

// Left and Right step the value as well, so they do not move the cursor in these fields. No value
// means that the key is not a stepping key.
std::optional<double> ShadowEditorPopover::keyDirection(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        return 1;
    case Qt::Key_Down:
    case Qt::Key_Left:
        return -1;
    default:
        return std::nullopt;
    }
}

QString ShadowEditorPopover::formatted(double value)
{
    // Rounds to one decimal, halves to even in the default rounding mode: 2.25 becomes 22.5, then
    // 22, and reads 2.2, while 3.04 reads 3.
    const double tenth = std::nearbyint(value * 10) / 10;
    const QLocale locale;
    if (tenth == std::trunc(tenth))
        return locale.toString(qint64(tenth));
    return locale.toString(tenth, 'f', 1);
}

ShadowEditorPopover::ShadowEditorPopover(int shadowIndex, Binding shadow, QWidget *parent)
    : QFrame(parent)
    , m_shadow(std::move(shadow))
    , m_choice(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("inspector.text.shadowEditor"));
    setFixedWidth(width);
    setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    // The index counts from zero and the title from one.
    auto *title = new QLabel(QStringLiteral("Shadow %1").arg(shadowIndex + 1));
    title->setObjectName(QStringLiteral("inspector.text.shadowEditor.title"));
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    title->setContentsMargins(0, 0, 0, 4);
    column->addWidget(title);
    column->addWidget(inspectorDivider());

    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(shadowEditorLabel(QStringLiteral("Color")));
    colorRow->addStretch(1);
    auto *segments = new QWidget;
    segments->setFixedWidth(180);
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    segmentRow->addStretch(1);
    m_choice->setExclusive(true);
    const std::pair<Choice, const char *> choices[] = { { Choice::black, "Black" }, { Choice::white, "White" } };
    for (const auto &[choice, name] : choices) {
        auto *button = new QToolButton;
        button->setText(QString::fromLatin1(name));
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("inspector.text.shadowEditor.") + QString::fromLatin1(name).toLower());
        // The ink is picked once, while the button is built: a window colour with a lightness
        // below 128 counts as dark.
        button->setStyleSheet(QStringLiteral("QToolButton:checked { color: %1; }")
                                  .arg(StudioChrome::primaryInkColor(palette().color(QPalette::Window).lightness() < 128
                                          ? StudioChrome::ColorScheme::dark
                                          : StudioChrome::ColorScheme::light)
                                           .name()));
        // The choice's integer value is the button's id. The click handler casts it back and
        // refresh looks the button up by it, so the two have to stay the same.
        m_choice->addButton(button, int(choice));
        segmentRow->addWidget(button);
    }
    colorRow->addWidget(segments);
    column->addLayout(colorRow);
    // idClicked comes from a click and not from setChecked, so the refresh that checks a button
    // cannot write the colour again.
    connect(m_choice, &QButtonGroup::idClicked, this, [this](int id) {
        VXTextShadow current = m_shadow.get();
        current.color = withChoice(current.color, Choice(id));
        m_shadow.set(current);
        refresh();
    });

    const struct {
        Field field;
        const char *label, *placeholder, *name;
    } rows[] = {
        { Field::opacity, "Opacity", "100", "opacity" },
        { Field::blur, "Blur", "0", "blur" },
        { Field::x, "Position X", "0", "x" },
        { Field::y, "Position Y", "0", "y" },
    };
    for (const auto &r : rows) {
        column->addWidget(inspectorDivider());
        auto *row = new QHBoxLayout;
        row->addWidget(shadowEditorLabel(QString::fromLatin1(r.label)));
        row->addStretch(1);
        auto *edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("inspector.text.shadowEditor.") + QString::fromLatin1(r.name));
        edit->setPlaceholderText(QString::fromLatin1(r.placeholder));
        edit->setFixedWidth(60);
        edit->setAlignment(Qt::AlignRight);
        edit->installEventFilter(this);
        row->addWidget(edit);
        column->addLayout(row);
        // Stored by the enumeration's value, which is how refresh, field and eventFilter find the
        // edit again.
        m_fields[int(r.field)] = edit;
        const Field field = r.field;
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
            // editingFinished comes on Return and also when the field loses focus, so simply
            // tabbing through gets here. With 3.33 bound and 3.3 shown, writing then would lose
            // the second decimal; hence the comparison of the texts.
            bool ok = false;
            const double typed = QLocale().toDouble(edit->text().trimmed(), &ok);
            // A field committed as it shows keeps the bound value.
            if (ok && edit->text() != formatted(fieldValue(m_shadow.get(), field)))
                write(field, typed);
            // A committed field shows its value again, as the value reads: text that does not
            // parse goes back to it, and a typed 3.33 reads 3.3.
            edit->setText(formatted(fieldValue(m_shadow.get(), field)));
            // setText has cleared the modified flag, so this updates the field too, even while it
            // still has the focus.
            refresh();
        });
    }
    // Has to follow the loop, since refresh uses all four fields.
    refresh();
}

// The popup is a child of the anchor and deletes itself on closing, so the returned pointer is
// good only while it is open. The binding's functions have to work for that long.
ShadowEditorPopover *ShadowEditorPopover::open(QWidget *anchor, int shadowIndex, Binding shadow)
{
    auto *popover = new ShadowEditorPopover(shadowIndex, std::move(shadow), anchor);
    // Changing the window flags hides a widget, so they are set before show().
    popover->setWindowFlags(Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->adjustSize();
    // An anchor without a screen is placed as if on a 1920 by 1080 one.
    const QRect area = anchor->screen() ? anchor->screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QRect at(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    popover->setGeometry(GMPopover::frameFor(at, popover->sizeHint(), Qt::LeftEdge, area));
    popover->show();
    return popover;
}

QLineEdit *ShadowEditorPopover::field(Field field) const
{
    return m_fields[int(field)];
}

void ShadowEditorPopover::refresh()
{
    const VXTextShadow shadow = m_shadow.get();
    if (auto *button = m_choice->button(int(choiceOf(shadow.color))))
        button->setChecked(true);
    for (Field f : { Field::opacity, Field::blur, Field::x, Field::y }) {
        QLineEdit *edit = m_fields[int(f)];
        // Spares only a field that has the focus and holds typed text, so a refresh cannot wipe a
        // half-entered number. A focused field that was not typed in is still updated.
        if (!edit->hasFocus() || !edit->isModified())
            edit->setText(formatted(fieldValue(shadow, f)));
    }
}

// Reads the shadow at the moment of writing and changes one field in it. A refused value sets
// nothing.
void ShadowEditorPopover::write(Field field, double value)
{
    if (const auto shadow = written(m_shadow.get(), field, value))
        m_shadow.set(*shadow);
}

bool ShadowEditorPopover::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        for (Field f : { Field::opacity, Field::blur, Field::x, Field::y }) {
            if (watched != m_fields[int(f)])
                continue;
            const auto direction = keyDirection(key->key());
            // Other keys leave the loop and go on to the base class, so digits, Return and Tab
            // reach the field as usual.
            if (!direction)
                break;
            // Steps from the bound value and not from the text: with 3 bound and an uncommitted 12
            // typed, Up gives 4.
            const double current = fieldValue(m_shadow.get(), f);
            write(f, current + *direction * step(key->modifiers()));
            // Without this a field with typed text would count as being edited, and refresh would
            // leave the old text in it.
            m_fields[int(f)]->setModified(false);
            refresh();
            // The key is consumed even if the value did not move, as with Down on a blur of 0, so
            // the line edit does not act on it as well.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
