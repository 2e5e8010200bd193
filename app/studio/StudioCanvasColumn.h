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
    // The canvas view is adopted; the creative empty state's "Create Blank" and "Cancel".
    StudioCanvasColumn(
        QWidget *canvasView, std::function<void()> onCreateBlank, std::function<void()> onCancel, QWidget *parent);

    // Shows the layers the studio's state calls for.
    void refreshLayers(const VXStudioView &studio);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutLayers();

    QWidget *canvas;
    StudioPlaceholder *metadata;
    CreativeAssetEmptyState *creative;
    QWidget *loading;
    QLabel *loadingStatus = nullptr;
    QProgressBar *progress = nullptr;
    QLabel *percent = nullptr;
    StudioToastView *toast;
};
