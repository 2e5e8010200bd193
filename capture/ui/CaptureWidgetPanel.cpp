/*
 * Builds the floating capture panel and keeps it in step with a shared content object that holds
 * the state. build() creates the controls and wires their callbacks to the content or the window
 * manager; refresh() copies the current state into them, decides which rows are visible and refits
 * the window. Content changes and a change of the current simulator attachment both lead to
 * refresh(), which calls build() again when the content's refreshID has moved on. Keys take a
 * separate path: arrows select another artboard on the canvas and Space posts a capture request.
 * retire() ends both subscriptions.
 */
#include "capture/ui/CaptureWidgetPanel.h"

#include "canvas/CaptureAutoAttachment.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/VXSelection.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/view/NavigationCandidate.h"
#include "capture/AutoStartupManager.h"
#include "capture/CaptureWidgetCaptureRequested.h"
#include "capture/CaptureWidgetNavigationPerformed.h"
#include "capture/CaptureWidgetTargetPolicy.h"
#include "capture/ModifiedCaptureWidgetContentView.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/TargetArtboardGroups.h"
#include "capture/ui/CaptureWidgetBlocks.h"
#include "capture/ui/CaptureWidgetControls.h"
#include "capture/ui/CaptureWidgetSurface.h"
#include "model/core/VXArtboard.h"
#include "platform/AppAnalytics.h"
#include "ui/LineLimitedLabel.h"
#include "ui/PlainTextAlerts.h"
#include "ui/RichTipModifier.h"
#include "ui/TextStyles.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QColor capturePanelTint(ModifiedCaptureWidgetContentView::Tint tint, const QPalette &palette)
{
    using Tint = ModifiedCaptureWidgetContentView::Tint;
    // The accent follows the palette while the others are fixed. Grey leaves the switch, so the
    // final return also covers a value outside the enumerators.
    switch (tint) {
    case Tint::accent:
        return palette.color(QPalette::Highlight);
    case Tint::blue:
        return QColor(0x0a, 0x84, 0xff);
    case Tint::green:
        return QColor(0x30, 0xd1, 0x58);
    case Tint::orange:
        return QColor(0xff, 0x9f, 0x0a);
    case Tint::grey:
        break;
    }
    return QColor(0x8e, 0x8e, 0x93);
}

void capturePanelColour(QWidget *widget, const QColor &colour)
{
    // Works on a copy because palette() is read-only. Both text roles are set, so the colour holds
    // whichever of the two the widget draws with.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QLabel *capturePanelSmallText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    captureWidgetSetFont(label, 11);
    return label;
}

// The language row's default entry: the simulator's own language when the locale names it.
QString capturePanelDefaultLanguage(const AppInfo &app)
{
    if (app.simulatorLanguage) {
        // The locale's name is language and territory, so "de_DE" is cut to "de" before the
        // lookup. When no name is found for the code, the entry reads just "Default".
        const QString code = QLocale(*app.simulatorLanguage).name().section(QLatin1Char('_'), 0, 0);
        // A free function has no tr() of its own, so the translation context is spelled out to
        // share the panel's.
        if (const auto name = LanguageDisplayName::languageName(code))
            return QCoreApplication::translate("CaptureWidgetPanel", "%1 (Default)").arg(*name);
    }
    return QCoreApplication::translate("CaptureWidgetPanel", "Default");
}

} // namespace

CaptureWidgetPanel::CaptureWidgetPanel(std::shared_ptr<ModifiedCaptureWidgetContentView> content, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_content(std::move(content))
{
    // Showing the panel leaves the window the user is working in active. The strong focus policy
    // set below still lets a click give the panel the keyboard for keyPressEvent().
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(ModifiedCaptureWidgetContentView::panelContentWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_surface = new CaptureWidgetSurface(this);
    outer->addWidget(m_surface);
    auto *card = new QVBoxLayout(m_surface);
    card->setContentsMargins(16, 16, 16, 16);
    // Needs the surface and its card layout, which build() adds the body to, and has to precede
    // the subscriptions, because refresh() uses the controls it creates.
    build();

    // Reacts to DidSet alone, when the new value is in place for refresh() to read.
    m_observation = m_content->observation().observe({}, [this](ObservationKey, ObservationRegistrar::Phase phase) {
        if (phase == ObservationRegistrar::Phase::DidSet)
            refresh();
    });
    m_windowsObservation
        = SharedCaptureWidgetWindowManager::shared().currentAttachmentChanged().subscribe([this](bool) { refresh(); });
    // build() leaves titles, menus and row visibility unset, so this first pass fills them without
    // waiting for a change.
    refresh();
}

CaptureWidgetPanel::~CaptureWidgetPanel() = default;

void CaptureWidgetPanel::build()
{
    using Content = ModifiedCaptureWidgetContentView;
    if (m_body) {
        // Off the tree at once; deleted later, as one of its controls may be calling in.
        m_body->hide();
        // Losing its parent also takes the old body out of the surface's layout, so it no longer
        // counts when fitToContent() measures.
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    // Records which refreshID these controls belong to. refresh() compares against it, and without
    // this line it would rebuild on each call.
    m_builtFor = m_content->refreshID;
    m_body = new QWidget(m_surface);
    m_surface->layout()->addWidget(m_body);
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_header = new CaptureWidgetHeader(m_body);
    // The choice goes to the window manager, not to m_content. The header's selected device is set
    // from the content's attachment in refresh().
    m_header->onSelectDevice
        = [](const QString &id) { SharedCaptureWidgetWindowManager::shared().selectSimulator(id); };
    layout->addWidget(m_header);

    m_autoAttachHint = capturePanelSmallText(tr("Enable auto-attachment in settings"), m_body);
    m_autoAttachHint->setAlignment(Qt::AlignCenter);
    m_autoAttachHint->setWordWrap(true);
    capturePanelColour(m_autoAttachHint, capturePanelTint(Content::Tint::blue, palette()));
    layout->addWidget(m_autoAttachHint);

    // The settings grid: app, language and target, then the simulator overrides.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    m_appLabel = new CaptureWidgetRowLabel(tr("App"), m_body);
    m_app = new CaptureWidgetMenu(m_body);
    m_app->setObjectName(QStringLiteral("capture.app"));
    m_app->setAccessibleName(tr("Select app from simulator"));
    m_app->setAccessibleDescription(tr("Choose which app to capture screenshots from"));
    m_languageLabel = new CaptureWidgetRowLabel(tr("Language"), m_body);
    m_language = new CaptureWidgetMenu(m_body);
    m_language->setObjectName(QStringLiteral("capture.language"));
    auto *targetLabel = new CaptureWidgetRowLabel(tr("Artboard"), m_body);
    m_mismatch = new QLabel(QStringLiteral("⚠"), targetLabel);
    m_mismatch->setObjectName(QStringLiteral("capture.deviceMismatch"));
    m_mismatch->setAccessibleName(tr("Device mismatch"));
    capturePanelColour(m_mismatch, QColor(0xff, 0xd6, 0x0a));
    // The cast needs the row label's layout to be a QHBoxLayout; a change of layout in
    // CaptureWidgetRowLabel has to be carried over here.
    static_cast<QHBoxLayout *>(targetLabel->layout())->insertWidget(1, m_mismatch);
    m_targetLabel = targetLabel;
    m_target = new CaptureWidgetMenu(m_body);
    m_target->setObjectName(QStringLiteral("capture.target"));
    m_target->setAccessibleName(tr("Select target artboard in Glimmet"));
    m_target->setAccessibleDescription(tr("Choose whether to create a new artboard or update an existing one"));
    grid->addWidget(m_appLabel, 0, 0);
    grid->addWidget(m_app, 0, 1);
    grid->addWidget(m_languageLabel, 1, 0);
    grid->addWidget(m_language, 1, 1);
    grid->addWidget(m_targetLabel, 2, 0);
    grid->addWidget(m_target, 2, 1);
    // The field column takes the spare width, so labels keep their natural size and the menus
    // stretch.
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    m_overrides = new QWidget(m_body);
    auto *overrides = new QGridLayout(m_overrides);
    overrides->setContentsMargins(0, 0, 0, 0);
    overrides->setHorizontalSpacing(10);
    overrides->setVerticalSpacing(8);
    auto *overridesDivider = new CaptureWidgetDivider(m_overrides);
    overrides->addWidget(overridesDivider, 0, 0, 1, 2);
    overrides->setRowMinimumHeight(0, 9);
    auto *overridesTitle = new CaptureWidgetSectionHeader(
        tr("Simulator Overrides"), tr("Reset"), [this] { m_content->resetSimulatorOverrides(); }, m_overrides);
    // The link exists because both an action title and an action were passed above. Without
    // either, actionLink() would be null and this line would crash.
    overridesTitle->actionLink()->setObjectName(QStringLiteral("capture.resetOverrides"));
    overrides->addWidget(overridesTitle, 1, 0, 1, 2);
    // The enumerators are stored as int. refresh() converts the selected appearance the same way,
    // so the segment is found by comparison, and onSelect casts the int back.
    m_appearance = new CaptureWidgetSegmentedControl(
        { { int(SimulatorCommands::UIAppearance::light), tr("Light"), QStringLiteral("sun.max") },
            { int(SimulatorCommands::UIAppearance::dark), tr("Dark"), QStringLiteral("moon") } },
        m_overrides);
    m_appearance->setObjectName(QStringLiteral("capture.appearance"));
    m_appearance->onSelect = [this](const QVariant &value) {
        m_content->chooseAppearance(SimulatorCommands::UIAppearance(value.toInt()));
    };
    // Seven sizes: indices 0 to 6, raw slider positions 0 to 600.
    m_textSize = new CaptureWidgetStepSlider(7, m_overrides);
    m_textSize->setObjectName(QStringLiteral("capture.textSize"));
    m_textSize->setAccessibleName(tr("Text Size"));
    // Passing over a step during a drag just stores the index and announces it, so the panel can
    // follow. The commit below comes once, when the interaction ends.
    m_textSize->onIndexChanged = [this](int index) {
        m_content->contentSizeIndex = index;
        m_content->changed();
    };
    m_textSize->onCommit = [this](int index) { m_content->commitContentSize(index); };
    m_statusBar = new CaptureWidgetMenu(m_overrides);
    m_statusBar->setObjectName(QStringLiteral("capture.statusBar"));
    // The selection id that clears the override.
    const QString noOverride = QStringLiteral("none");
    // noOverride is captured by value, as the action outlives this call. This menu and the
    // location menu are filled once per build; the app, language and target menus are refilled by
    // refresh().
    m_statusBar->items()->addAction(
        tr("None"), this, [this, noOverride] { m_content->chooseStatusBarPreset(noOverride); });
    m_statusBar->items()->addSeparator();
    // Each action keeps a copy of the preset's id, so it does not depend on the loop variable.
    for (const auto &preset : Content::statusBarPresets())
        m_statusBar->items()->addAction(
            preset.label, this, [this, id = preset.id] { m_content->chooseStatusBarPreset(id); });
    m_location = new CaptureWidgetMenu(m_overrides);
    m_location->setObjectName(QStringLiteral("capture.location"));
    m_location->items()->addAction(
        tr("None"), this, [this, noOverride] { m_content->chooseLocationPreset(noOverride); });
    m_location->items()->addSeparator();
    for (const auto &preset : Content::locationPresets())
        m_location->items()->addAction(
            preset.label, this, [this, id = preset.id] { m_content->chooseLocationPreset(id); });
    const std::pair<QString, QWidget *> overrideRows[] = { { tr("Appearance"), m_appearance },
        { tr("Text Size"), m_textSize }, { tr("Status Bar"), m_statusBar }, { tr("Location"), m_location } };
    // Rows 0 and 1 hold the divider and the section title.
    int row = 2;
    for (const auto &[title, field] : overrideRows) {
        overrides->addWidget(new CaptureWidgetRowLabel(title, m_overrides), row, 0);
        // The label above uses the same row number, so the increment belongs here, after both
        // cells of the row have their place.
        overrides->addWidget(field, row++, 1);
    }
    overrides->setColumnStretch(1, 1);
    layout->addWidget(m_overrides);

    // Without Xcode the panel can only say where to set it.
    m_configuration = new QWidget(m_body);
    auto *configuration = new QVBoxLayout(m_configuration);
    configuration->setContentsMargins(0, 0, 0, 0);
    configuration->setSpacing(8);
    auto *required = new QLabel(tr("Configuration Required"), m_configuration);
    required->setObjectName(QStringLiteral("capture.configurationRequired"));
    TextStyles::apply(required, TextStyles::Style::caption);
    QFont medium = required->font();
    medium.setWeight(QFont::Medium);
    required->setFont(medium);
    auto *configure = new QLabel(tr("Configure Xcode path in Glimmet settings."), m_configuration);
    configure->setObjectName(QStringLiteral("capture.configureXcode"));
    TextStyles::apply(configure, TextStyles::Style::callout);
    configure->setWordWrap(true);
    for (QLabel *label : { required, configure })
        capturePanelColour(label, capturePanelTint(Content::Tint::blue, palette()));
    configuration->addWidget(required);
    configuration->addWidget(configure);
    layout->addWidget(m_configuration);

    // A simulator's message can run long; two lines say enough under a 280-point panel.
    m_error = new LineLimitedLabel(2, Qt::ElideRight, m_body);
    captureWidgetSetFont(m_error, 11);
    m_error->setObjectName(QStringLiteral("capture.overrideError"));
    capturePanelColour(m_error, QColor(0xff, 0x45, 0x3a));
    layout->addWidget(m_error);

    // The layout's spacing is 12, so this adds 2 - 12 = -10 and draws the divider closer to the
    // content above it.
    layout->addSpacing(2 - layout->spacing());
    layout->addWidget(new CaptureWidgetDivider(m_body));

    m_capture = new CaptureWidgetCaptureButton(m_body);
    m_capture->setObjectName(QStringLiteral("capture.captureButton"));
    m_capture->setAccessibleDescription(tr("Take a screenshot of the simulator and add it to the selected artboard"));
    // Asks the content for its phase at the moment of the click, since the button shows the phase
    // of the last refresh and may lag behind.
    connect(m_capture, &QAbstractButton::clicked, this, [this] {
        if (m_content->capturePhase() == Content::CapturePhase::ready)
            m_content->requestCapture();
    });
    layout->addWidget(m_capture);

    // The status area: what the panel waits for, above the wordmark.
    auto *statusArea = new QVBoxLayout;
    statusArea->setSpacing(6);
    m_status = new QLabel(m_body);
    TextStyles::apply(m_status, TextStyles::Style::caption2);
    m_status->setObjectName(QStringLiteral("capture.connectionStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    // The wordmark's artwork is ours: the name set to fit its 59 × 13 frame.
    auto *wordmark = new QLabel(QStringLiteral("Glimmet"), m_body);
    wordmark->setObjectName(QStringLiteral("capture.wordmark"));
    QFont mark = wordmark->font();
    mark.setPixelSize(wordmarkHeight - 1);
    mark.setWeight(QFont::Bold);
    wordmark->setFont(mark);
    wordmark->setFixedSize(wordmarkWidth, wordmarkHeight);
    wordmark->setAlignment(Qt::AlignCenter);
    auto *fade = new QGraphicsOpacityEffect(wordmark);
    fade->setOpacity(0.6);
    wordmark->setGraphicsEffect(fade);
    wordmark->setAccessibleName(QString());
    statusArea->addWidget(m_status);
    statusArea->addWidget(wordmark, 0, Qt::AlignHCenter);
    layout->addLayout(statusArea);
    // A child added to a parent that is already visible stays hidden until it is shown, and hidden
    // widgets count for nothing in a layout's size. On a rebuild the body must therefore be shown
    // before fitToContent() measures it; on the first build it appears together with the panel.
    if (isVisible())
        m_body->show();
}

void CaptureWidgetPanel::retire()
{
    // Both callbacks hold this panel's pointer. Cancelling them before hiding means that neither
    // source starts a refresh of a retired panel.
    m_observation.cancel();
    m_windowsObservation.cancel();
    hide();
}

QString CaptureWidgetPanel::captureButtonText() const
{
    // Derived from the content's phase through the same table the button draws from, so it is
    // right even before the next refresh.
    return CaptureWidgetCaptureButton::look(m_content->capturePhase()).text;
}

void CaptureWidgetPanel::refresh()
{
    using Content = ModifiedCaptureWidgetContentView;
    const Content &c = *m_content;
    // Comes before any control is touched, because build() replaces the widgets the code below
    // points to.
    if (c.refreshID != m_builtFor)
        build();
    const auto viewModel = c.activeViewModel();
    const bool autoAttach = CaptureAutoAttachment::isEnabled();

    auto &windows = SharedCaptureWidgetWindowManager::shared();
    m_header->setContent(c.attachment.simulatorName,
        Content::headerDevices(windows.sortedAttachments(), AutoStartupManager::shared().foundSimulators()),
        c.attachment.simulatorUDID, c.simulatorOSLabel, capturePanelTint(c.headerStatusColor(), palette()));
    m_autoAttachHint->setVisible(!autoAttach);

    // The app picker: shown from two apps on.
    const bool appRow = autoAttach && c.installedApps.size() >= 2;
    m_appLabel->setVisible(appRow);
    m_app->setVisible(appRow);
    // An app without a bundle name is listed under its id, here and in the menu.
    m_app->setTitle(c.selectedApp ? c.selectedApp->bundleName.value_or(c.selectedApp->id) : tr("Select App"));
    // Stays a null image when there is no app, no icon data or data that does not decode. The
    // field then shows its placeholder square rather than no icon.
    CaptureWidgetFieldIcon appIcon;
    if (c.selectedApp && c.selectedApp->iconPNGData)
        appIcon.image.loadFromData(*c.selectedApp->iconPNGData);
    m_app->setIcon(appIcon);
    m_app->items()->clear();
    // The app is captured as a copy, as installedApps may have been replaced by the time the entry
    // is picked.
    for (const AppInfo &app : c.installedApps)
        m_app->items()->addAction(app.bundleName.value_or(app.id), this, [this, app] { m_content->chooseApp(app); });

    // The language picker, or what it waits for.
    m_languageLabel->setVisible(autoAttach);
    m_language->setVisible(autoAttach);
    // Menu, tip and accessible texts are emptied first, so the branches below set just what they
    // need and nothing lingers from an earlier state.
    m_language->items()->clear();
    m_language->setToolTip(QString());
    m_language->setAccessibleName(QString());
    m_language->setAccessibleDescription(QString());
    // Loading is tested before a missing app: while the list is still coming in, having no
    // selected app does not mean that none is installed.
    if (c.isLoadingApps || (c.selectedApp && c.selectedApp->isLoadingLocalizations)) {
        m_language->setTitle(tr("Loading..."));
        m_language->setEnabled(false);
    } else if (!c.selectedApp) {
        m_language->setTitle(tr("No app installed"));
        m_language->setToolTip(tr("Run your app on this simulator to switch its language here."));
        m_language->setEnabled(false);
    } else {
        m_language->setEnabled(true);
        m_language->setAccessibleName(tr("Select app localization"));
        m_language->setAccessibleDescription(
            tr("Choose which language to launch the app in before capturing screenshots"));
        // Used both as the title when no language is chosen and as the first menu entry, so the
        // closed field and its menu agree.
        const QString defaultLabel = capturePanelDefaultLanguage(*c.selectedApp);
        m_language->setTitle(c.selectedLocalization ? Content::languageLabel(c.selectedLocalization) : defaultLabel);
        // An empty choice stands for the default language and undoes an earlier pick.
        m_language->items()->addAction(defaultLabel, this, [this] { m_content->chooseLocalization(std::nullopt); });
        // An app whose languages are not known counts as having an empty list, which leaves the
        // default entry alone in the menu.
        for (const QString &code : c.selectedApp->localizations.value_or(QStringList()))
            m_language->items()->addAction(
                Content::languageLabel(code), this, [this, code] { m_content->chooseLocalization(code); });
    }

    m_targetLabel->setVisible(viewModel != nullptr);
    m_target->setVisible(viewModel != nullptr);
    const auto mismatch = c.deviceMismatchMessage();
    m_mismatch->setVisible(mismatch.has_value());
    // Attached on each refresh, also without a mismatch. An empty message marks the tip as
    // suppressed, which replaces the text of an earlier mismatch.
    RichTipModifier::attach(m_mismatch,
        RichTipContent { .title = mismatch.value_or(QString()), .suppressed = mismatch.value_or(QString()).isEmpty() });
    refreshTargetMenu();

    // Shown exactly when the configuration hint further down is hidden: both depend on whether an
    // Xcode path is cached.
    m_overrides->setVisible(c.xcodeURLCached.has_value());
    m_appearance->setSelection(
        c.selectedAppearance ? std::optional<QVariant>(int(*c.selectedAppearance)) : std::nullopt);
    // Harmless in the middle of a drag: setIndex() leaves a held handle where it is, and
    // onIndexChanged has already stored the same index in the content.
    m_textSize->setIndex(c.contentSizeIndex);
    m_textSize->setAccessibleDescription(Content::contentSizeLabel(c.contentSizeIndex));
    m_statusBar->setTitle(c.statusBarLabel());
    m_location->setTitle(c.locationLabel());
    m_configuration->setVisible(!c.xcodeURLCached);
    m_error->setVisible(c.overrideErrorMessage.has_value());
    m_error->setFullText(c.overrideErrorMessage.value_or(QString()));

    m_capture->setPhase(c.capturePhase());
    m_capture->setAccessibleName(c.captureAccessibilityLabel());
    RichTipModifier::attach(m_capture, RichTipContent { .title = c.captureTipText() });

    const QString statusText = c.connectionStatusText();
    // An empty text hides the label as well, so the layout keeps no gap above the wordmark.
    m_status->setVisible(c.showsConnectionStatus() && !statusText.isEmpty());
    m_status->setText(statusText);
    capturePanelColour(m_status, capturePanelTint(c.connectionStatusColor(), palette()));

    showCaptureErrorIfNeeded();
    // Last, because the height depends on the visibility and texts set above.
    fitToContent();
}

void CaptureWidgetPanel::refreshTargetMenu()
{
    using Content = ModifiedCaptureWidgetContentView;
    const Content &c = *m_content;
    const auto viewModel = c.activeViewModel();
    QString title = tr("New Artboard");
    // A choice that is not new must carry an artboard id, since it is dereferenced here. When
    // there is no view model, or the artboard is not found in it, the title falls back to
    // "Unknown".
    if (!c.targetChoice.isNew()) {
        const auto board = viewModel ? viewModel->artboard(*c.targetChoice.artboard) : nullptr;
        title = board ? board->displayTitle() : tr("Unknown");
    }
    m_target->setTitle(title);
    QMenu *menu = m_target->items();
    menu->clear();
    // Each action gets its own copy of this lambda, which is a local and gone before a click
    // arrives.
    const auto choose = [this](Content::TargetChoice choice) {
        // A hand-picked target: the next single selection on the canvas does not replace it.
        m_content->targetChoice = choice;
        m_content->userHasManuallyChangedTarget = true;
        // Takes no argument, so the choice has to be stored beforehand. changed() follows last,
        // when the content is complete again.
        m_content->applyTargetToCanvas();
        m_content->changed();
    };
    menu->addAction(tr("New Artboard"), this, [choose] { choose(Content::TargetChoice::makeNew()); });
    const auto groups = TargetArtboardGroups::languageGroups(viewModel.get());
    // Without artboards to offer, the menu holds the single entry for a new one and no dangling
    // separator.
    if (groups.empty())
        return;
    menu->addSeparator();
    for (const auto &language : groups) {
        QMenu *submenu = menu->addMenu(language.displayName);
        submenu->menuAction()->setObjectName(language.id);
        // Within a language, a disabled action serves as the heading of each group, and separators
        // stand between groups but not after the last. Groups of 3 and 1 artboards give 1 + 3 + 1
        // + 1 + 1 = 7 entries.
        for (size_t i = 0; i < language.presetGroups.size(); ++i) {
            const auto &group = language.presetGroups[i];
            submenu->addAction(group.displayName)->setEnabled(false);
            // The action remembers the artboard's id rather than the artboard, so an open menu
            // entry does not keep it alive.
            for (const auto &board : group.artboards)
                submenu->addAction(board->displayTitle(), this,
                    [choose, id = board->id()] { choose(Content::TargetChoice::existing(id)); });
            if (i + 1 < language.presetGroups.size())
                submenu->addSeparator();
        }
    }
}

void CaptureWidgetPanel::showCaptureErrorIfNeeded()
{
    // Runs on every refresh, so an alert that is already open has to stop a second one for the
    // same failure.
    if (!m_content->captureErrorMessage || m_errorAlert)
        return;
    auto *alert = new QMessageBox(
        QMessageBox::Warning, tr("Capture Failed"), m_content->captureErrorText(), QMessageBox::NoButton, this);
    alert->addButton(tr("OK"), QMessageBox::RejectRole);
    PlainTextAlerts::showAsWritten(*alert);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_errorAlert = alert;
    // Dismissing clears the failure so the alert does not come back.
    connect(alert, &QMessageBox::finished, this, [this] {
        // Reset before changed(), so that a refresh it sets off finds no message to show.
        m_content->captureErrorMessage.reset();
        m_content->changed();
    });
    // open() returns at once, unlike exec(), so the refresh that called this can go on to fit the
    // panel.
    alert->open();
}

void CaptureWidgetPanel::fitToContent()
{
    if (!layout())
        return;
    const int height = ModifiedCaptureWidgetContentView::fittedContentHeight(layout()->sizeHint().height());
    // Skips setGeometry() when the size already fits, which is the usual outcome of a refresh that
    // altered no row, and leaves the position alone.
    if (this->height() == height && width() == ModifiedCaptureWidgetContentView::panelContentWidth)
        return;
    // The panel keeps its left edge and its vertical centre.
    const QRect before = geometry();
    // Growing from 200 to 300 with the top at 100: the centre is at 199, so the new top is 199 -
    // 150 = 49.
    QRect after(
        before.left(), before.center().y() - height / 2, ModifiedCaptureWidgetContentView::panelContentWidth, height);
    // Before the panel is shown its top edge is kept instead, so a position given to it in advance
    // is not shifted by the fitting.
    if (!isVisible())
        after.moveTop(before.top());
    setGeometry(after);
}

void CaptureWidgetPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs at each show event, so also when a hidden panel is shown again, not just the first
    // time.
    m_content->handleAppear();
}

void CaptureWidgetPanel::keyPressEvent(QKeyEvent *event)
{
    // Modifiers are not looked at: Shift-Space captures as Space does.
    if (const auto direction = NavigationDirections::fromQtKey(event->key())) {
        // Taken even when navigate() finds nowhere to go, so an arrow key does not travel on to a
        // parent widget.
        event->accept();
        navigate(*direction);
        return;
    }
    if (event->key() != Qt::Key_Space) {
        QWidget::keyPressEvent(event);
        return;
    }
    const auto &current = SharedCaptureWidgetWindowManager::shared().currentAttachment();
    // With no current simulator, Space is passed on as an ordinary key.
    if (!current) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Here the key has been accepted already: with a detached simulator or no open document it is
    // swallowed and nothing is requested.
    if (!current->isAttached || !m_content->activeViewModel())
        return;
    AppAnalytics::capture(QStringLiteral("CaptureWidget.Capture.requested"),
        { { QStringLiteral("source"), QStringLiteral("spacebar") } });
    // Space posts a request for a listener to act on, where the capture button calls
    // requestCapture() on the content directly.
    CaptureWidgetCaptureRequested::post();
}

void CaptureWidgetPanel::navigate(NavigationDirection direction)
{
    const auto viewModel = m_content->activeViewModel();
    if (!viewModel)
        return;
    const auto &artboards = viewModel->artboards();
    // Captures by reference, which is fine because the test is used within this call alone. It
    // limits both searches below to artboards that can receive a capture.
    const NavigationCandidate::TargetTest isTarget
        = [&](const VXArtboard &artboard) { return CaptureWidgetTargetPolicy::isCaptureTarget(artboard, *viewModel); };
    const auto &selection = viewModel->selection();
    // With exactly one artboard selected, the search steps from it in the given direction. With
    // none or several there is no single starting point, so an entry artboard is chosen for that
    // direction. The size test also makes begin() valid to dereference.
    const std::optional<QUuid> next = selection.size() == 1
        ? NavigationCandidate::next(selection.begin()->artboardID, direction, artboards, isTarget)
        : NavigationCandidate::entryArtboard(direction, artboards, isTarget);
    if (!next)
        return;
    // The selection changes first, then the canvas is asked to focus if a callback is set, and the
    // notice goes out last, so its listeners find the new selection in place.
    ModifiedCaptureWidgetContentView::selectOnly(*viewModel, *next);
    if (const auto &focus = viewModel->focusCallback())
        focus(*next);
    CaptureWidgetNavigationPerformed { *next }.post();
}
