/*
 * Reports when this application gains or loses activation and when the user sends it input, all
 * drawn from Qt's own state and event stream. observe() ties the state connection and an
 * application-wide event filter to one context object, and the Cancellable it returns deletes that
 * object, which ends both. The queries read Qt's state at the moment of the call, and the
 * frontmost application is either this one or unknown.
 */
#include "platform/gui/QtApplicationActivation.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>

namespace {

// Sees every input event delivered to this application and lets each through.
class InputWatcher final : public QObject
{
public:
    explicit InputWatcher(std::function<void()> ping)
        : m_ping(std::move(ping))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        // A key that triggers a shortcut arrives as this event and need not be followed by a
        // KeyPress, so it is counted here too.
        case QEvent::ShortcutOverride:
            // Delivered once to the window before its widgets, so a ping per event.
            if (watched && watched->isWindowType() && m_ping)
                m_ping();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> m_ping;
};

} // namespace

std::shared_ptr<QtApplicationActivation> QtApplicationActivation::make()
{
    return std::make_shared<QtApplicationActivation>();
}

bool QtApplicationActivation::isApplicationActive() const
{
    return qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

std::optional<ApplicationActivation::Application> QtApplicationActivation::frontmostApplication() const
{
    if (!isApplicationActive())
        return std::nullopt;
    return Application { ownBundleIdentifier(), QGuiApplication::applicationDisplayName() };
}

std::optional<QString> QtApplicationActivation::ownBundleIdentifier() const
{
    return bundleIdentifier;
}

Cancellable QtApplicationActivation::observe(Handlers handlers)
{
    // With no application object there is nothing to connect to, and the caller gets an empty
    // Cancellable.
    if (!qGuiApp)
        return {};
    auto *context = new QObject;
    // The state at the time of observing is the starting point, so it is not itself reported. A
    // change from inactive to hidden calls neither handler, since neither side of it is active.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, context,
        [handlers, previous = QGuiApplication::applicationState()](Qt::ApplicationState state) mutable {
            const bool wasActive = previous == Qt::ApplicationActive;
            previous = state;
            if (state == Qt::ApplicationActive && !wasActive && handlers.didBecomeActive)
                handlers.didBecomeActive();
            else if (state != Qt::ApplicationActive && wasActive && handlers.didResignActive)
                handlers.didResignActive();
        });
    auto *watcher = new InputWatcher(handlers.userInput);
    watcher->setParent(context);
    qGuiApp->installEventFilter(watcher);
    return Cancellable([context] { delete context; });
}
