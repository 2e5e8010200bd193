#pragma once

#include "appstore/metadata/AppStoreMetadataField.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

class AppStoreMetadataStore;
class UndoCoordinator;

// Fields of one language's App Store texts as one document step: its undo writes back
// the texts the fields held before, and registers the way forward in turn. Only the
// step's fields are written, so what another field gained meanwhile stays. Without a
// coordinator the texts are written and no step is kept. Main thread.
namespace MetadataTextSteps {

using FieldTexts = std::vector<std::pair<AppStoreMetadataField, QString>>;

// Writes the texts into the language's entry (`code` as the store takes it).
void write(const std::shared_ptr<AppStoreMetadataStore> &store, const std::weak_ptr<UndoCoordinator> &coordinator,
    const QString &code, const FieldTexts &texts, const QString &actionName);
// The texts are in the entry already, written as they were typed: registers the step that
// gives back `previous`, the fields' texts before.
void recordWritten(const std::shared_ptr<AppStoreMetadataStore> &store,
    const std::weak_ptr<UndoCoordinator> &coordinator, const QString &code, FieldTexts previous,
    const QString &actionName);

} // namespace MetadataTextSteps
