#pragma once

#include <QWidget>
#include <functional>

class CreativeAssetEmptyState;
class QLabel;
class QProgressBar;
class StudioPlaceholder;
class StudioToastView;
class VXStudioView;

// The studio's middle column: the canvas, the metadata editor, the creative empty
// state, the loading overlay and the toast, over one another. Only the canvas stays in
// the tree in every mode, so it keeps its own state while another layer covers it.
class StudioCanvasColumn : public QWidget
{
    Q_OBJECT

public:
    // The canvas view is adopted; the creative empty state's "Create Blank" and "Cancel";
    // the metadata mode's pane, made each time the mode opens (a placeholder when unset).
    StudioCanvasColumn(QWidget *canvasView, std::function<void()> onCreateBlank, std::function<void()> onCancel,
        std::function<QWidget *(QWidget *parent)> makeMetadataEditor, QWidget *parent);

    // Where the toast's capsule sits: in from the trailing edge and up from the bottom.
    static constexpr int toastTrailingInset = 12;
    static constexpr int toastBottomInset = 56;

    // Shows the layers the studio's state calls for.
    void refreshLayers(const VXStudioView &studio);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutLayers();

    QWidget *canvas;
    std::function<QWidget *(QWidget *parent)> makeMetadataEditor;
    // The placeholder, or the pane while the mode is open.
    QWidget *metadata = nullptr;
    CreativeAssetEmptyState *creative;
    QWidget *loading;
    QLabel *loadingStatus = nullptr;
    QProgressBar *progress = nullptr;
    QLabel *percent = nullptr;
    StudioToastView *toast;
    bool toastShown = false;
};
