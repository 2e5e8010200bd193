#include "ui/TipInline.h"

#include "ui/MeasuredLabel.h"
#include "ui/TipStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Keeps the picture's shape and gives every pixel one colour.
QPixmap tintedPicture(const QPixmap &picture, const QColor &color)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

TipInline::TipInline(Content content, TipStore &store, QWidget *parent)
    : QFrame(parent)
    , m_content(std::move(content))
    , m_store(store)
{
    setObjectName(QStringLiteral("tip.") + m_content.id);
    setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);

    const int size = imageSize(m_content.customImage.has_value(), m_content.illustration != nullptr);
    if (m_content.illustration) {
        m_content.illustration->setParent(this);
        m_content.illustration->setFixedSize(size, size);
        row->addWidget(m_content.illustration, 0, Qt::AlignTop);
    } else if (const auto &picture = m_content.customImage ? m_content.customImage : m_content.icon) {
        auto *image = new QLabel(this);
        image->setObjectName(QStringLiteral("tip.image"));
        const QPixmap fitted = picture->scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        image->setPixmap(
            m_content.tintIcon ? tintedPicture(fitted, palette().color(QPalette::PlaceholderText)) : fitted);
        image->setFixedSize(size, size);
        row->addWidget(image, 0, Qt::AlignTop);
    }

    auto *text = new QVBoxLayout;
    text->setSpacing(6);
    auto *title = new MeasuredLabel(m_content.title, this);
    title->setObjectName(QStringLiteral("tip.title"));
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    title->setWordWrap(true);
    text->addWidget(title);
    const auto link = [this](const QString &label) {
        return QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(m_content.learnMoreURL->toString().toHtmlEscaped(), label.toHtmlEscaped());
    };
    auto *message = new MeasuredLabel(this);
    message->setObjectName(QStringLiteral("tip.message"));
    message->setWordWrap(true);
    message->setOpenExternalLinks(true);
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

    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("tip.close"));
    close->setText(QStringLiteral("\u2715"));
    close->setAccessibleName(tr("Close tip"));
    close->setFixedSize(22, 22);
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
    label->setText(QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3 "
                                  "<span style=\"color:%4\">\u2192</span></a>")
                       .arg(url.toString().toHtmlEscaped(), label->palette().color(QPalette::PlaceholderText).name(),
                           message.toHtmlEscaped(), label->palette().color(QPalette::Link).name()));
    label->setAccessibleName(message + QLatin1Char(' ') + learnMoreLabel);
}

int TipInline::imageSize(bool hasCustomImage, bool hasIllustration)
{
    if (hasIllustration)
        return 52;
    return hasCustomImage ? 36 : 28;
}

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

void TipInline::closeTip()
{
    m_store.invalidate(m_content.id);
    hide();
}
