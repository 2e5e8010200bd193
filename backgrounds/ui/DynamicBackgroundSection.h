#pragma once

#include "backgrounds/DynamicBackgroundApplier.h"
#include "backgrounds/DynamicBackgroundSectionState.h"
#include "platform/Cancellable.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class DynamicBackgroundBuilderSheet;
class DynamicBackgroundLibrary;
class DynamicBackgroundTile;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Scheduler;

// The generated backgrounds of the background inspector: every installed design as a
// tile, the design the primary artboard shows with its badge, and Customize…, Re-bake and
// Reset. A tile or Customize… opens the builder sheet for the row; Re-bake and Reset bake
// at once. The whole section takes no input while its own bake runs.
class DynamicBackgroundSection : public QWidget
{
    Q_OBJECT

public:
    DynamicBackgroundSection(DynamicBackgroundApplier::Target target, std::shared_ptr<DynamicBackgroundLibrary> library,
        std::shared_ptr<Scheduler> scheduler, QWidget *parent = nullptr);
    ~DynamicBackgroundSection() override;

    [[nodiscard]] DynamicBackgroundSectionState state() const;
    [[nodiscard]] bool isBaking() const { return m_applier.isRunning(); }
    [[nodiscard]] const std::optional<QString> &bakeError() const { return m_applier.error(); }
    [[nodiscard]] const std::vector<DynamicBackgroundTile *> &tiles() const { return m_tiles; }
    // The sheet of the open builder request, if any.
    [[nodiscard]] DynamicBackgroundBuilderSheet *builderSheet() const;
    [[nodiscard]] QWidget *headerProgress() const { return m_progress; }
    // The texts of the controls under the tiles, in order: labels and buttons.
    [[nodiscard]] QStringList currentDesignTexts() const;
    [[nodiscard]] QPushButton *button(const QString &text) const;

    void tileTapped(const DynamicBackgroundDesign &design);
    void openBuilder(const DynamicBackgroundDesign &design, const DynamicBackgroundRecipe &recipe);
    void bake(const DynamicBackgroundDesign &design, const DynamicBackgroundRecipe &recipe, const QString &actionName);
    void resetToDefaults(const DynamicBackgroundDesign &design);

private:
    void refresh();
    void rebuildTiles();
    void rebuildCurrentDesign();

    DynamicBackgroundApplier m_applier;
    std::shared_ptr<DynamicBackgroundLibrary> m_library;
    std::shared_ptr<Scheduler> m_scheduler;
    QWidget *m_content;
    QWidget *m_progress;
    QVBoxLayout *m_tileStack;
    QLabel *m_noDesigns;
    QWidget *m_current = nullptr;
    QVBoxLayout *m_currentSlot;
    QLabel *m_error;
    std::vector<DynamicBackgroundTile *> m_tiles;
    QStringList m_tileIDs;
    QPointer<DynamicBackgroundBuilderSheet> m_sheet;
    Cancellable m_libraryObserver;
    Cancellable m_artboardObserver;
    Cancellable m_changeObserver;
};
