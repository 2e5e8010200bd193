/*
 * Builds a tip card from its Content and paints its rounded background. The constructor does
 * nearly all the work: it picks one picture, styles the title, fills the message according to
 * messageArea() and wires the close button to closeTip(). The TipStore links one showing to the
 * next: closeTip() marks the tip's id there, and the constructor hides a tip whose id is already
 * marked.
 */
#include "ui/TipInline.h"

#include "ui/MeasuredLabel.h"
#include "ui/StudioChrome.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"
#include "ui/ThemedPaletteColor.h"
#include "ui/TipStore.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Keeps the picture's shape and gives every pixel one colour.
QPixmap tintedPicture(const QPixmap &picture, const QColor &color)
{
    // The format has an alpha channel, which SourceIn needs in order to keep the picture's shape.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    // The painter has to finish before the image is converted.
    painter.end();
    return QPixmap::fromImage(image);
}

// The round close button: the "xmark" symbol at 12 points on a thin-material circle.
class TipCloseButton final : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(TipInline::materialColor(palette()));
        // The base class is not called, so the style draws no frame of its own. At the 22 by 22
        // size the tip gives the button, the 12-point glyph starts at (5, 5).
        painter.drawEllipse(QRectF(rect()));
        constexpr int glyph = 12;
        SymbolIcon::secondaryIcon(QStringLiteral("xmark"))
            .paint(&painter, QRect((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph));
    }
};

QColor secondaryColor(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

} // namespace

QColor TipInline::materialColor(const QPalette &palette)
{
    // The thin material, as a flat colour: the window's base, a little see-through.
    QColor color = palette.color(QPalette::Base);
    color.setAlphaF(0.7f);
    return color;
}

void TipInline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.12f);
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the border inside the
    // widget and on whole pixels. The radius shrinks by the same half, to 17.5, which leaves the
    // outer edge at 18.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(materialColor(palette()));
    painter.drawRoundedRect(card, cornerRadius - 0.5, cornerRadius - 0.5);
}

// `content` is moved into m_content, so the body reads only the member. The store is held by
// reference and must outlive the tip.
TipInline::TipInline(Content content, TipStore &store, QWidget *parent)
    : QFrame(parent)
    , m_content(std::move(content))
    , m_store(store)
{
    setObjectName(QStringLiteral("tip.") + m_content.id);
    setFrameShape(QFrame::NoFrame);
    auto *lift = new QGraphicsDropShadowEffect(this);
    // Black at an alpha of 15 out of 255, about 6 %.
    lift->setColor(QColor(0, 0, 0, 15));
    lift->setBlurRadius(8);
    lift->setOffset(0, 2);
    setGraphicsEffect(lift);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    // The picture sits 2 points lower than the headline's top.
    const auto picturePadding = [](QWidget *picture) {
        // The stretch below the picture holds it at the top when the text column is taller.
        auto *box = new QVBoxLayout;
        box->setContentsMargins(0, 2, 0, 0);
        box->addWidget(picture);
        box->addStretch();
        return box;
    };

    // Uses the same precedence as the branches below: illustration, then custom image, then icon.
    // With none of them the row starts with the text.
    const int size = imageSize(m_content.customImage.has_value(), m_content.illustration != nullptr);
    if (m_content.illustration) {
        // The tip becomes the illustration's parent and so deletes it.
        m_content.illustration->setParent(this);
        m_content.illustration->setFixedSize(size, size);
        row->addLayout(picturePadding(m_content.illustration));
    } else if (const auto &picture = m_content.customImage ? m_content.customImage : m_content.icon) {
        auto *image = new QLabel(this);
        image->setObjectName(QStringLiteral("tip.image"));
        const QPixmap fitted = picture->scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        image->setPixmap(m_content.tintIcon ? tintedPicture(fitted, secondaryColor(palette())) : fitted);
        // The label stays square whatever the picture's shape: a 100 by 50 icon is fitted to 28 by
        // 14 and centred in 28 by 28.
        image->setFixedSize(size, size);
        image->setAlignment(Qt::AlignCenter);
        row->addLayout(picturePadding(image));
    }

    auto *text = new QVBoxLayout;
    text->setSpacing(6);
    auto *title = new MeasuredLabel(m_content.title, this);
    title->setObjectName(QStringLiteral("tip.title"));
    TextStyles::apply(title, TextStyles::Style::headline);
    title->setWordWrap(true);
    text->addWidget(title);
    // Dereferences the URL, so it may be called only in the cases where messageArea() has found
    // one. Both values are escaped because they go into HTML, and the two-argument arg() fills
    // both places in one pass, so a "%20" in the URL is not taken for a placeholder.
    const auto link = [this](const QString &label) {
        return QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(m_content.learnMoreURL->toString().toHtmlEscaped(), label.toHtmlEscaped());
    };
    auto *message = new MeasuredLabel(this);
    message->setObjectName(QStringLiteral("tip.message"));
    TextStyles::apply(message, TextStyles::Style::subheadline);
    ThemedPaletteColor::attach(
        message,
        [](StudioChrome::ColorScheme scheme) { return std::optional(StudioChrome::secondaryInkColor(scheme)); },
        QPalette::WindowText);
    message->setWordWrap(true);
    message->setOpenExternalLinks(true);
    // The optionals dereferenced in each case are the ones messageArea() has tested before
    // choosing it.
    switch (messageArea()) {
    case MessageArea::none:
        message->hide();
        break;
    case MessageArea::plain:
        message->setText(*m_content.message);
        message->setTextFormat(Qt::PlainText);
        break;
    case MessageArea::arrowLink:
        showArrowLink(message, *m_content.message, *m_content.learnMoreURL, m_content.learnMoreLabel);
        break;
    case MessageArea::inlineLink:
        // Shows messagePlain in place of message, which only had to be present for this case to be
        // reached.
        message->setText(m_content.messagePlain->toHtmlEscaped() + QLatin1Char(' ')
            + link(m_content.learnMoreLabelPlain.value_or(tr("Learn more"))));
        break;
    case MessageArea::sideBySide:
        message->setText(
            m_content.message->toHtmlEscaped() + QStringLiteral("&nbsp;&nbsp;") + link(m_content.learnMoreLabel));
        break;
    }
    text->addWidget(message);
    row->addLayout(text, 1);

    // A flexible space of at least 8 points before the close button.
    row->addSpacing(8 - row->spacing());
    auto *close = new TipCloseButton(this);
    close->setObjectName(QStringLiteral("tip.close"));
    close->setAccessibleName(tr("Close tip"));
    close->setFixedSize(22, 22);
    close->setCursor(Qt::ArrowCursor);
    connect(close, &QToolButton::clicked, this, &TipInline::closeTip);
    row->addWidget(close, 0, Qt::AlignTop);

    // A child shows with its parent: showing it now would lay it out at a size it will not keep.
    if (m_store.isInvalidated(m_content.id))
        hide();
    else if (!parent)
        show();
}

void TipInline::showArrowLink(QLabel *label, const QString &message, const QUrl &url, const QString &learnMoreLabel)
{
    // The whole message opens the link; only the arrow takes the link colour.
    label->setTextFormat(Qt::RichText);
    // The colours are read from the label's palette at the time of the call and written into the
    // HTML, so the palette has to be set beforehand. All four values go into a single arg() call,
    // which leaves percent signs in the URL or message untouched.
    label->setText(QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3 "
                                  "<span style=\"color:%4\">\u2192</span></a>")
                       .arg(url.toString().toHtmlEscaped(), label->palette().color(QPalette::PlaceholderText).name(),
                           message.toHtmlEscaped(), label->palette().color(QPalette::Link).name()));
    // Replaces the arrow with words for a screen reader.
    label->setAccessibleName(message + QLatin1Char(' ') + learnMoreLabel);
}

// An illustration wins over a custom image; 28 is also the result when there is no picture at all.
int TipInline::imageSize(bool hasCustomImage, bool hasIllustration)
{
    if (hasIllustration)
        return 52;
    return hasCustomImage ? 36 : 28;
}

// The tests run in order, so a URL without a message gives none, and the arrow style wins even
// when a plain message exists. With a message, a URL and the text style, hasMessagePlain decides
// between inlineLink and sideBySide.
TipInline::MessageArea TipInline::messageArea(
    bool hasMessage, bool hasLearnMoreURL, LinkStyle style, bool hasMessagePlain)
{
    if (!hasMessage)
        return MessageArea::none;
    if (!hasLearnMoreURL)
        return MessageArea::plain;
    if (style == LinkStyle::arrow)
        return MessageArea::arrowLink;
    return hasMessagePlain ? MessageArea::inlineLink : MessageArea::sideBySide;
}

TipInline::MessageArea TipInline::messageArea() const
{
    return messageArea(m_content.message.has_value(), m_content.learnMoreURL.has_value(), m_content.linkPresentation,
        m_content.messagePlain.has_value());
}

// Only hides the widget; it is not deleted here, and its parent still owns it if it has one.
void TipInline::closeTip()
{
    m_store.invalidate(m_content.id);
    hide();
}
