/*
 * Shows a screen image turned as the user sees it and lets them draw, move or resize a selection
 * on it. The image area is a plain widget whose paint and mouse events are handled in this
 * dialog's event filter. A press is only recorded; the first real movement decides between
 * resizing, moving and drawing, and the release ends the gesture and clears its state. The
 * selection is held in image-area points, and CalloutCropModel turns it into a callout on
 * confirmation, using the same image rectangle and turns as the display.
 */
#include "inspector/callouts/ui/VXCalloutCropSheet.h"

#include "inspector/callouts/CalloutCropModel.h"
#include "inspector/rows/ui/InspectorCaption.h"
#include "model/catalogs/ImageDecoder.h"
#include "ui/InkButtonStyle.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTransform>
#include <QVBoxLayout>

VXCalloutCropSheet::VXCalloutCropSheet(QUrl screenshotURL, std::optional<VXCallout> existingCallout,
    QString screenLabel, int quarterTurns, std::function<void(const VXCallout &)> onConfirm, QWidget *parent)
    : QDialog(parent)
    , m_screenshotURL(std::move(screenshotURL))
    , m_existing(std::move(existingCallout))
    , m_onConfirm(std::move(onConfirm))
    , m_area(new QWidget(this))
    , m_confirm(new QPushButton(m_existing ? tr("Update Callout") : tr("Add Callout"), this))
{
    setObjectName(QStringLiteral("callout.cropSheet"));
    setWindowModality(Qt::WindowModal);
    if (m_screenshotURL.isLocalFile()) {
        if (const auto decoded = ImageDecoder::loadImage(m_screenshotURL.toLocalFile())) {
            // Keeps the count within 0 to 3, so 5 turns become 1 and -1 becomes 3.
            const int turns = quarterTurns & 3;
            // Counter-clockwise on screen: a negative angle in Qt's y-down space.
            m_display = turns == 0 ? *decoded : decoded->transformed(QTransform().rotate(-90.0 * turns));
            // If the turned image cannot be made, the unturned one is shown with zero turns. The
            // count must match the pixels on screen, because the selection is mapped back to the
            // source with it.
            m_displayTurns = m_display.isNull() ? 0 : turns;
            if (m_display.isNull())
                m_display = *decoded;
        }
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QVBoxLayout;
    header->setContentsMargins(16, 10, 16, 10);
    header->setSpacing(2);
    auto *title = new QLabel(m_existing ? tr("Edit Callout") : tr("Select Callout Region"));
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    header->addWidget(title);
    if (!screenLabel.isEmpty()) {
        auto *screen = new QLabel(screenLabel + tr(" screen"));
        screen->setObjectName(QStringLiteral("callout.sourceScreen"));
        TextStyles::apply(screen, TextStyles::Style::subheadline);
        header->addWidget(screen);
    }
    auto *hint = asInspectorCaption(new QLabel(tr("Drag to highlight a region you want to emphasize")));
    header->addWidget(hint);
    column->addLayout(header);
    m_area->setObjectName(QStringLiteral("callout.imageArea"));
    // Without tracking, Qt sends moves only while a button is held, and the pointer's shape could
    // not follow the handles.
    m_area->setMouseTracking(true);
    m_area->installEventFilter(this);
    auto *areaFrame = new QVBoxLayout;
    areaFrame->setContentsMargins(12, 12, 12, 12);
    areaFrame->addWidget(m_area, 1);
    if (m_display.isNull()) {
        // Nothing to select in: the sheet says so and offers only Cancel.
        m_area->hide();
        auto *unavailable = new QWidget;
        unavailable->setObjectName(QStringLiteral("callout.unavailable"));
        unavailable->setMinimumHeight(300);
        auto *message = new QVBoxLayout(unavailable);
        message->addStretch(1);
        auto *symbol = new QLabel;
        symbol->setAlignment(Qt::AlignCenter);
        symbol->setPixmap(
            SymbolIcon::icon(QStringLiteral("photo.badge.exclamationmark"), palette().color(QPalette::PlaceholderText))
                .pixmap(32, 32));
        message->addWidget(symbol);
        auto *text = new QLabel(tr("Unable to load screenshot"));
        text->setAlignment(Qt::AlignCenter);
        message->addWidget(text);
        message->addStretch(1);
        areaFrame->addWidget(unavailable, 1);
    }
    column->addLayout(areaFrame, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 12, 12, 12);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_confirm->setObjectName(QStringLiteral("callout.confirm"));
    m_confirm->setDefault(true);
    InkButtonStyle::apply(m_confirm, InkButtonStyle::ControlSize::Large);
    connect(m_confirm, &QPushButton::clicked, this, &VXCalloutCropSheet::confirm);
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    // Stays off until setSelection receives a selection on a loaded image, so an image that fails
    // to load leaves only Cancel.
    m_confirm->setEnabled(false);
    setMinimumSize(560, 480);
    resize(900, 720);
}

// Fits the image into the area with its proportions kept and centres it. In an 800 by 600 area, a
// 400 by 200 image fills the width as 800 by 400 at (0, 100), and a 300 by 600 image fills the
// height as 300 by 600 at (250, 0). The early return also keeps the divisions away from zero.
QRectF VXCalloutCropSheet::imageDisplayRect() const
{
    if (m_display.isNull() || m_area->width() <= 0 || m_area->height() <= 0)
        return {};
    const double w = m_area->width();
    const double h = m_area->height();
    const double aspect = double(m_display.width()) / double(m_display.height());
    const QSizeF size = h >= w / aspect ? QSizeF(w, w / aspect) : QSizeF(aspect * h, h);
    return QRectF(QPointF((w - size.width()) / 2, (h - size.height()) / 2), size);
}

// Changes go through here so that the button's state and the painted selection stay in step with
// the stored one.
void VXCalloutCropSheet::setSelection(std::optional<QRectF> selection)
{
    m_selection = selection;
    m_confirm->setEnabled(m_selection.has_value() && !m_display.isNull());
    m_area->update();
}

void VXCalloutCropSheet::confirm()
{
    if (m_display.isNull() || !m_selection)
        return;
    const auto callout
        = CalloutCropModel::confirm(m_screenshotURL, *m_selection, imageDisplayRect(), m_displayTurns, m_existing);
    // When the crop cannot be made the sheet stays open with its selection, and the caller is not
    // notified.
    if (!callout)
        return;
    if (m_onConfirm)
        m_onConfirm(*callout);
    accept();
}

bool VXCalloutCropSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_area)
        return QDialog::eventFilter(watched, event);
    const QRectF image = imageDisplayRect();
    const auto clamp = [&](QPointF p) {
        return QPointF(std::clamp(p.x(), image.left(), image.right()), std::clamp(p.y(), image.top(), image.bottom()));
    };
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
        // The first selection needs a real image rectangle, which may not exist at the first of
        // these events. The flag makes it happen once, so a later resize does not bring back a
        // selection the user has changed or cleared.
        if (!m_seeded && image.width() > 0 && image.height() > 0) {
            m_seeded = true;
            setSelection(CalloutCropModel::seededSelection(m_existing, m_displayTurns, image));
        }
        break;
    case QEvent::Paint:
        paintArea();
        // Returning true stops the area's own handling, so nothing is painted over the result.
        return true;
    case QEvent::MouseButtonPress:
        m_pressAt = static_cast<QMouseEvent *>(event)->position();
        return true;
    case QEvent::MouseMove: {
        const QPointF at = static_cast<QMouseEvent *>(event)->position();
        // No button press is recorded, so this is hovering and only the cursor changes.
        if (!m_pressAt) {
            m_area->setCursor(CalloutCropModel::cursorShape(at, m_selection));
            return true;
        }
        // A shorter movement still counts as a click: from (10, 10) to (11, 11) is about 1.4
        // points and starts nothing.
        if (QLineF(*m_pressAt, at).length() < 2)
            return true;
        // Chosen once per gesture, from where the button went down and not from where the pointer
        // is now. Handles are tested before the inside, because their reach extends into the
        // selection and a move would otherwise win there.
        if (!m_dragStart) {
            const auto edge = m_selection ? CalloutCropModel::hitTest(*m_pressAt, *m_selection) : std::nullopt;
            if (edge) {
                m_resizeEdge = edge;
                m_resizeAnchor = m_selection;
                m_dragStart = *m_pressAt;
                return true;
            }
            if (m_selection && m_selection->contains(*m_pressAt)) {
                m_rectBeforeMove = m_selection;
                // Remembers where inside the selection it was grabbed, so it follows the pointer
                // without jumping its corner to it.
                m_moveOffset = *m_pressAt - m_selection->topLeft();
                m_dragStart = clamp(*m_pressAt);
                return true;
            }
            m_dragStart = clamp(*m_pressAt);
        }
        if (m_resizeEdge && m_resizeAnchor) {
            // Each move starts from the rectangle saved at the start of the drag, so dragging back
            // restores the earlier size.
            setSelection(CalloutCropModel::resized(*m_resizeAnchor, *m_resizeEdge, at, image));
        } else if (m_moveOffset && m_rectBeforeMove) {
            // The size is kept and only the origin is limited. With an image from 0 to 800 and a
            // selection 300 wide, the left edge stops at 500 however far the pointer goes.
            QPointF origin = at - *m_moveOffset;
            origin.setX(std::clamp(origin.x(), image.left(), image.right() - m_rectBeforeMove->width()));
            origin.setY(std::clamp(origin.y(), image.top(), image.bottom() - m_rectBeforeMove->height()));
            setSelection(QRectF(origin, m_rectBeforeMove->size()));
        } else {
            m_dragCurrent = clamp(at);
            // The old selection goes as soon as drawing starts, which disables the confirm button
            // and lets paintArea show the pending rectangle instead.
            setSelection(std::nullopt);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const QPointF at = static_cast<QMouseEvent *>(event)->position();
        if (m_pressAt && QLineF(*m_pressAt, at).length() >= 2) {
            // Resizing and moving have already stored their result, so only a drawn rectangle is
            // taken over here. One that is too small leaves no selection.
            if (!m_resizeEdge && !m_moveOffset)
                setSelection(pendingDrawn());
        } else if (m_selection && !m_selection->contains(at)) {
            setSelection(std::nullopt);
        }
        // Cleared only after pendingDrawn has read the drag points. Any mode left set would carry
        // over into the next press.
        m_pressAt.reset();
        m_dragStart.reset();
        m_dragCurrent.reset();
        m_moveOffset.reset();
        m_rectBeforeMove.reset();
        m_resizeEdge.reset();
        m_resizeAnchor.reset();
        return true;
    }
    case QEvent::Leave:
        m_area->setCursor(Qt::ArrowCursor);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<QRectF> VXCalloutCropSheet::pendingDrawn() const
{
    if (!m_dragStart || !m_dragCurrent)
        return std::nullopt;
    // Normalising allows a drag in any direction: from (200, 150) to (120, 100) gives an 80 by 50
    // rectangle at (120, 100).
    const QRectF drawn = QRectF(*m_dragStart, *m_dragCurrent).normalized();
    // Both sides must exceed 4 points, so an 80 by 3 strip counts as nothing, both while painting
    // and on release.
    if (!(drawn.width() > 4 && drawn.height() > 4))
        return std::nullopt;
    return drawn;
}

void VXCalloutCropSheet::paintArea()
{
    QPainter painter(m_area);
    const QRectF image = imageDisplayRect();
    if (!m_display.isNull())
        painter.drawImage(image, m_display);
    const std::optional<QRectF> shown = m_selection ? m_selection : pendingDrawn();
    if (!shown)
        return;
    const QRectF selection = *shown;
    QPainterPath dim;
    dim.addRect(QRectF(m_area->rect()));
    QPainterPath clear;
    clear.addRect(selection);
    // Subtracting the selection from the area leaves a shape with a hole, so the image inside
    // keeps its full brightness.
    painter.fillPath(dim.subtracted(clear), QColor(0, 0, 0, 115));
    painter.setRenderHint(QPainter::Antialiasing);
    QPen border(QColor(255, 255, 255, 230), 1.5, Qt::DashLine);
    // Qt measures dashes in pen widths, so at 1.5 these are 6 points drawn and about 4 points of
    // gap.
    border.setDashPattern({ 4, 2.67 });
    painter.setPen(border);
    // Inset by half the pen width, which keeps the whole stroke inside the selection.
    painter.drawRect(selection.adjusted(0.75, 0.75, -0.75, -0.75));
    // Rule of thirds.
    painter.setPen(QPen(QColor(255, 255, 255, 64), 0.5));
    for (int third = 1; third < 3; ++third) {
        // For a selection starting at 90 and 300 wide, the vertical lines fall at 190 and 290.
        const double x = selection.left() + selection.width() * third / 3;
        const double y = selection.top() + selection.height() * third / 3;
        painter.drawLine(QPointF(x, selection.top()), QPointF(x, selection.bottom()));
        painter.drawLine(QPointF(selection.left(), y), QPointF(selection.right(), y));
    }
    const QColor accent = palette().color(QPalette::Highlight);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(accent, 1.5));
    for (const QPointF corner :
        { selection.topLeft(), selection.topRight(), selection.bottomLeft(), selection.bottomRight() })
        painter.drawEllipse(corner, 5, 5);
    painter.setPen(QPen(accent, 1));
    const QPointF centre = selection.center();
    // The edge bars lie just inside the selection, centred on each side, while the corner circles
    // are centred on the corners and reach 5 points beyond them.
    painter.drawRoundedRect(QRectF(centre.x() - 12, selection.top(), 24, 4), 2, 2);
    painter.drawRoundedRect(QRectF(centre.x() - 12, selection.bottom() - 4, 24, 4), 2, 2);
    painter.drawRoundedRect(QRectF(selection.left(), centre.y() - 12, 4, 24), 2, 2);
    painter.drawRoundedRect(QRectF(selection.right() - 4, centre.y() - 12, 4, 24), 2, 2);
}
