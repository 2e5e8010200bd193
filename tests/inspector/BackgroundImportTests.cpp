/*
 * Checks that putting a picture behind an artboard is one undoable step, and that a refused,
 * broken or cancelled file leaves no unwanted trace. Two tests call BackgroundImageImport::start()
 * directly; two go through AppearanceSection, one clicking its button and one reading its note.
 * The import hands its result to a callback, so a test waits in settle() before it reads the
 * artboard or the undo stack. The fixture selects the first artboard and writes a real PNG into a
 * temporary folder that lives as long as the test.
 */
#include "canvas/undo/SelectionOperations.h"
#include "inspector/background/BackgroundImageImport.h"
#include "inspector/background/ui/AppearanceSection.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

namespace {

class BackgroundImportTest : public UndoTest
{
public:
    void SetUp() override
    {
        openFixture();
        viewModel->assignSelection({ VXSelection::artboard(at(0)->id()) });
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(files.filePath(QStringLiteral("backdrop.png")), "PNG"));
    }
    // Builds the URL without looking at the disk, so a test can name a file that nobody wrote, as
    // with notes.tiff below.
    QUrl file(const char *name) const { return QUrl::fromLocalFile(files.filePath(QLatin1String(name))); }
    static bool showsImage(const VXArtboard &artboard)
    {
        return std::holds_alternative<VXArtboardBackgroundStyle::Image>(artboard.backgroundStyle().value);
    }

    QTemporaryDir files;
};

} // namespace

TEST_F(BackgroundImportTest, AnImportedBackgroundIsOneStepThatRedoBringsBack)
{
    const auto before = DocumentState::of(*viewModel);
    // Stays empty until the callback runs, which keeps "not finished yet" apart from "finished and
    // failed".
    std::optional<bool> applied;
    BackgroundImageImport::start(
        viewModel, coordinator, { at(0)->id() }, { file("backdrop.png") }, [&](bool ok) { applied = ok; });
    ASSERT_TRUE(settle([&] { return applied.has_value(); }));
    ASSERT_TRUE(*applied);
    ASSERT_TRUE(showsImage(*at(0)));
    // A copy, taken before the undo replaces the artboard's style, so the redo can be compared
    // with the very same image reference.
    const auto imported = at(0)->backgroundStyle();
    EXPECT_EQ(coordinator->undoActionName(), "Background Image");

    coordinator->undo();
    turn();
    EXPECT_DOCUMENT(*viewModel, before);
    // One undo has emptied the stack, so the import registered a single step.
    EXPECT_FALSE(coordinator->canUndo());
    coordinator->redo();
    turn();
    EXPECT_EQ(at(0)->backgroundStyle(), imported);
    EXPECT_FALSE(showsImage(*at(2))) << "only the edited artboard";
}

TEST_F(BackgroundImportTest, AFailedImportRegistersOnlyTheFillModeChange)
{
    // A refused file on a colour background: nothing to record.
    std::optional<bool> applied;
    BackgroundImageImport::start(
        viewModel, coordinator, { at(0)->id() }, { file("notes.tiff") }, [&](bool ok) { applied = ok; });
    ASSERT_TRUE(settle([&] { return applied.has_value(); }));
    EXPECT_FALSE(*applied);
    EXPECT_FALSE(coordinator->canUndo());

    // A broken file over an image shown to fit: the switch to fill is the whole step.
    at(0)->setBackgroundStyle(
        VXArtboardBackgroundStyle::image(ImageRef::document(QStringLiteral("old.png")), FillMode::fit));
    const auto fitted = at(0)->backgroundStyle();
    // This file exists and has a .png name, so it is the content that makes the import fail. It
    // must be closed first, because QFile buffers its writes.
    QFile broken(files.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();
    // Without the reset, settle() would return at once on the false left by the first import.
    applied.reset();
    viewModel->setCriticalAlert(std::nullopt);
    BackgroundImageImport::start(
        viewModel, coordinator, { at(0)->id() }, { file("broken.png") }, [&](bool ok) { applied = ok; });
    ASSERT_TRUE(settle([&] { return applied.has_value(); }));
    EXPECT_FALSE(*applied);
    const auto &image = std::get<VXArtboardBackgroundStyle::Image>(at(0)->backgroundStyle().value);
    // The import failed, yet the fill mode changed while the old picture stayed, and that change
    // alone is what Undo takes back to fit.
    EXPECT_EQ(image.fill, FillMode::fill);
    EXPECT_EQ(image.ref, ImageRef::document(QStringLiteral("old.png")));
    EXPECT_EQ(coordinator->undoActionName(), "Background Image");
    coordinator->undo();
    turn();
    EXPECT_EQ(at(0)->backgroundStyle(), fitted);
}

TEST_F(BackgroundImportTest, AddImageAsksForAFileThroughTheSeamAndACancelChangesNothing)
{
    // Empty stands for a cancelled dialog. The lambda captures it by reference, so setting it
    // later changes what the second click receives.
    std::optional<QUrl> answer;
    int asked = 0;
    AppearanceSection::Services services;
    services.chooseImageFile = [&](QWidget *) {
        ++asked;
        return answer;
    };
    AppearanceSection section(viewModel, coordinator, { at(0)->id() }, services);
    section.addImageButton()->click();
    turn();
    // Proves that the chooser really was asked; otherwise an unchanged document would say nothing
    // about cancelling.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(coordinator->canUndo());
    answer = file("backdrop.png");
    section.addImageButton()->click();
    // The section offers this test no callback, so the wait is on the artboard itself.
    ASSERT_TRUE(settle([&] { return showsImage(*at(0)); }));
    EXPECT_EQ(coordinator->undoActionName(), "Background Image");
}

// Editing the background of several artboards at once says so above the pickers, in the
// caption style; one artboard gets no such line.
TEST_F(BackgroundImportTest, SeveralEditedArtboardsAreNamedAboveThePickers)
{
    const struct {
        int artboards;
        const char *shown; // null: no line
    } cases[] = { { 1, nullptr }, { 2, "Changes apply to 2 selected artboards." },
        { 3, "Changes apply to 3 selected artboards." } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.artboards);
        QList<QUuid> ids;
        for (int i = 0; i < c.artboards; ++i)
            ids << at(i)->id();
        AppearanceSection section(viewModel, coordinator, ids, {});
        // Child widgets report isVisible() as true only once their window is shown, and the layout
        // has to place them before positions can be compared.
        section.show();
        QLabel *note = section.selectionNote();
        if (!c.shown) {
            EXPECT_FALSE(note);
            EXPECT_FALSE(section.findChild<QLabel *>("inspector.background.selectionNote"));
            continue;
        }
        ASSERT_TRUE(note);
        EXPECT_EQ(note->objectName(), "inspector.background.selectionNote");
        EXPECT_EQ(note->text(), c.shown);
        EXPECT_TRUE(note->isVisible());
        EXPECT_LT(note->font().pointSizeF(), section.font().pointSizeF()) << "the caption style";
        EXPECT_EQ(note->foregroundRole(), QPalette::PlaceholderText) << "the secondary colour";
        // geometry() is relative to the parent widget, so this comparison relies on the note and
        // the button sharing one coordinate system.
        EXPECT_LT(note->geometry().bottom(), section.addImageButton()->geometry().top()) << "above the pickers";
    }
}
