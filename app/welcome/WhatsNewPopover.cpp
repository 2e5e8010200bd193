/*
 * Lays out a feature announcement from top to bottom as picture, texts and buttons, and reports
 * its dismissal through the callback it was given. The constructor asks pictureFor which picture
 * to build, and the static helpers answer that from the announcement and the application's
 * resources. The Dismiss button and the Return key end in the same click handler. That handler
 * just runs the callback, so what happens to the popover afterwards is up to its owner.
 */
#include "app/welcome/WhatsNewPopover.h"

#include "app/shell/ShellHooks.h"
#include "ui/InkButtonStyle.h"
#include "ui/SymbolIcon.h"

#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WhatsNewPopover::WhatsNewPopover(Announcement announcement, std::function<void()> onGotIt, QWidget *parent)
    : QWidget(parent, Qt::Popup)
    , m_announcement(std::move(announcement))
    , m_onGotIt(std::move(onGotIt))
{
    setObjectName(QStringLiteral("whatsNewPopover"));
    setFixedWidth(popoverWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    // The layout's margins take 16 on the left and 16 on the right: 360 - 32 leaves 328 for the
    // picture.
    const int contentWidth = popoverWidth - 32;
    switch (pictureFor(m_announcement)) {
    case Picture::asset: {
        auto *picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("whatsNew.assetImage"));
        // The name can be dereferenced because pictureFor answers asset only when it is set. A
        // file that exists but does not decode gives a null pixmap, and the label then stays
        // empty.
        const QPixmap pixmap(assetImagePath(*m_announcement.assetImage));
        if (!pixmap.isNull())
            picture->setPixmap(pixmap.scaledToWidth(contentWidth, Qt::SmoothTransformation));
        layout->addWidget(picture);
        break;
    }
    case Picture::symbol: {
        auto *picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("whatsNew.symbolImage"));
        picture->setFixedSize(contentWidth, 120);
        picture->setAlignment(Qt::AlignCenter);
        picture->setPixmap(SymbolIcon::icon(*m_announcement.systemImage).pixmap(44, 44));
        QColor top = palette().color(QPalette::Highlight);
        // The gradient runs from 32 % to 10 % of the highlight colour, so it follows the palette
        // in force when the popover is built. HexArgb is needed to carry the alpha into the style
        // sheet; the default name() drops it.
        top.setAlphaF(0.32f);
        QColor bottom = palette().color(QPalette::Highlight);
        bottom.setAlphaF(0.10f);
        picture->setStyleSheet(QStringLiteral("border-radius: 12px; background: qlineargradient(x1:0, y1:0, x2:1, "
                                              "y2:1, stop:0 %1, stop:1 %2);")
                                   .arg(top.name(QColor::HexArgb), bottom.name(QColor::HexArgb)));
        layout->addWidget(picture);
        break;
    }
    case Picture::none:
        break;
    }

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *eyebrow = new QLabel(tr("New in Glimmet", "Eyebrow label at the top of the What's New popover"), this);
    eyebrow->setForegroundRole(QPalette::PlaceholderText);
    auto *title = new QLabel(m_announcement.title, this);
    title->setObjectName(QStringLiteral("whatsNew.title"));
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto *message = new QLabel(m_announcement.message, this);
    message->setObjectName(QStringLiteral("whatsNew.message"));
    // Grows the popover's height rather than being cut.
    message->setWordWrap(true);
    message->setForegroundRole(QPalette::PlaceholderText);
    for (QLabel *label : { eyebrow, title, message }) {
        // Plain text shows any markup in the announcement literally instead of letting QLabel
        // detect and render it.
        label->setTextFormat(Qt::PlainText);
        texts->addWidget(label);
    }
    layout->addLayout(texts);

    auto *buttons = new QHBoxLayout;
    if (const auto url = m_announcement.learnMoreURL) {
        auto *learnMore
            = new QPushButton(tr("Learn more", "Link to the announcement's web page in the What's New popover"), this);
        learnMore->setObjectName(QStringLiteral("whatsNew.learnMore"));
        learnMore->setFlat(true);
        learnMore->setAutoDefault(false);
        learnMore->setForegroundRole(QPalette::Link);
        // The address is copied into the handler. Following the link does not run the dismissal
        // callback.
        connect(learnMore, &QPushButton::clicked, this, [url = *url] { ShellHooks::open(url); });
        buttons->addWidget(learnMore);
    }
    buttons->addStretch();
    auto *dismiss = new QPushButton(tr("Dismiss", "Dismiss button in the What's New popover"), this);
    dismiss->setObjectName(QStringLiteral("whatsNew.dismiss"));
    dismiss->setDefault(true);
    InkButtonStyle::apply(dismiss);
    connect(dismiss, &QPushButton::clicked, this, [this] {
        if (m_onGotIt)
            m_onGotIt();
    });
    buttons->addWidget(dismiss);
    layout->addLayout(buttons);
    m_dismiss = dismiss;
}

QString WhatsNewPopover::assetImagePath(const QString &name)
{
    // A name such as "brush" becomes ":/assets/brush.png", a path in the Qt resources compiled
    // into the application.
    return QStringLiteral(":/assets/%1.png").arg(name);
}

bool WhatsNewPopover::shipsAssetImage(const QString &name)
{
    return QFile::exists(assetImagePath(name));
}

WhatsNewPopover::Picture WhatsNewPopover::pictureFor(
    const Announcement &announcement, const std::function<bool(const QString &)> &hasAsset)
{
    // The name is tested first, so hasAsset is not called without one. A name with no shipped
    // picture falls through to the symbol, and to none when there is no symbol either.
    if (announcement.assetImage && hasAsset(*announcement.assetImage))
        return Picture::asset;
    if (announcement.systemImage)
        return Picture::symbol;
    return Picture::none;
}

void WhatsNewPopover::keyPressEvent(QKeyEvent *event)
{
    // Return is the default action, as in a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Clicking the button rather than calling the callback keeps one path for mouse and
        // keyboard. Other keys go to QWidget, which closes a popup on Escape without running the
        // callback.
        m_dismiss->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
