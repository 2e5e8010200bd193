#pragma once

#include "templates/ui/TemplateChooserSheet.h"

class DocumentRoot;
class UserPreferences;

// Puts the template chooser over a new document window: Create fills the document with
// the plan and closes the sheet, Cancel closes it and lets the window decide whether the
// untouched document goes too.
class TemplateChooserPresenter
{
public:
    [[nodiscard]] static TemplateChooserModel::FavoriteStore favorites(UserPreferences &preferences);
    static TemplateChooserSheet *present(DocumentRoot &root, TemplateChooserSheet::Services services);
};
