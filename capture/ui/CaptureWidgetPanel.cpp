#include "capture/ui/CaptureWidgetPanel.h"

#include "canvas/CaptureAutoAttachment.h"
#include "canvas/NavigationCandidate.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/VXSelection.h"
#include "capture/AutoStartupManager.h"
#include "capture/CaptureWidgetTargetPolicy.h"
#include "capture/ModifiedCaptureWidgetContentView.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "model/core/VXArtboard.h"
#include "platform/AppAnalytics.h"
#include "platform/NotificationCenter.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QColor capturePanelTint(ModifiedCaptureWidgetContentView::Tint tint, const QPalette &palette)
{
    using Tint = ModifiedCaptureWidgetContentView::Tint;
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
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QLabel *capturePanelSmallText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

} // namespace

CaptureWidgetPanel::CaptureWidgetPanel(std::shared_ptr<ModifiedCaptureWidgetContentView> content, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_content(std::move(content))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(ModifiedCaptureWidgetContentView::panelContentWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    // The header: status dot, the simulator menu and its OS.
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    m_dot = new QLabel(QStringLiteral("●"), this);
    m_dot->setObjectName(QStringLiteral("capture.statusDot"));
    m_simulatorMenu = new QToolButton(this);
    m_simulatorMenu->setObjectName(QStringLiteral("capture.simulatorMenu"));
    m_simulatorMenu->setPopupMode(QToolButton::InstantPopup);
    m_simulatorMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_simulatorMenu->setFocusPolicy(Qt::NoFocus);
    m_simulatorMenu->setMenu(new QMenu(m_simulatorMenu));
    m_osLabel = capturePanelSmallText(QString(), this);
    m_osLabel->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(m_dot);
    header->addWidget(m_simulatorMenu, 1);
    header->addWidget(m_osLabel);
    layout->addLayout(header);

    m_autoAttachHint = capturePanelSmallText(tr("Enable auto-attachment in settings"), this);
    m_autoAttachHint->setAlignment(Qt::AlignCenter);
    m_autoAttachHint->setWordWrap(true);
    capturePanelColour(m_autoAttachHint, capturePanelTint(ModifiedCaptureWidgetContentView::Tint::blue, palette()));
    layout->addWidget(m_autoAttachHint);

    // The settings grid.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    m_appLabel = new QLabel(tr("App"), this);
    m_app = new QComboBox(this);
    m_app->setObjectName(QStringLiteral("capture.app"));
    connect(m_app, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && size_t(index) < m_content->installedApps.size())
            m_content->chooseApp(m_content->installedApps[size_t(index)]);
    });
    m_languageLabel = new QLabel(tr("Language"), this);
    m_language = new QComboBox(this);
    m_language->setObjectName(QStringLiteral("capture.language"));
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        const QVariant code = m_language->itemData(index);
        m_content->chooseLocalization(code.isNull() ? std::nullopt : std::optional(code.toString()));
    });
    auto *targetLabel = new QWidget(this);
    auto *targetLabelRow = new QHBoxLayout(targetLabel);
    targetLabelRow->setContentsMargins(0, 0, 0, 0);
    targetLabelRow->setSpacing(4);
    m_mismatch = new QLabel(QStringLiteral("⚠"), targetLabel);
    m_mismatch->setObjectName(QStringLiteral("capture.deviceMismatch"));
    m_mismatch->setAccessibleName(tr("Device mismatch"));
    capturePanelColour(m_mismatch, QColor(0xff, 0xd6, 0x0a));
    targetLabelRow->addWidget(m_mismatch);
    targetLabelRow->addWidget(new QLabel(tr("Artboard"), targetLabel));
    m_targetLabel = targetLabel;
    m_target = new QComboBox(this);
    m_target->setObjectName(QStringLiteral("capture.target"));
    connect(m_target, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_target->itemData(index);
        m_content->targetChoice = id.isNull() ? ModifiedCaptureWidgetContentView::TargetChoice::makeNew()
                                              : ModifiedCaptureWidgetContentView::TargetChoice::existing(id.toUuid());
        m_content->userHasManuallyChangedTarget = true;
        m_content->applyTargetToCanvas();
        m_content->changed();
    });
    grid->addWidget(m_appLabel, 0, 0);
    grid->addWidget(m_app, 0, 1);
    grid->addWidget(m_languageLabel, 1, 0);
    grid->addWidget(m_language, 1, 1);
    grid->addWidget(m_targetLabel, 2, 0);
    grid->addWidget(m_target, 2, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    // The simulator overrides, once Xcode is known.
    m_overrides = new QWidget(this);
    auto *overrides = new QGridLayout(m_overrides);
    overrides->setContentsMargins(0, 4, 0, 4);
    overrides->setHorizontalSpacing(10);
    overrides->setVerticalSpacing(8);
    auto *overridesTitle = capturePanelSmallText(tr("Simulator Overrides"), m_overrides);
    auto *reset = new QPushButton(tr("Reset"), m_overrides);
    reset->setObjectName(QStringLiteral("capture.resetOverrides"));
    reset->setFlat(true);
    reset->setFocusPolicy(Qt::NoFocus);
    connect(reset, &QPushButton::clicked, this, [this] { m_content->resetSimulatorOverrides(); });
    overrides->addWidget(overridesTitle, 0, 0);
    overrides->addWidget(reset, 0, 1, Qt::AlignRight);
    m_appearance = new QComboBox(m_overrides);
    m_appearance->setObjectName(QStringLiteral("capture.appearance"));
    m_appearance->addItem(tr("Light"), int(SimulatorCommands::UIAppearance::light));
    m_appearance->addItem(tr("Dark"), int(SimulatorCommands::UIAppearance::dark));
    connect(m_appearance, &QComboBox::activated, this, [this](int index) {
        m_content->chooseAppearance(SimulatorCommands::UIAppearance(m_appearance->itemData(index).toInt()));
    });
    m_textSize = new QComboBox(m_overrides);
    m_textSize->setObjectName(QStringLiteral("capture.textSize"));
    for (int i = 0; i <= 6; ++i)
        m_textSize->addItem(ModifiedCaptureWidgetContentView::contentSizeLabel(i));
    connect(m_textSize, &QComboBox::activated, this, [this](int index) { m_content->commitContentSize(index); });
    m_statusBar = new QComboBox(m_overrides);
    m_statusBar->setObjectName(QStringLiteral("capture.statusBar"));
    // The selection id that clears the override.
    const QString noOverride = QStringLiteral("none");
    m_statusBar->addItem(tr("None"), noOverride);
    for (const auto &preset : ModifiedCaptureWidgetContentView::statusBarPresets())
        m_statusBar->addItem(preset.label, preset.id);
    connect(m_statusBar, &QComboBox::activated, this,
        [this](int index) { m_content->chooseStatusBarPreset(m_statusBar->itemData(index).toString()); });
    m_location = new QComboBox(m_overrides);
    m_location->setObjectName(QStringLiteral("capture.location"));
    m_location->addItem(tr("None"), noOverride);
    for (const auto &preset : ModifiedCaptureWidgetContentView::locationPresets())
        m_location->addItem(preset.label, preset.id);
    connect(m_location, &QComboBox::activated, this,
        [this](int index) { m_content->chooseLocationPreset(m_location->itemData(index).toString()); });
    const std::pair<QString, QComboBox *> overrideRows[] = { { tr("Appearance"), m_appearance },
        { tr("Text Size"), m_textSize }, { tr("Status Bar"), m_statusBar }, { tr("Location"), m_location } };
    int row = 1;
    for (const auto &[title, field] : overrideRows) {
        overrides->addWidget(new QLabel(title, m_overrides), row, 0);
        overrides->addWidget(field, row++, 1);
    }
    overrides->setColumnStretch(1, 1);
    layout->addWidget(m_overrides);

    // Without Xcode the panel can only say where to set it.
    m_configuration = new QWidget(this);
    auto *configuration = new QVBoxLayout(m_configuration);
    configuration->setContentsMargins(0, 0, 0, 0);
    configuration->setSpacing(8);
    auto *required = capturePanelSmallText(tr("Configuration Required"), m_configuration);
    auto *configure = new QLabel(tr("Configure Xcode path in Glimmet settings."), m_configuration);
    configure->setWordWrap(true);
    for (QLabel *label : { required, configure })
        capturePanelColour(label, capturePanelTint(ModifiedCaptureWidgetContentView::Tint::blue, palette()));
    configuration->addWidget(required);
    configuration->addWidget(configure);
    layout->addWidget(m_configuration);

    m_error = capturePanelSmallText(QString(), this);
    m_error->setObjectName(QStringLiteral("capture.overrideError"));
    m_error->setWordWrap(true);
    capturePanelColour(m_error, QColor(0xff, 0x45, 0x3a));
    layout->addWidget(m_error);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);

    m_capture = new QPushButton(this);
    m_capture->setObjectName(QStringLiteral("capture.captureButton"));
    m_capture->setFocusPolicy(Qt::NoFocus);
    m_capture->setAccessibleDescription(tr("Take a screenshot of the simulator and add it to the selected artboard"));
    connect(m_capture, &QPushButton::clicked, this, [this] {
        if (m_content->capturePhase() == ModifiedCaptureWidgetContentView::CapturePhase::ready)
            m_content->requestCapture();
    });
    layout->addWidget(m_capture);

    // The status area: what the panel waits for, above the wordmark.
    auto *statusArea = new QVBoxLayout;
    statusArea->setSpacing(6);
    m_status = capturePanelSmallText(QString(), this);
    m_status->setObjectName(QStringLiteral("capture.connectionStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    auto *wordmark = new QLabel(QStringLiteral("Glimmet"), this);
    wordmark->setAlignment(Qt::AlignCenter);
    auto *fade = new QGraphicsOpacityEffect(wordmark);
    fade->setOpacity(0.6);
    wordmark->setGraphicsEffect(fade);
    wordmark->setAccessibleName(QString());
    statusArea->addWidget(m_status);
    statusArea->addWidget(wordmark);
    layout->addLayout(statusArea);

    m_observation = m_content->observation().observe({}, [this](ObservationKey, ObservationRegistrar::Phase phase) {
        if (phase == ObservationRegistrar::Phase::DidSet)
            refresh();
    });
    m_windowsObservation
        = SharedCaptureWidgetWindowManager::shared().currentAttachmentChanged().subscribe([this](bool) { refresh(); });
    refresh();
}

CaptureWidgetPanel::~CaptureWidgetPanel() = default;

QString CaptureWidgetPanel::captureButtonText() const
{
    switch (m_content->capturePhase()) {
    case ModifiedCaptureWidgetContentView::CapturePhase::capturing:
        return tr("Capturing…");
    case ModifiedCaptureWidgetContentView::CapturePhase::added:
        return tr("Added");
    case ModifiedCaptureWidgetContentView::CapturePhase::ready:
        return tr("Capture");
    case ModifiedCaptureWidgetContentView::CapturePhase::unavailable:
        break;
    }
    return tr("Unavailable");
}

void CaptureWidgetPanel::refresh()
{
    const ModifiedCaptureWidgetContentView &c = *m_content;
    const auto viewModel = c.activeViewModel();
    const bool autoAttach = CaptureAutoAttachment::isEnabled();

    capturePanelColour(m_dot, capturePanelTint(c.headerStatusColor(), palette()));
    m_simulatorMenu->setText(c.attachment.simulatorName);
    QMenu *menu = m_simulatorMenu->menu();
    menu->clear();
    auto &windows = SharedCaptureWidgetWindowManager::shared();
    for (const auto &device : ModifiedCaptureWidgetContentView::headerDevices(
             windows.sortedAttachments(), AutoStartupManager::shared().foundSimulators())) {
        QAction *action = menu->addAction(device.name);
        action->setCheckable(true);
        action->setChecked(device.id == c.attachment.simulatorUDID);
        connect(action, &QAction::triggered, this,
            [id = device.id] { SharedCaptureWidgetWindowManager::shared().selectSimulator(id); });
    }
    m_osLabel->setText(c.simulatorOSLabel.value_or(QString()));
    m_osLabel->setVisible(c.simulatorOSLabel.has_value());
    m_autoAttachHint->setVisible(!autoAttach);

    const bool appRow = autoAttach && c.installedApps.size() >= 2;
    m_appLabel->setVisible(appRow);
    m_app->setVisible(appRow);
    {
        const QSignalBlocker block(m_app);
        m_app->clear();
        for (const AppInfo &app : c.installedApps) {
            m_app->addItem(app.bundleName.value_or(app.id), app.id);
            if (!app.iconPNGData)
                continue;
            QPixmap icon;
            if (icon.loadFromData(*app.iconPNGData, "PNG"))
                m_app->setItemIcon(m_app->count() - 1, QIcon(icon));
        }
        m_app->setCurrentIndex(c.selectedApp ? m_app->findData(c.selectedApp->id) : -1);
    }
    m_languageLabel->setVisible(autoAttach);
    m_language->setVisible(autoAttach);
    {
        const QSignalBlocker block(m_language);
        m_language->clear();
        m_language->setToolTip(QString());
        if (c.isLoadingApps || (c.selectedApp && c.selectedApp->isLoadingLocalizations)) {
            m_language->addItem(tr("Loading..."));
            m_language->setEnabled(false);
        } else if (!c.selectedApp) {
            m_language->addItem(tr("No app installed"));
            m_language->setToolTip(tr("Run your app on this simulator to switch its language here."));
            m_language->setEnabled(false);
        } else {
            m_language->setEnabled(true);
            m_language->addItem(ModifiedCaptureWidgetContentView::languageLabel(std::nullopt), QVariant());
            for (const QString &code : c.selectedApp->localizations.value_or(QStringList()))
                m_language->addItem(ModifiedCaptureWidgetContentView::languageLabel(code), code);
            m_language->setCurrentIndex(
                c.selectedLocalization ? std::max(0, m_language->findData(*c.selectedLocalization)) : 0);
        }
    }

    m_targetLabel->setVisible(viewModel != nullptr);
    m_target->setVisible(viewModel != nullptr);
    const auto mismatch = c.deviceMismatchMessage();
    m_mismatch->setVisible(mismatch.has_value());
    m_mismatch->setToolTip(mismatch.value_or(QString()));
    {
        const QSignalBlocker block(m_target);
        m_target->clear();
        m_target->addItem(tr("New Artboard"), QVariant());
        if (viewModel) {
            for (const auto &board : viewModel->artboards())
                m_target->addItem(board->displayTitle(), board->id());
        }
        m_target->setCurrentIndex(
            c.targetChoice.isNew() ? 0 : std::max(0, m_target->findData(*c.targetChoice.artboard)));
    }

    m_overrides->setVisible(c.xcodeURLCached.has_value());
    {
        const QSignalBlocker a(m_appearance), t(m_textSize), s(m_statusBar), l(m_location);
        m_appearance->setCurrentIndex(c.selectedAppearance ? m_appearance->findData(int(*c.selectedAppearance)) : -1);
        m_textSize->setCurrentIndex(c.contentSizeIndex);
        m_statusBar->setCurrentIndex(std::max(0, m_statusBar->findData(c.selectedStatusBarPresetID)));
        m_location->setCurrentIndex(std::max(0, m_location->findData(c.selectedLocationPresetID)));
    }
    m_configuration->setVisible(!c.xcodeURLCached);
    m_error->setVisible(c.overrideErrorMessage.has_value());
    m_error->setText(c.overrideErrorMessage.value_or(QString()));

    m_capture->setText(captureButtonText());
    m_capture->setEnabled(c.capturePhase() == ModifiedCaptureWidgetContentView::CapturePhase::ready);
    m_capture->setAccessibleName(c.captureAccessibilityLabel());
    m_capture->setToolTip(c.captureTipText());

    const QString statusText = c.connectionStatusText();
    m_status->setVisible(c.showsConnectionStatus() && !statusText.isEmpty());
    m_status->setText(statusText);
    capturePanelColour(m_status, capturePanelTint(c.connectionStatusColor(), palette()));

    showCaptureErrorIfNeeded();
    fitToContent();
}

void CaptureWidgetPanel::showCaptureErrorIfNeeded()
{
    if (!m_content->captureErrorMessage || m_errorAlert)
        return;
    auto *alert = new QMessageBox(
        QMessageBox::Warning, tr("Capture Failed"), m_content->captureErrorText(), QMessageBox::NoButton, this);
    alert->addButton(tr("OK"), QMessageBox::RejectRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_errorAlert = alert;
    // Dismissing clears the failure so the alert does not come back.
    connect(alert, &QMessageBox::finished, this, [this] {
        m_content->captureErrorMessage.reset();
        m_content->changed();
    });
    alert->open();
}

void CaptureWidgetPanel::fitToContent()
{
    if (!layout())
        return;
    const int height = ModifiedCaptureWidgetContentView::fittedContentHeight(layout()->sizeHint().height());
    if (this->height() == height && width() == ModifiedCaptureWidgetContentView::panelContentWidth)
        return;
    // The panel keeps its left edge and its vertical centre.
    const QRect before = geometry();
    QRect after(
        before.left(), before.center().y() - height / 2, ModifiedCaptureWidgetContentView::panelContentWidth, height);
    if (!isVisible())
        after.moveTop(before.top());
    setGeometry(after);
}

void CaptureWidgetPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_content->handleAppear();
}

void CaptureWidgetPanel::keyPressEvent(QKeyEvent *event)
{
    // Modifiers are not looked at: Shift-Space captures as Space does.
    if (const auto direction = NavigationDirections::fromQtKey(event->key())) {
        event->accept();
        navigate(*direction);
        return;
    }
    if (event->key() != Qt::Key_Space) {
        QWidget::keyPressEvent(event);
        return;
    }
    const auto &current = SharedCaptureWidgetWindowManager::shared().currentAttachment();
    if (!current) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!current->isAttached || !m_content->activeViewModel())
        return;
    AppAnalytics::capture(QStringLiteral("CaptureWidget.Capture.requested"),
        { { QStringLiteral("source"), QStringLiteral("spacebar") } });
    NotificationCenter::defaultCenter().post(ModifiedCaptureWidgetContentView::captureRequestedNotification);
}

void CaptureWidgetPanel::navigate(NavigationDirection direction)
{
    const auto viewModel = m_content->activeViewModel();
    if (!viewModel)
        return;
    const auto &artboards = viewModel->artboards();
    const NavigationCandidate::TargetTest isTarget
        = [&](const VXArtboard &artboard) { return CaptureWidgetTargetPolicy::isCaptureTarget(artboard, *viewModel); };
    const auto &selection = viewModel->selection();
    const std::optional<QUuid> next = selection.size() == 1
        ? NavigationCandidate::next(selection.begin()->artboardID, direction, artboards, isTarget)
        : NavigationCandidate::entryArtboard(direction, artboards, isTarget);
    if (!next)
        return;
    viewModel->assignSelection({ VXSelection::artboard(*next) });
    if (const auto &focus = viewModel->focusCallback())
        focus(*next);
    NotificationCenter::defaultCenter().post(
        navigationPerformedNotification, nullptr, { { QStringLiteral("object"), QVariant::fromValue(*next) } });
}
