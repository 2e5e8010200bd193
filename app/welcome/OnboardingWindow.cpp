/*
 * Builds the first-run sheet and ties its two buttons to the shared controller, which holds the
 * state and decides when the sheet opens or closes. Control runs in a circle: present() and the
 * buttons call the controller, and the controller answers through onPresentedChanged, where the
 * dialog is opened or finished. The constructor installs that callback and the destructor clears
 * it, because the controller may outlive the window. Text comes from static functions that depend
 * only on their arguments, so it can be had without building a window. The animated band at the
 * top is purely decorative and keeps no state beyond its phase.
 */
#include "app/welcome/OnboardingWindow.h"

#include "app/welcome/OnboardingController.h"
#include "capture/AutoStartupManager.h"
#include "platform/ProductLinks.h"
#include "ui/InkButtonStyle.h"
#include "ui/SymbolIcon.h"
#include "ui/UiServices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Stands where the design plays a looping feature video: three screens drifting on a
// dark stage, painted, silent and without controls. It holds still with reduced motion.
class FeatureBand : public QWidget
{
public:
    // The animation runs a phase from 0 to 1 over 6000 ms and, with a loop count of -1, starts
    // over without end. Each step stores the phase and requests a repaint; paintEvent derives the
    // whole picture from that one number.
    explicit FeatureBand(QWidget *parent)
        : QWidget(parent)
        , m_animation(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("onboarding.featureBand"));
        setFixedHeight(OnboardingWindow::bandHeight);
        // Promises Qt that paintEvent covers every pixel, so Qt does not clear the background
        // first. The full-size fills at the start of paintEvent keep that promise and must stay.
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setDuration(6000);
        m_animation->setLoopCount(-1);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_phase = value.toDouble();
            update();
        });
    }

protected:
    // The setting is read at each showing, so a change takes effect the next time the band
    // appears. When the animation has never run, the phase stays 0 and the screens stand still at
    // offsets of about 0, 5.2 and -5.2 pixels.
    void showEvent(QShowEvent *) override
    {
        if (!UiServices::isMotionReduced())
            m_animation->start();
    }
    // Stops the endless loop while the band is hidden, so that it requests no repaints nobody
    // sees.
    void hideEvent(QHideEvent *) override { m_animation->stop(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient glow(0, 0, width(), height());
        glow.setColorAt(0, QColor(40, 44, 80));
        glow.setColorAt(1, QColor(10, 10, 16));
        painter.fillRect(rect(), glow);
        const qreal screenWidth = 86;
        const qreal screenHeight = 176;
        for (int i = 0; i < 3; ++i) {
            // Each screen runs a third of a cycle behind its neighbour and moves at most 6 pixels
            // up or down. The phase covers one full sine turn, so the position at 1 equals the one
            // at 0 and the loop shows no jump in height.
            const qreal drift = std::sin((m_phase + i / 3.0) * 2 * M_PI) * 6;
            // Centres the middle screen and sets the others one screen plus a 28 pixel gap to each
            // side. In a band 600 wide the left edges are 143, 257 and 371.
            const qreal x = width() / 2.0 + (i - 1) * (screenWidth + 28) - screenWidth / 2;
            // With a band height of 220 the resting top is (220 - 176) / 2 = 22, so the drift
            // keeps it between 16 and 28 and the screen is never cut off.
            const qreal y = (height() - screenHeight) / 2 + drift;
            QPainterPath body;
            body.addRoundedRect(QRectF(x, y, screenWidth, screenHeight), 14, 14);
            painter.fillPath(body, QColor(235, 235, 240));
            QLinearGradient screen(x, y, x, y + screenHeight);
            // fromHsvF takes a hue from 0 to 1, and fmod wraps the sum back into that range: the
            // third screen starts at 0.8 and reaches 1.0 at the end of the phase. The lower colour
            // does not move with the phase.
            screen.setColorAt(0, QColor::fromHsvF(float(std::fmod(0.6 + 0.1 * i + m_phase * 0.2, 1.0)), 0.55f, 0.95f));
            screen.setColorAt(1, QColor::fromHsvF(float(std::fmod(0.75 + 0.1 * i, 1.0)), 0.65f, 0.55f));
            QPainterPath display;
            display.addRoundedRect(QRectF(x + 4, y + 4, screenWidth - 8, screenHeight - 8), 11, 11);
            painter.fillPath(display, screen);
        }
    }

private:
    QVariantAnimation *m_animation;
    double m_phase = 0;
};

// The row belongs to `parent`, and the item's strings are copied into its labels, so the item may
// be a temporary.
QWidget *featureRow(const OnboardingWindow::FeatureItem &item, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(15);
    auto *icon = new QLabel(row);
    icon->setFixedWidth(36);
    icon->setContentsMargins(0, 2, 0, 0);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    icon->setPixmap(SymbolIcon::icon(item.iconName).pixmap(28, 28));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    auto *title = new QLabel(item.title, row);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    text->addWidget(title);
    // Wrapping lets the long sentence take several lines beside the fixed icon column; the text
    // column gets all remaining width through its stretch of 1.
    auto *description = new QLabel(item.description, row);
    description->setWordWrap(true);
    description->setForegroundRole(QPalette::PlaceholderText);
    text->addWidget(description);
    layout->addLayout(text, 1);
    // Read together by assistive technologies.
    row->setAccessibleName(item.title + QStringLiteral(". ") + item.description);
    return row;
}

} // namespace

OnboardingWindow::OnboardingWindow(std::shared_ptr<OnboardingController> controller, QWidget *documentWindow)
    : QDialog(documentWindow)
    , m_controller(std::move(controller))
{
    setObjectName(QStringLiteral("onboarding.window"));
    setWindowModality(Qt::WindowModal);
    // Finishing the dialog also deletes it, so callers must not keep a plain pointer to the window
    // after the sheet closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Welcome to Glimmet"));
    setMinimumSize(525, 680);
    setMaximumWidth(625);
    resize(600, 680);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new FeatureBand(this));

    auto *content = new QVBoxLayout;
    content->setContentsMargins(40, 30, 40, 30);
    content->setSpacing(24);

    // Asked once and used for both the title and the rows, so the two cannot contradict each
    // other.
    const bool capable = AutoStartupManager::shared().canCapture();
    auto *title = new QLabel(titleText(capable), this);
    title->setObjectName(QStringLiteral("onboarding.title"));
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(0, 0, 0, 8);
    QFont largeTitle = title->font();
    largeTitle.setPointSizeF(largeTitle.pointSizeF() * 2);
    largeTitle.setBold(true);
    title->setFont(largeTitle);
    content->addWidget(title);

    auto *features = new QVBoxLayout;
    features->setSpacing(18);
    for (const auto &item : featureItems(capable))
        features->addWidget(featureRow(item, this));
    content->addLayout(features);

    const auto line = agreement(ProductLinks::shipped().url(ProductLinks::Link::EndUserAgreement),
        ProductLinks::shipped().url(ProductLinks::Link::PrivacyPolicy));
    auto *agreementLabel = new QLabel(this);
    agreementLabel->setObjectName(QStringLiteral("onboarding.agreement"));
    // The format must follow hasLinks: only the linked text is HTML-escaped, while the plain
    // sentence must be shown character for character.
    agreementLabel->setTextFormat(line.hasLinks ? Qt::RichText : Qt::PlainText);
    agreementLabel->setText(line.text);
    agreementLabel->setOpenExternalLinks(true);
    agreementLabel->setAlignment(Qt::AlignCenter);
    agreementLabel->setWordWrap(true);
    agreementLabel->setContentsMargins(0, 0, 0, 12);
    agreementLabel->setForegroundRole(QPalette::PlaceholderText);
    QFont caption = agreementLabel->font();
    // Two points smaller than the normal font, for example 9 instead of 11. A size of 2 or less is
    // kept, as the subtraction would leave nothing above zero.
    caption.setPointSizeF(caption.pointSizeF() > 2 ? caption.pointSizeF() - 2 : caption.pointSizeF());
    agreementLabel->setFont(caption);
    content->addWidget(agreementLabel);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    auto *quit = new QPushButton(tr("Quit"), this);
    quit->setObjectName(QStringLiteral("onboarding.quitButton"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // In a dialog, an auto-default button becomes the default when it takes the focus. Turning
    // that off keeps Return from triggering Quit.
    quit->setAutoDefault(false);
    buttons->addWidget(quit);
    auto *proceed = new QPushButton(tr("Continue"), this);
    proceed->setObjectName(QStringLiteral("onboarding.continueButton"));
    InkButtonStyle::apply(proceed, InkButtonStyle::ControlSize::Large);
    proceed->setDefault(true);
    buttons->addWidget(proceed);
    buttons->addStretch(1);
    content->addLayout(buttons);
    stack->addLayout(content);
    stack->addStretch(1);

    connect(quit, &QPushButton::clicked, this, [this] { m_controller->quitPressed(); });
    connect(proceed, &QPushButton::clicked, this, [this] { m_controller->continuePressed(); });
    // The callback holds one function, so this replaces one set earlier on the same controller.
    // The buttons never close the dialog themselves; it closes when the controller reports false.
    m_controller->onPresentedChanged = [this](bool presented) {
        if (presented)
            open();
        else
            done(QDialog::Accepted);
    };
}

// The callback captures this window, so it must be cleared before the window is gone; otherwise a
// later change in the controller would call into a destroyed object.
OnboardingWindow::~OnboardingWindow()
{
    m_controller->onPresentedChanged = nullptr;
}

// Goes through the controller rather than calling open() directly, so that its isPresented()
// agrees with what is on screen.
void OnboardingWindow::present()
{
    m_controller->setPresented(true);
}

// QDialog routes both Escape and a close request here, and ignores the close request if the dialog
// is still visible afterwards. done(), which the controller's callback uses, does not pass through
// reject() and so still closes the sheet.
void OnboardingWindow::reject()
{
    // Escape and the window's close button do nothing: only the sheet's buttons close it.
}

QString OnboardingWindow::titleText(bool systemCanCapture)
{
    return systemCanCapture ? QStringLiteral("From Simulator to App Store")
                            : QStringLiteral("From Screenshots to App Store");
}

// Only the first row's description depends on the argument. The order here is the order on screen.
std::array<OnboardingWindow::FeatureItem, 3> OnboardingWindow::featureItems(bool systemCanCapture)
{
    return { {
        { QStringLiteral("camera.viewfinder"), QStringLiteral("Capture"),
            systemCanCapture
                ? tr("Capture directly from Xcode Simulator with the Glimmet Capture tool, link a fastlane "
                     "folder, or drag your screenshots right onto 3D devices.")
                : tr("Link a fastlane folder, or drag your screenshots right onto 3D devices.") },
        { QStringLiteral("paintbrush.pointed.fill"), QStringLiteral("Design & Translate"),
            tr("Choose from professionally designed templates, or create your own polished designs from scratch. Then "
               "translate your screenshots and app metadata to all 50 App Store languages in seconds.") },
        { QStringLiteral("bolt.fill"), QStringLiteral("Automate"),
            tr("Publish your screenshots and metadata directly to App Store Connect, link fastlane folders, automate "
               "your workflow with AI agents and MCP, and so much more.") },
    } };
}

OnboardingWindow::Agreement OnboardingWindow::agreement(
    const std::optional<QUrl> &endUserAgreement, const std::optional<QUrl> &privacyPolicy)
{
    // One missing address is enough to drop both links, so the line never links just one of the
    // two documents.
    if (!endUserAgreement || !privacyPolicy)
        return { tr("By clicking \"Continue\", I agree to the EULA and Privacy Policy"), false };
    const auto link = [](const QUrl &url, const QString &title) {
        // Both values go into a single arg() call, which fills the markers in one pass. With
        // chained calls, an encoded space in the address, %20, would itself be taken for a marker.
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), title);
    };
    // The order matters: the translated sentence is escaped first, which leaves %1 and %2 intact,
    // and the links go in afterwards. Escaping at the end would show their tags as text.
    return { tr("By clicking \"Continue\", I agree to the %1 and %2")
                 .toHtmlEscaped()
                 .arg(link(*endUserAgreement, tr("EULA")), link(*privacyPolicy, tr("Privacy Policy"))),
        true };
}
