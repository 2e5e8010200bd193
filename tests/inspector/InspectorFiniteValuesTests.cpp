/*
 * Pushes non-finite and extreme doubles through the setters of the device, callout, hinge, text,
 * image and shape controllers, and checks after each one that the document can still be saved. A
 * table pairs a field's name with a lambda that writes it, and one loop runs every row against
 * every value. Edits are not undone in between, so each write starts from what the earlier ones
 * left behind. A new numeric field is covered by adding a row.
 */
#include "inspector/callouts/CalloutListController.h"
#include "inspector/devices/DevicesInspectorController.h"
#include "inspector/devices/DuoHingeController.h"
#include "inspector/images/ImagesShapesController.h"
#include "inspector/text/TextInspectorController.h"
#include "model/core/FiniteValues.h"
#include "model/package/GlimmetFilePayload.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <functional>
#include <limits>

namespace {

// Home with a callout on its phone, a picture and a rectangle; Detail's foldable.
class InspectorFiniteValuesTest : public UndoTest
{
public:
    void SetUp() override
    {
        openFixture();
        VXImageBlock shape = rectangle(2);
        shape.shape->fill = ImagesShapesController::defaultFill;
        // The setters address a shape by id, so the id is kept for the test to pass on.
        shapeID = shape.id;
        at(0)->appendImageBlock(shape);
        viewModel->assignSelection({ VXSelection::artboard(at(0)->id()) });
    }

    // What a save writes of every artboard reads back, and is written again the same.
    void expectSavable(const std::string &context)
    {
        // Encoding, decoding and encoding again must give the same bytes. An exception from any of
        // these becomes a recorded failure with the field and value in its text, so the remaining
        // combinations still run.
        GlimmetFilePayload payload;
        for (const auto &artboard : viewModel->artboards())
            payload.artboards.push_back(VXArtboardSnapshot::from(*artboard));
        try {
            const QByteArray bytes = payload.encoded();
            EXPECT_EQ(GlimmetFilePayload::decoded(bytes).encoded(), bytes) << context;
        } catch (const std::exception &error) {
            ADD_FAILURE() << context << ": " << error.what();
        }
        // This looks at the live artboards and not at their snapshots: a bad number that was
        // replaced on the way into the file would pass the byte comparison but be found here.
        for (const auto &artboard : viewModel->artboards())
            EXPECT_EQ(FiniteValues::nonFiniteField(*artboard), std::nullopt) << context;
    }

    QUuid shapeID;
};

} // namespace

// NaN, infinity and 1e39 (finite only as a double) typed into any numeric field of the
// device, text, image and shape inspectors: each is refused or limited, and the document
// still saves and reads back after every one of them.
TEST_F(InspectorFiniteValuesTest, EveryNumericFieldLeavesASavableDocument)
{
    const QUuid home = at(0)->id();
    const auto phone = at(0)->models().front();
    // front() on an empty list is undefined, so the callout's presence is asserted before its id
    // is taken.
    ASSERT_FALSE(phone->callouts().empty());
    const QUuid callout = phone->callouts().front().id;
    // The hinge controller needs the foldable, which is on the fourth artboard; the other
    // controllers work on Home.
    const auto duo = at(3)->models().front();
    // The rectangle from SetUp was appended behind the fixture's blocks, so the first block is
    // still the picture.
    const QUuid photo = at(0)->imageBlocks().front().id;

    DevicesInspectorController devices(viewModel, coordinator, { home });
    CalloutListController callouts(viewModel, coordinator, home, phone->id());
    DuoHingeController hinge(viewModel, coordinator, at(3)->id(), duo->id());
    TextInspectorController text(viewModel, coordinator, { home });
    // The text fields need something to write to: the controller adopts the selection, then a
    // background and a shadow are switched on. Without them the rows for background lengths and
    // for shadow 0 would have no target and would prove nothing.
    text.adoptCanvasSelection();
    text.setTextBackgroundEnabled(true, Color::black());
    text.addShadow();
    turn();
    // The last argument tells the two controllers apart: false for the one given the picture's id,
    // true for the one given the rectangle's.
    ImagesShapesController images(viewModel, coordinator, home, false);
    ImagesShapesController shapes(viewModel, coordinator, home, true);

    using Shadow = DevicesInspectorController::ShadowField;
    using Callout = CalloutListController::Field;
    // The lambdas capture the controllers by reference, so the table must not outlive them. They
    // take a double, so that no value is narrowed before it reaches the setter.
    const struct {
        const char *name;
        std::function<void(double)> write;
    } fields[] = {
        { "device position x", [&](double v) { devices.setShownPosition(0, v); } },
        { "device position z", [&](double v) { devices.setShownPosition(2, v); } },
        { "device rotation y", [&](double v) { devices.setShownRotation(1, v); } },
        { "device scale", [&](double v) { devices.setShownScale(v); } },
        { "device corner radius", [&](double v) { devices.setCornerRadius(v); } },
        { "device bezel", [&](double v) { devices.setBezelSize(v); } },
        { "shadow distance", [&](double v) { devices.setShadowPercent(Shadow::distance, v); } },
        { "shadow softness", [&](double v) { devices.setShadowPercent(Shadow::softness, v); } },
        { "shadow opacity", [&](double v) { devices.setShadowPercent(Shadow::opacity, v); } },
        { "shadow angle", [&](double v) { devices.setShadowAngle(v); } },
        { "callout magnification", [&](double v) { callouts.setFieldValue(callout, Callout::magnification, v); } },
        { "callout corner radius", [&](double v) { callouts.setFieldValue(callout, Callout::cornerRadius, v); } },
        { "callout scale", [&](double v) { callouts.setFieldValue(callout, Callout::scale, v); } },
        { "callout border width", [&](double v) { callouts.setFieldValue(callout, Callout::borderWidth, v); } },
        { "callout position x", [&](double v) { callouts.setPosition(callout, 0, v); } },
        { "hinge angle", [&](double v) { hinge.setAngle(v); } },
        { "font size", [&](double v) { text.setDisplayedFontSize(v); } },
        { "line height", [&](double v) { text.setLineHeight(v); } },
        { "from top", [&](double v) { text.setFromTop(v); } },
        { "side padding", [&](double v) { text.setSidePadding(v); } },
        { "left padding", [&](double v) { text.setLeftPadding(v); } },
        { "right padding", [&](double v) { text.setRightPadding(v); } },
        { "stroke width",
            [&](double v) {
                // The stroke width goes in as text and takes effect on commit. QString::number
                // turns the values into strings such as "nan", "inf" and "1e+39", so this row also
                // covers the parsing.
                text.setStrokeWidthInput(QString::number(v));
                text.commitStrokeWidthInput(false);
            } },
        { "text shadow",
            [&](double v) {
                // The same value goes into all three numbers of the shadow at once; 0 is the index
                // of the shadow added above.
                text.updateShadow({ Color::black(), v, v, v }, 0);
            } },
        { "background padding",
            [&](double v) { text.setBackgroundLength(&VXTextBackground::hPadding, v, QStringLiteral("Padding")); } },
        { "background corner",
            [&](double v) {
                // The member pointer chooses the length to write, so one setter serves both
                // padding and corner radius.
                text.setBackgroundLength(&VXTextBackground::cornerRadius, v, QStringLiteral("Corner Radius"));
            } },
        { "image x", [&](double v) { images.setTransform(photo, &VXImageBlock::xPct, v, QStringLiteral("Move")); } },
        { "image scale",
            [&](double v) { images.setTransform(photo, &VXImageBlock::scalePct, v, QStringLiteral("Resize")); } },
        { "image opacity",
            [&](double v) { images.setTransform(photo, &VXImageBlock::opacity, v, QStringLiteral("Opacity")); } },
        { "image rotation",
            [&](double v) { images.setTransform(photo, &VXImageBlock::rotationDeg, v, QStringLiteral("Rotate")); } },
        { "shape border width", [&](double v) { shapes.setBorderWidth(shapeID, v); } },
        { "shape corner radius", [&](double v) { shapes.setCornerRadius(shapeID, v); } },
        { "shape width", [&](double v) { shapes.setShapeWidth(shapeID, v); } },
        { "shape height", [&](double v) { shapes.setShapeHeight(shapeID, v); } },
    };
    // NaN compares false with everything, so a limit built from plain comparisons can let it
    // through. 1e39 lies above the largest float, about 3.4e38. 1e308 still fits a double, but
    // doubling it overflows. 4.9e-324 is the smallest positive double and becomes zero as a float,
    // which matters wherever a value is divided by.
    const double values[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 1e39, -1e39, 1e308, -1e308, 4.9e-324 };
    for (const auto &field : fields) {
        for (const double value : values) {
            field.write(value);
            turn();
            // The check runs after every single write, so a failure names the value that caused
            // it. std::to_string prints six decimals: 4.9e-324 appears as 0.000000, and 1e308 as a
            // number of more than 300 digits.
            expectSavable(std::string(field.name) + " " + std::to_string(value));
        }
    }
}
