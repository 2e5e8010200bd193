/*
 * Lays out the welcome card: branding and three buttons on the left, the recent projects on the
 * right, and a close button floating above both. The card decides nothing itself; what the user
 * does is passed to the functions in its actions. Those the card calls itself are tested first, so
 * one left empty makes its button do nothing. Escape and the close button share one path through
 * dismiss().
 */
#include "app/welcome/WelcomeSplashContent.h"

#include "app/welcome/RecentProjectsPanel.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

QPushButton *makeButton(const QString &title, const QString &symbol, QWidget *parent)
{
    auto *button = new QPushButton(SymbolIcon::icon(symbol), title, parent);
    button->setMinimumHeight(36);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Must come before the minimum width is taken below, so that the size hint already includes
    // this padding.
    button->setStyleSheet(QStringLiteral("text-align: left; padding-left: 12px; padding-right: 12px;"));
    // Never narrower than its title and symbol.
    button->setMinimumWidth(button->sizeHint().width());
    return button;
}

// The application icon in its rounded square.
QPixmap roundedIcon(const QIcon &icon, int side, double radius)
{
    const qreal ratio = qApp->devicePixelRatio();
    // The pixmap is allocated in device pixels but drawn in logical ones: side 72 at a ratio of 2
    // gives 144 by 144 pixels, while the painter still works from 0 to 72. This keeps the icon
    // sharp on dense screens.
    QPixmap picture(QSize(side, side) * ratio);
    picture.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, and the corners outside the clip are never painted, so
    // they must be made transparent first.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.setClipPath(clip);
    icon.paint(&painter, QRect(0, 0, side, side));
    return picture;
}

} // namespace

WelcomeSplashContent::WelcomeSplashContent(Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("welcomeSplash"));
    setFixedSize(cardSize);
    // Lets whatever is behind the card show through outside its rounded corners, which paintEvent
    // leaves unpainted.
    setAttribute(Qt::WA_TranslucentBackground);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *left = new QWidget(this);
    auto *column = new QVBoxLayout(left);
    column->setContentsMargins(28, 28, 24, 28);
    column->setSpacing(16);

    auto *header = new QVBoxLayout;
    header->setSpacing(12);
    header->addStretch();
    const QIcon appIcon = QApplication::windowIcon();
    // Without an application icon the label is left out altogether, and the header starts with the
    // name.
    if (!appIcon.isNull()) {
        auto *icon = new QLabel(left);
        icon->setObjectName(QStringLiteral("welcome.icon"));
        icon->setPixmap(roundedIcon(appIcon, 72, 16));
        auto *lift = new QGraphicsDropShadowEffect(icon);
        lift->setColor(QColor(0, 0, 0, 84));
        lift->setBlurRadius(6);
        // With no offset the shadow spreads evenly to all sides of the icon.
        lift->setOffset(0, 0);
        icon->setGraphicsEffect(lift);
        icon->setAlignment(Qt::AlignCenter);
        header->addWidget(icon);
    }
    // The wordmark's artwork is ours to choose: the name set in a strong face.
    auto *wordmark = new QLabel(QStringLiteral("Glimmet"), left);
    wordmark->setObjectName(QStringLiteral("welcome.wordmark"));
    QFont wordmarkFont = wordmark->font();
    wordmarkFont.setPixelSize(30);
    wordmarkFont.setWeight(QFont::Bold);
    wordmark->setFont(wordmarkFont);
    wordmark->setAlignment(Qt::AlignCenter);
    header->addWidget(wordmark);
    auto *tagline = new QLabel(tr("App Store Screenshots & Localization"), left);
    tagline->setObjectName(QStringLiteral("welcome.tagline"));
    tagline->setWordWrap(true);
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setForegroundRole(QPalette::PlaceholderText);
    TextStyles::apply(tagline, TextStyles::Style::callout);
    header->addWidget(tagline);
    header->addStretch();
    column->addLayout(header);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    auto *create = makeButton(tr("Create New Project\u2026"), QStringLiteral("plus.square"), left);
    create->setObjectName(QStringLiteral("welcome.createNewProjectButton"));
    auto *open = makeButton(tr("Open Existing Project\u2026"), QStringLiteral("folder"), left);
    open->setObjectName(QStringLiteral("welcome.openExistingProjectButton"));
    auto *tutorials = makeButton(tr("Tutorials"), QStringLiteral("book"), left);
    tutorials->setObjectName(QStringLiteral("welcome.tutorialsButton"));
    // One width for the three, the column's up to 320 points.
    auto *stack = new QWidget(left);
    // The limit sits on a wrapper rather than on each button, so the three expand to the same
    // width inside it.
    stack->setMaximumWidth(320);
    stack->setLayout(buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *button : { create, open, tutorials })
        buttons->addWidget(button);
    column->addWidget(stack, 0, Qt::AlignHCenter);
    column->addStretch();

    connect(create, &QPushButton::clicked, this, [this] {
        if (m_actions.onNewDocument)
            m_actions.onNewDocument();
    });
    connect(open, &QPushButton::clicked, this, [this] {
        if (m_actions.onOpenDocument)
            m_actions.onOpenDocument();
    });
    connect(tutorials, &QPushButton::clicked, this, [this] {
        if (m_actions.onTutorials)
            m_actions.onTutorials();
    });

    const int panelWidth = int(std::lround(recentsPanelWidth(cardSize.width())));
    RecentProjectsPanel::Options options;
    // Captures this card, which is the panel's parent and therefore outlives it.
    options.onOpenRecent = [this](const QString &path) {
        if (m_actions.onOpenRecent)
            m_actions.onOpenRecent(path);
    };
    // This function and the next are handed over unwrapped, since the panel itself checks them for
    // being empty before calling.
    options.onShowInFiles = m_actions.onShowInFiles;
    options.recentPaths = m_actions.recentPaths;
    options.trailingCorner = cornerRadius;
    // The options are moved away here and must not be used afterwards.
    m_recents = new RecentProjectsPanel(std::move(options), this);
    m_recents->setFixedWidth(panelWidth);

    row->addWidget(left, 1);
    row->addWidget(m_recents);

    auto *close = new QToolButton(this);
    close->setAccessibleName(tr("Close"));
    close->setObjectName(QStringLiteral("welcome.closeButton"));
    close->setIcon(SymbolIcon::secondaryIcon(QStringLiteral("xmark.circle.fill")));
    close->setIconSize(QSize(closeSymbolSize, closeSymbolSize));
    close->setAutoRaise(true);
    // The button belongs to no layout, so it is placed by hand and raised above the columns, which
    // fill the whole card.
    close->move(10, 10);
    close->raise();
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_actions.onDismiss)
            m_actions.onDismiss();
    });
    m_close = close;
}

// Clicking the button in code runs the same handler as a real click, so the dismiss action is
// called from one place only.
void WelcomeSplashContent::dismiss()
{
    m_close->click();
}

void WelcomeSplashContent::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    // Other keys go to the base class, which leaves them unhandled so that they can reach the
    // parent widget.
    QWidget::keyPressEvent(event);
}

// Takes 42 percent of the card but at least 220: a width of 800 gives 336, while 500 would give
// 210 and is lifted to 220. The constructor rounds the result to whole pixels.
double WelcomeSplashContent::recentsPanelWidth(double cardWidth)
{
    return std::max(cardWidth * 0.42, 220.0);
}

void WelcomeSplashContent::paintEvent(QPaintEvent *)
{
    // A flat stand-in for the card's material, with its hairline border.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A pen one pixel wide is centred on its path. Moving the path in by half a pixel puts the
    // line fully inside the widget, where it fills whole pixels instead of being cut off at the
    // edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(card, palette().color(QPalette::Window));
    QColor border = palette().color(QPalette::Mid);
    border.setAlphaF(0.15f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(card);
}
