/*
 * Builds the General settings page in code and keeps its controls in step with the stored values.
 * The handlers only write: theme, quality and corner choices go to the preferences object, the
 * analytics choice to an action. An observer on the preferences then calls refresh(), which reads
 * the values back, so a theme changed elsewhere shows here too. The page applies the theme to the
 * application only while it is visible or as it is shown. The reset is a static routine that asks
 * nothing, so its caller must have the user's consent.
 */
#include "app/settings/GeneralTab.h"

#include "app/settings/AppearanceCoordinator.h"
#include "app/settings/ThemePicker.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/UpdateController.h"
#include "app/welcome/OnboardingController.h"
#include "platform/AppAnalytics.h"
#include "platform/FileLocations.h"
#include "platform/UserDefaults.h"
#include "ui/GMInfoTooltip.h"
#include "ui/GroupedForm.h"
#include "ui/TipStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A label followed by its info glyph.
QWidget *tippedLabel(const QString &text, RichTipContent tip, bool sticky, QWidget *parent)
{
    return new GMInfoTooltip(new QLabel(text), { std::move(tip), Qt::RightEdge, sticky, {}, {} }, parent);
}

// The holder widget is there because a layout cannot carry a minimum height of its own. The
// stretch pushes the control to the right edge.
QHBoxLayout *addRow(QVBoxLayout *rows, QWidget *label, QWidget *control)
{
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addStretch();
    row->addWidget(control);
    auto *holder = new QWidget;
    holder->setMinimumHeight(28);
    holder->setLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(holder);
    return row;
}

} // namespace

// Both references are kept for the page's life, so the objects must outlive it. `actions` is moved
// from here: everything below, handlers included, has to read m_actions.
GeneralTab::GeneralTab(UserPreferences &preferences, UserDefaults &defaults, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_preferences(preferences)
    , m_defaults(defaults)
    , m_actions(std::move(actions))
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(20, 20, 20, 20);
    page->setSpacing(8);

    auto *appearance = GroupedForm::addSection(page, tr("Appearance"), this);
    m_themePicker = new ThemePicker(this);
    appearance->addWidget(m_themePicker);
    connect(m_themePicker, &ThemePicker::picked, this,
        [this](UserPreferences::Theme theme) { m_preferences.setTheme(theme); });

    auto *performance = GroupedForm::addSection(page, tr("Performance"), this);
    m_quality = new QComboBox(this);
    m_quality->setObjectName(QStringLiteral("general.previewQuality"));
    m_quality->setAccessibleName(tr("Preview Quality"));
    // The order of the items is their meaning: index 0 is regular and 1 is high, both for the
    // handler below and for refresh().
    m_quality->addItem(tr("Regular"));
    m_quality->addItem(tr("High"));
    m_quality->setFixedWidth(160);
    addRow(performance,
        tippedLabel(tr("Preview Quality"),
            { tr("Preview Quality"),
                tr("Select a preview quality to use while editing. High is recommended unless you're experiencing "
                   "performance issues. Export quality is always high."),
                QStringLiteral("sparkles"), std::nullopt, true, false },
            false, this),
        m_quality);
    // activated comes only from a user's choice, not from setCurrentIndex(), so refresh() can set
    // this box without blocking its signals.
    connect(m_quality, &QComboBox::activated, this, [this](int index) {
        m_preferences.setRenderQuality(index == 0 ? RenderQuality::regular : RenderQuality::high);
    });
    m_roundCorners = new QCheckBox(this);
    m_roundCorners->setObjectName(QStringLiteral("general.roundCorners"));
    m_roundCorners->setAccessibleName(tr("Round Artboard Corners"));
    addRow(performance,
        tippedLabel(tr("Round Artboard Corners"),
            { tr("Round Artboard Corners"),
                tr("Apply subtle rounded corners to artboards to more closely resemble the App Store. Does not "
                   "apply to exported images."),
                QStringLiteral("rectangle.roundedtop"), std::nullopt, true, false },
            false, this),
        m_roundCorners);
    connect(m_roundCorners, &QCheckBox::toggled, this,
        [this](bool round) { m_preferences.setRoundArtboardCorners(round); });

    auto *updates = GroupedForm::addSection(page, tr("Updates & Privacy"), this);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *check = new QPushButton(tr("Check for Updates…"), this);
    check->setObjectName(QStringLiteral("general.checkForUpdates"));
    auto *reset = new QPushButton(tr("Reset Cache && Onboarding"), this); // "&&" shows one ampersand
    reset->setObjectName(QStringLiteral("general.reset"));
    buttons->addWidget(check);
    buttons->addWidget(reset);
    buttons->addStretch();
    updates->addLayout(buttons);
    connect(check, &QPushButton::clicked, this, [this] {
        if (m_actions.checkForUpdates)
            m_actions.checkForUpdates();
    });
    connect(reset, &QPushButton::clicked, this, &GeneralTab::requestReset);

    // This build has no updater, so its automatic check stays off and cannot be turned on.
    m_automaticUpdates = new QCheckBox(tr("Automatically check for updates"), this);
    m_automaticUpdates->setObjectName(QStringLiteral("general.automaticUpdates"));
    m_automaticUpdates->setMinimumHeight(28);
    m_automaticUpdates->setEnabled(false);
    m_automaticUpdates->setToolTip(UpdateController::unavailableMessage());
    updates->addWidget(m_automaticUpdates);

    m_analytics = new QCheckBox(this);
    m_analytics->setObjectName(QStringLiteral("general.analytics"));
    // The checkbox has no text of its own, as its label stands beside it with the info glyph; the
    // name tells assistive technology what it switches.
    m_analytics->setAccessibleName(tr("Share anonymous crash data and analytics"));
    auto *analyticsHolder = new QWidget(this);
    analyticsHolder->setMinimumHeight(28);
    auto *analyticsRow = new QHBoxLayout(analyticsHolder);
    analyticsRow->setContentsMargins(0, 0, 0, 0);
    analyticsRow->addWidget(m_analytics);
    analyticsRow->addWidget(tippedLabel(tr("Share anonymous crash data and analytics"),
        { tr("Anonymous analytics"),
            tr("Glimmet collects anonymous, aggregate usage and crash data through its analytics service to improve "
               "Glimmet. No personal information is collected. You can change this anytime."),
            QStringLiteral("chart.xyaxis.line"), std::nullopt, true, false },
        true, this));
    analyticsRow->addStretch();
    updates->addWidget(analyticsHolder);
    // The page does not store the choice itself. With no action installed the box changes on
    // screen, and the next refresh() puts the stored value back.
    connect(m_analytics, &QCheckBox::toggled, this, [this](bool enabled) {
        if (m_actions.setAnalyticsEnabled)
            m_actions.setAnalyticsEnabled(enabled);
    });

    // The link exists only with an action behind it, which is why its handler calls the action
    // unchecked; calling an empty std::function would throw.
    if (m_actions.openPrivacyPolicy) {
        auto *privacy
            = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(tr("Read Privacy Policy and EULA")), this);
        privacy->setObjectName(QStringLiteral("general.privacyPolicy"));
        QFont caption = privacy->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        privacy->setFont(caption);
        connect(privacy, &QLabel::linkActivated, this, [this] { m_actions.openPrivacyPolicy(); });
        page->addWidget(privacy);
    }
    page->addStretch();

    // The analytics opt-in is not among the observed keys: a change to it made elsewhere shows at
    // the next refresh().
    m_observation = m_preferences.observationRegistrar().observe({ "theme", "renderQuality", "roundArtboardCorners" },
        [this](ObservationKey key, ObservationRegistrar::Phase phase) {
            // Only the phase after the store counts, since apply() and refresh() work from the
            // value the preferences now hold.
            if (phase != ObservationRegistrar::Phase::DidSet)
                return;
            if (key == "theme" && isVisible())
                AppearanceCoordinator::apply(m_preferences.theme());
            refresh();
        });
    refresh();
}

void GeneralTab::refresh()
{
    m_themePicker->setSelection(m_preferences.theme());
    m_quality->setCurrentIndex(m_preferences.renderQuality() == RenderQuality::regular ? 0 : 1);
    // setChecked() emits toggled, whose handlers would write the value just read straight back.
    // Each blocker works until the function returns; the updates box needs none, having no
    // handler.
    const QSignalBlocker quiet(m_roundCorners);
    m_roundCorners->setChecked(m_preferences.roundArtboardCorners());
    const QSignalBlocker quietAnalytics(m_analytics);
    // A user who never chose counts as opted in: the default for a missing key is true.
    m_analytics->setChecked(m_defaults.boolValue(AppAnalytics::optInKey, true));
    m_automaticUpdates->setChecked(UpdateController::shared().automaticallyChecksForUpdates());
}

void GeneralTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    AppearanceCoordinator::apply(m_preferences.theme());
    refresh();
}

void GeneralTab::requestReset()
{
    // Without a confirmReset action nothing is reset, so a missing question does not count as a
    // yes.
    if (m_actions.confirmReset && m_actions.confirmReset(this))
        resetCacheAndOnboarding(m_preferences, m_defaults, m_actions);
}

void GeneralTab::resetCacheAndOnboarding(UserPreferences &preferences, UserDefaults &defaults, const Actions &actions)
{
    OnboardingController::reset(defaults);
    // Keys are matched by prefix, dot included and case-sensitive: "tip.export" is removed,
    // "tips.export" stays.
    for (const QString &key : defaults.keys()) {
        if (key.startsWith(QLatin1String("tip.")) || key.startsWith(QLatin1String("coachmark.")))
            defaults.remove(key);
    }
    preferences.resetOnboardingAndUsageData();
    // Set after the loop, so the removal by prefix cannot take this mark away again.
    defaults.setValue(TipStore::pendingResetKey, true);
    if (actions.removeThumbnailCache)
        actions.removeThumbnailCache();
    pruneImportedImages(importedImagesPruneAge, actions.now ? actions.now() : QDateTime::currentDateTime());
    if (actions.pruneAgentStaging)
        actions.pruneAgentStaging();
}

// Turns the age into a cutoff date. With 2'592'000 seconds and a `now` of 31 March 12:00 UTC, the
// cutoff is 1 March 12:00 UTC, and a file last modified on 28 February is deleted.
void GeneralTab::pruneImportedImages(qint64 ageSeconds, const QDateTime &now)
{
    AppDelegate::pruneAgentStaging(FileLocations::importedImages(), now.addSecs(-ageSeconds), true);
}
