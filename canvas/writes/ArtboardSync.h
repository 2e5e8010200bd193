#pragma once

#include <optional>

class VXArtboard;
class VXCanvasViewModel;

// The last step of every write: an artboard written by the caller reaches its render board
// and the change stream here, once.
class ArtboardSync
{
public:
    explicit ArtboardSync(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Which artboards a change notice names: bases alone (their variants follow them), or
    // every artboard.
    enum class Announce { bases, every };
    // A write that should not be announced at all is synced with `announce` empty.
    void syncAndAnnounce(const VXArtboard &artboard, std::optional<Announce> announce = Announce::bases) const;

private:
    VXCanvasViewModel &m_viewModel;
};
