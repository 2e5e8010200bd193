/*
 * Shows a publishing run from its progress to its outcome, with the actions that fit each stage.
 * The constructor builds both panels once, and refresh then decides what is visible from the state
 * it reads from the sheet. Each refresh sets up the watch anew, and a change queues the next one,
 * so the buttons change the sheet and the widgets follow. The emblem floats outside the layout,
 * and placeLoader keeps it centred on its frame when that moves or resizes. The all-time count
 * runs up once for each successful outcome with uploads.
 */
#include "appstore/ui/VXPublishingScreen.h"

#include "appstore/AppStoreServices.h"
#include "appstore/VXExporterASC.h"
#include "appstore/ui/ASCPublishLoader.h"
#include "appstore/ui/AnimatedCountText.h"
#include "platform/Clock.h"
#include "platform/Observation.h"
#include "ui/InkButtonStyle.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"
#include "ui/UiServices.h"

#include <QEvent>
#include <QFontInfo>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMetaObject>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {

// Title-3 at medium weight: the headline and the outcome's title.
QFont titleFont(const QFont &body)
{
    QFont font = TextStyles::font(TextStyles::Style::title3, body);
    font.setWeight(QFont::Medium);
    return font;
}

QLabel *centredLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void setSecondary(QLabel *label)
{
    QPalette colours = label->palette();
    // The colour is copied from the palette as it is now, so a later change of theme does not
    // reach the label through this call.
    colours.setColor(QPalette::WindowText, colours.color(QPalette::PlaceholderText));
    label->setPalette(colours);
}

QPushButton *borderedButton(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // Keeps Return in a dialog from pressing one of these buttons by default; Return and Enter
    // belong to Done, through the shortcuts set up in the constructor.
    button->setAutoDefault(false);
    return button;
}

// Fades a panel that has just come on screen in over 0.3 s; with reduced motion it is
// simply there.
void fadeIn(QWidget *widget)
{
    if (UiServices::isMotionReduced())
        return;
    auto *effect = new QGraphicsOpacityEffect(widget);
    // Set before the effect is installed, so the panel is not drawn at full strength for a moment
    // first.
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    // The animation is a child of the effect. A second fade on the same widget replaces the
    // effect, which deletes the old one with its animation, so the earlier fade cannot end the
    // later one.
    auto *fade = new QVariantAnimation(effect);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(300);
    fade->setEasingCurve(QEasingCurve::InOutCubic);
    QObject::connect(fade, &QVariantAnimation::valueChanged, effect,
        [effect](const QVariant &value) { effect->setOpacity(value.toDouble()); });
    // Without the effect the panel draws directly again.
    QObject::connect(fade, &QVariantAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget *counterRow(const QString &label, QWidget *value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(new QLabel(label, row));
    layout->addStretch(1);
    // Adding the value to the layout makes the row its parent, whatever parent it was created
    // with.
    layout->addWidget(value);
    return row;
}

} // namespace

int VXPublishingScreen::percent(double fraction)
{
    // Rounds to the nearest whole number, halves away from zero: 0.125 gives 12.5 and so 13, and
    // 0.994 gives 99.
    return int(std::lround(fraction * 100.0));
}

QString VXPublishingScreen::headline(const PublishPhase &phase, const std::optional<double> &fraction)
{
    // A missing fraction is passed as 0 with the flag set, which keeps it apart from a real
    // fraction of 0.0, where the flag is false.
    return phase.headline(fraction ? percent(*fraction) : 0, !fraction.has_value());
}

VXPublishingScreen::VXPublishingScreen(
    VXExporterASC &sheet, std::shared_ptr<Clock> clock, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_sheet(sheet)
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("publishing"));
    auto *root = new QVBoxLayout(this);
    root->addStretch(1);

    // The emblem's sparks reach past its 96-point frame, so it lies over the frame
    // instead of inside it.
    m_visual = new QWidget(this);
    m_visual->setObjectName(QStringLiteral("publishing.visual"));
    m_visual->setFixedSize(96, 96);
    // The layout moves the frame without telling the emblem, so its move and resize events are
    // watched to bring the emblem along.
    m_visual->installEventFilter(this);
    root->addWidget(m_visual, 0, Qt::AlignHCenter);
    m_warning = new QLabel(m_visual);
    m_warning->setObjectName(QStringLiteral("publishing.warning"));
    m_warning->setGeometry(0, 0, 96, 96);
    m_warning->setAlignment(Qt::AlignCenter);
    const QPixmap warning
        = SymbolIcon::icon(QStringLiteral("exclamationmark.triangle.fill"), QColor(255, 149, 0)).pixmap(66, 66);
    // Without a pixmap for the symbol, a warning character in the same colour and size takes its
    // place, so a failed run still shows a sign.
    if (!warning.isNull()) {
        m_warning->setPixmap(warning);
    } else {
        m_warning->setText(QStringLiteral("\u26A0"));
        m_warning->setStyleSheet(QStringLiteral("color: rgb(255, 149, 0); font-size: 66px;"));
    }
    m_warning->hide();
    // A child of the screen and not of m_visual, because a child widget is clipped to its parent's
    // rectangle and the sparks would be cut off.
    m_loader = new ASCPublishLoader(emblemSize, breathDuration, m_sheet.appIcon(), ASCPublishLoader::Mode::loading,
        ASCPublishLoader::makeParticles(particleCount), m_clock, this);
    m_loader->setObjectName(QStringLiteral("publishing.loader"));

    // Progress while the run goes.
    m_progressPanel = new QWidget(this);
    m_progressPanel->setObjectName(QStringLiteral("publishing.progress"));
    auto *progress = new QVBoxLayout(m_progressPanel);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(0);
    progress->addSpacing(24);
    m_headline = centredLabel(QStringLiteral("publishing.headline"), m_progressPanel);
    m_headline->setFont(titleFont(font()));
    progress->addWidget(m_headline);
    progress->addSpacing(8);
    m_subtitle = centredLabel(QStringLiteral("publishing.subtitle"), m_progressPanel);
    // Plain text shows angle brackets in the phase's text as they are instead of reading them as
    // markup.
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setFont(TextStyles::font(TextStyles::Style::caption, font()));
    m_subtitle->setMaximumWidth(480);
    setSecondary(m_subtitle);
    progress->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    // While App Store Connect does not answer, the phase above stands still: this says why.
    m_connection = centredLabel(QStringLiteral("publishing.connection"), m_progressPanel);
    m_connection->setTextFormat(Qt::PlainText);
    m_connection->setWordWrap(true);
    m_connection->setFixedWidth(460);
    m_connection->setContentsMargins(0, 12, 0, 0);
    m_connection->hide();
    progress->addWidget(m_connection, 0, Qt::AlignHCenter);
    progress->addSpacing(32);
    auto *progressButtons = new QHBoxLayout;
    progressButtons->setSpacing(12);
    progressButtons->addStretch(1);
    auto *copyWhileRunning = borderedButton(QStringLiteral("publishing.copyLog"), tr("Copy Log"), m_progressPanel);
    connect(copyWhileRunning, &QPushButton::clicked, this, [this] {
        if (m_actions.copyStatusLog)
            m_actions.copyStatusLog();
    });
    progressButtons->addWidget(copyWhileRunning);
    m_cancel = borderedButton(QStringLiteral("publishing.cancel"), tr("Cancel"), m_progressPanel);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // The button is disabled only by the queued refresh that follows a request, so a second
        // click can arrive before then; this check keeps it from cancelling twice.
        if (!m_sheet.cancelRequested())
            m_sheet.cancelPublish();
    });
    progressButtons->addWidget(m_cancel);
    progressButtons->addStretch(1);
    progress->addLayout(progressButtons);
    // Escape goes through the button's click, which does nothing while the button is disabled, so
    // it is ignored once cancelling has begun. The shortcut works while the focus is on this
    // screen or one of its children.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(m_escape, &QShortcut::activated, m_cancel, &QPushButton::click);
    root->addWidget(m_progressPanel, 0, Qt::AlignHCenter);

    // The outcome once the run has one.
    m_outcomePanel = new QWidget(this);
    m_outcomePanel->setObjectName(QStringLiteral("publishing.outcome"));
    auto *outcome = new QVBoxLayout(m_outcomePanel);
    outcome->setContentsMargins(0, 0, 0, 0);
    outcome->setSpacing(0);
    outcome->addSpacing(24);
    m_title = centredLabel(QStringLiteral("publishing.outcomeTitle"), m_outcomePanel);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(titleFont(font()));
    outcome->addWidget(m_title);
    outcome->addSpacing(8);
    m_message = centredLabel(QStringLiteral("publishing.outcomeMessage"), m_outcomePanel);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    // A fixed width so the wrapped height is known: a centred label would get its one-line height.
    m_message->setFixedWidth(460);
    m_message->setFont(TextStyles::font(TextStyles::Style::callout, font()));
    setSecondary(m_message);
    outcome->addWidget(m_message, 0, Qt::AlignHCenter);
    m_note = centredLabel(QStringLiteral("publishing.note"), m_outcomePanel);
    m_note->setText(tr("Uploads are assigned to this version. Review and publication remain in App Store Connect."));
    m_note->setWordWrap(true);
    m_note->setFixedWidth(460);
    m_note->setFont(TextStyles::font(TextStyles::Style::caption, font()));
    m_note->setContentsMargins(0, 8, 0, 0);
    // The note's text never changes, so its wrapped height is worked out once here; the message
    // and the connection notice get theirs in refresh, with each new text. The contents margins
    // have to be set before this, as they count towards the height.
    m_note->setMinimumHeight(m_note->heightForWidth(m_note->width()));
    setSecondary(m_note);
    outcome->addWidget(m_note, 0, Qt::AlignHCenter);

    m_counters = new QGroupBox(m_outcomePanel);
    m_counters->setObjectName(QStringLiteral("publishing.counters"));
    m_counters->setMaximumWidth(400);
    m_counters->setFont(TextStyles::font(TextStyles::Style::callout, font()));
    auto *counters = new QVBoxLayout(m_counters);
    counters->setContentsMargins(0, 0, 0, 0);
    counters->setSpacing(0);
    QFont semibold = m_counters->font();
    semibold.setWeight(QFont::DemiBold);
    m_sessionCount = new QLabel(m_counters);
    m_sessionCount->setObjectName(QStringLiteral("publishing.sessionCount"));
    m_sessionCount->setFont(semibold);
    counters->addWidget(counterRow(tr("Designs Uploaded (this session)"), m_sessionCount, m_counters));
    auto *divider = new QFrame(m_counters);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    auto *dividerRow = new QHBoxLayout;
    // The left margin matches the 16 of counterRow, so the line starts under the labels and runs
    // on to the right edge.
    dividerRow->setContentsMargins(16, 0, 0, 0);
    dividerRow->addWidget(divider);
    counters->addLayout(dividerRow);
    m_allTime = new AnimatedCountText(m_clock, m_counters);
    m_allTime->setObjectName(QStringLiteral("publishing.allTimeCount"));
    m_allTime->setFont(semibold);
    counters->addWidget(counterRow(tr("Designs Uploaded (all time)"), m_allTime, m_counters));
    auto *countersSpace = new QVBoxLayout;
    countersSpace->setContentsMargins(0, 20, 0, 0);
    countersSpace->addWidget(m_counters, 0, Qt::AlignHCenter);
    outcome->addLayout(countersSpace);

    outcome->addSpacing(32);
    auto *outcomeButtons = new QHBoxLayout;
    outcomeButtons->setSpacing(12);
    outcomeButtons->addStretch(1);
    m_recovery = borderedButton(QStringLiteral("publishing.recoveryRecords"), tr("Recovery Records"), m_outcomePanel);
    connect(m_recovery, &QPushButton::clicked, this, [this] {
        if (m_actions.openRecoveryRecords)
            m_actions.openRecoveryRecords();
    });
    outcomeButtons->addWidget(m_recovery);
    auto *copyAfter = borderedButton(QStringLiteral("publishing.outcomeCopyLog"), tr("Copy Log"), m_outcomePanel);
    connect(copyAfter, &QPushButton::clicked, this, [this] {
        if (m_actions.copyStatusLog)
            m_actions.copyStatusLog();
    });
    outcomeButtons->addWidget(copyAfter);
    m_openConnect = borderedButton(
        QStringLiteral("publishing.openAppStoreConnect"), tr("Open App Store Connect"), m_outcomePanel);
    m_openConnect->setIcon(SymbolIcon::icon(QStringLiteral("arrow.up.right")));
    // The arrow is a caption-sized symbol, smaller than the words it follows.
    const int arrow = QFontInfo(TextStyles::font(TextStyles::Style::caption, font())).pixelSize();
    m_openConnect->setIconSize(QSize(arrow, arrow));
    // The arrow follows the words.
    m_openConnect->setLayoutDirection(Qt::RightToLeft);
    connect(m_openConnect, &QPushButton::clicked, this, [this] {
        if (m_actions.openAppStoreConnect)
            m_actions.openAppStoreConnect();
    });
    outcomeButtons->addWidget(m_openConnect);
    m_done = new QPushButton(tr("Done"), m_outcomePanel);
    m_done->setObjectName(QStringLiteral("publishing.done"));
    InkButtonStyle::apply(m_done, InkButtonStyle::ControlSize::Large);
    // Done changes nothing on the screen directly; it asks the sheet to dismiss the outcome.
    connect(m_done, &QPushButton::clicked, this, [this] { m_sheet.dismissOutcome(); });
    // The large bordered buttons stand as tall as the large ink one beside them.
    const int large = m_done->sizeHint().height();
    for (QPushButton *button : { copyWhileRunning, m_cancel, copyAfter, m_openConnect })
        button->setMinimumHeight(large);
    outcomeButtons->addWidget(m_done);
    outcomeButtons->addStretch(1);
    outcome->addLayout(outcomeButtons);
    // The folder's path, to copy, when nothing could open it.
    m_recoveryFolder = new QLabel(m_outcomePanel);
    m_recoveryFolder->setObjectName(QStringLiteral("publishing.recoveryFolder"));
    m_recoveryFolder->setTextFormat(Qt::PlainText);
    m_recoveryFolder->setWordWrap(true);
    m_recoveryFolder->setAlignment(Qt::AlignHCenter);
    m_recoveryFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_recoveryFolder->setFixedWidth(460);
    m_recoveryFolder->setContentsMargins(0, 12, 0, 0);
    m_recoveryFolder->hide();
    outcome->addWidget(m_recoveryFolder, 0, Qt::AlignHCenter);
    // Qt tells the main Return key from Enter on the keypad, so each needs its own shortcut to
    // press Done. Both are switched on only while there is an outcome.
    m_return = new QShortcut(QKeySequence(Qt::Key_Return), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    m_enter = new QShortcut(QKeySequence(Qt::Key_Enter), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(m_return, &QShortcut::activated, m_done, &QPushButton::click);
    connect(m_enter, &QShortcut::activated, m_done, &QPushButton::click);
    root->addWidget(m_outcomePanel, 0, Qt::AlignHCenter);
    root->addStretch(1);

    // Comes last because it touches widgets from both panels, and it also starts the watch that
    // leads to later refreshes.
    refresh();
}

VXPublishingScreen::~VXPublishingScreen() = default;

void VXPublishingScreen::refresh()
{
    std::optional<VXExporterASC::PublishOutcome> outcome;
    PublishPhase phase;
    std::optional<double> fraction;
    bool cancelling = false;
    std::optional<QString> connection;
    std::optional<QString> recoveryFolder;
    QImage icon;
    // The sheet's state is read together inside the tracked closure, into locals that the rest of
    // the method uses. The change handler queues refresh instead of calling it, so it runs after
    // the code that made the change has returned, and a call still queued when the screen is
    // destroyed is dropped.
    m_watch = ObservationTracking::track(
        [&] {
            outcome = m_sheet.publishOutcome();
            phase = m_sheet.publishPhase();
            fraction = m_sheet.publishFraction();
            cancelling = m_sheet.cancelRequested();
            connection = m_sheet.connectionNotice();
            recoveryFolder = m_sheet.recoveryFolderNote();
            icon = m_sheet.appIcon();
        },
        [this] { QMetaObject::invokeMethod(this, &VXPublishingScreen::refresh, Qt::QueuedConnection); },
        ObservationRegistrar::Phase::DidSet);

    // False both while the run goes on and after a success, so the warning takes the emblem's
    // place only for an outcome that failed.
    const bool failed = outcome && !outcome->success;
    // A change of outcome fades in what it brings.
    if (m_shownOutcome && *m_shownOutcome != outcome.has_value()) {
        fadeIn(outcome ? m_outcomePanel : m_progressPanel);
        // The warning sits in m_visual, outside the outcome panel, so that panel's fade does not
        // cover it and it needs its own.
        if (failed)
            fadeIn(m_warning);
    }
    m_shownOutcome = outcome.has_value();
    m_warning->setVisible(failed);
    m_loader->setVisible(!failed);
    m_loader->setIcon(icon);
    m_loader->setMode(outcome && outcome->success ? ASCPublishLoader::Mode::success : ASCPublishLoader::Mode::loading);
    placeLoader();

    m_progressPanel->setVisible(!outcome);
    m_outcomePanel->setVisible(outcome.has_value());
    m_escape->setEnabled(!outcome);
    m_return->setEnabled(outcome.has_value());
    m_enter->setEnabled(outcome.has_value());
    if (!outcome) {
        m_headline->setText(headline(phase, fraction));
        const QString subtitle = phase.subtitle();
        m_subtitle->setToolTip(subtitle);
        // Shortened in the middle to the label's maximum width of 480, which keeps both the
        // beginning and the end readable; the tooltip holds the full text.
        m_subtitle->setText(m_subtitle->fontMetrics().elidedText(subtitle, Qt::ElideMiddle, 480));
        m_connection->setText(connection.value_or(QString()));
        m_connection->setVisible(connection.has_value());
        // The wrapped height depends on the text, so it is measured again for each notice at the
        // label's fixed width of 460.
        if (connection)
            m_connection->setMinimumHeight(m_connection->heightForWidth(m_connection->width()));
        m_cancel->setText(cancelling ? tr("Cancelling\u2026") : tr("Cancel"));
        m_cancel->setEnabled(!cancelling);
        // Cleared while a run goes on, so the next successful outcome counts up again.
        m_countersShown = false;
        m_counters->hide();
        return;
    }
    m_title->setText(outcome->title);
    m_message->setText(outcome->message);
    // Reserves the height of the wrapped message at its fixed width, so a long message is not
    // squeezed to fewer lines.
    m_message->setMinimumHeight(m_message->heightForWidth(m_message->width()));
    // A run that failed after uploading, say, 3 designs still shows the note about uploads, but
    // the counters below need success as well.
    const bool uploaded = outcome->uploadedCount >= 1;
    m_note->setVisible(uploaded);
    m_recovery->setVisible(!outcome->success);
    m_recoveryFolder->setText(recoveryFolder.value_or(QString()));
    // The folder's path belongs to the Recovery Records button, which is shown for a failure, so a
    // success hides both even if a path is set.
    m_recoveryFolder->setVisible(!outcome->success && recoveryFolder.has_value());
    m_openConnect->setVisible(outcome->success);
    const bool counters = uploaded && outcome->success;
    m_counters->setVisible(counters);
    m_sessionCount->setText(QLocale().toString(outcome->uploadedCount));
    // Refresh can run many times for one outcome; the flag starts the count on the first of them
    // and leaves a running animation alone after that.
    if (counters && !m_countersShown) {
        m_countersShown = true;
        startTally();
    } else if (!counters) {
        m_countersShown = false;
    }
}

void VXPublishingScreen::startTally()
{
    // Counts up from the last total this sheet showed to the stored one, which already
    // holds this run.
    m_allTime->setCount(m_sheet.animatedTally());
    // A count supplied with the actions comes before the application's service. If neither is set,
    // the total is 0.
    const auto &stored = m_actions.uploadedDesignsCount ? m_actions.uploadedDesignsCount
                                                        : AppStoreServices::current().uploadedDesignsCount;
    const double total = stored ? double(stored()) : 0.0;
    m_sheet.state().animatedTally.set(total);
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    // The curve leaves at speed and slows towards the end, so the last numbers change more slowly.
    // Qt needs a spline to finish at (1, 1), which the last point gives.
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_allTime->animateTo(total, 1.4, 0.6, easeOut);
}

void VXPublishingScreen::placeLoader()
{
    // The frame and the emblem share this screen as parent, so the frame's geometry can be used
    // without conversion. A frame of 96 by 96 at (100, 50) has its centre at (147, 97), and an
    // emblem 200 wide then starts at x = 47, well past the frame's left edge.
    const QPoint centre = m_visual->geometry().center();
    m_loader->move(centre - QPoint(m_loader->width() / 2, m_loader->height() / 2));
    // Beneath the texts, which stay readable over the sparks.
    m_loader->lower();
}

bool VXPublishingScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_visual && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeLoader();
    // The event is passed on, so the frame still handles its own move or resize.
    return QWidget::eventFilter(watched, event);
}
