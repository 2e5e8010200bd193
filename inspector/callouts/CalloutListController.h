#pragma once

#include "model/devices/VXCallout.h"
#include "model/devices/VXScreenRole.h"
#include "platform/SimdTypes.h"

#include <QString>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class UndoCoordinator;
class VXCanvasViewModel;
class VXModelInstance;

// The callouts group of one device without its widgets: which callout is selected, the
// verbs of the list (add, re-crop, remove, copy a style to every callout, keep a style as
// the default) and the selected callout's style and position values.
class CalloutListController
{
public:
    // A pending crop of a new callout on one display of the device.
    struct ScreenRequest {
        QUuid id = QUuid::createUuid();
        VXScreenRole role = VXScreenRole::primary;
        QUrl imageURL;
    };

    // The numeric style values, in the editor's order.
    enum class Field { magnification, cornerRadius, scale, borderWidth };
    struct FieldRow {
        Field field;
        const char *title;
        double lower;
        double upper;
        double arrowStep;
        const char *placeholder;
        int fractionDigits;
    };
    [[nodiscard]] static const std::vector<FieldRow> &fieldRows();

    CalloutListController(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QUuid artboardID, QUuid modelID);

    [[nodiscard]] std::shared_ptr<VXModelInstance> device() const;
    [[nodiscard]] std::vector<VXCallout> callouts() const;
    [[nodiscard]] std::optional<VXCallout> callout(const QUuid &id) const;

    [[nodiscard]] const std::optional<QUuid> &selectedCalloutID() const { return m_selected; }
    [[nodiscard]] std::optional<VXCallout> selectedCallout() const;
    void select(const std::optional<QUuid> &id) { m_selected = id; }
    // The group appears: the first callout when nothing is selected.
    void showGroup();
    // The number of callouts changed: a selection that points nowhere moves to the first.
    void repairCalloutSelection();

    // The device's picture for a callout's display exists; a cover callout only counts
    // on the foldable.
    [[nodiscard]] bool sourceImageAvailable(const VXCallout &callout) const;
    [[nodiscard]] bool isFoldable() const;
    // "Inner" for the main display, "Cover" for the foldable's outer one.
    [[nodiscard]] static QString displayLabel(VXScreenRole role);
    // The list's height in points: a row of 36 each, at least 44 and at most 120.
    [[nodiscard]] static int listHeight(int calloutCount);

    // None when the device has no picture for that display (or a cover on another device).
    [[nodiscard]] std::optional<ScreenRequest> requestNewCallout(VXScreenRole role) const;
    // The sheet's callout, styled by the saved default and raised to the device's floor,
    // added as "Add Callout" and selected.
    void addCallout(VXCallout callout, const ScreenRequest &request);
    // A re-cropped callout: its region and picture only, one "Edit Callout" step.
    void updateCalloutRegion(const VXCallout &edited);
    void deleteCallout(const QUuid &id);
    // One "Copy Callout Style to All" step over every base artboard's callouts.
    void copyCalloutStyleToAll(const QUuid &id);
    void saveDefaultCalloutStyle(const QUuid &id);

    // The style values: each burst of changes of one callout is one "Edit Callout" step.
    [[nodiscard]] double fieldValue(const QUuid &id, Field field) const;
    void setFieldValue(const QUuid &id, Field field, double value);
    [[nodiscard]] VXCalloutBorderStyle borderStyle(const QUuid &id) const;
    void setBorderStyle(const QUuid &id, VXCalloutBorderStyle style);
    [[nodiscard]] Color borderColor(const QUuid &id) const;
    void setBorderColor(const QUuid &id, const Color &color);

    // The callout's offset as a fraction of its screen, axis 0 x and 1 y; writes clamp to
    // ±0.5 and merge into "Move Callout".
    [[nodiscard]] double position(const QUuid &id, int axis) const;
    void setPosition(const QUuid &id, int axis, double value);

private:
    void writeCallout(const QUuid &id, const std::function<void(VXCallout &)> &change);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QUuid m_artboardID;
    QUuid m_modelID;
    std::optional<QUuid> m_selected;
};
