#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;
struct CanvasViewState;

// Brings one artboard or several into view: the camera glides to centre one, or fits
// several. A request made before the view has a usable size waits for it; a newer
// request replaces a waiting one. The canvas view owns one. Main thread only.
class CanvasArtboardFocus
{
public:
    struct Host {
        // The artboard's screenshot group is shown first.
        std::function<void()> showPreferredGroup;
        // A title drag that has not been let go is dropped before the camera moves.
        std::function<void()> cancelReorder;
        std::function<std::vector<std::shared_ptr<VXArtboard>>()> shownArtboards;
        std::function<void(const QRectF &worldRect)> flyToFit;
        std::function<void()> updateFrameTimer;
    };

    // Too small to centre or fit anything in, as before the first layout.
    [[nodiscard]] static bool isUsable(QSizeF viewSize) { return viewSize.width() > 2 && viewSize.height() > 2; }

    CanvasArtboardFocus(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state, Host host);

    void focus(const QUuid &id);
    void focus(const QList<QUuid> &ids);
    // The waiting request, once the view has a usable size.
    void replay();

private:
    using Request = std::variant<QUuid, QList<QUuid>>;

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    CanvasViewState &m_state;
    Host m_host;
    std::optional<Request> m_pending;
};
