#pragma once

#include "model/templates/VXTemplateCatalog.h"
#include "templates/TemplateCreationPlan.h"

class VXCanvasViewModel;

// A new document filled from the template chooser's plan.
class TemplateCreationOperations
{
public:
    explicit TemplateCreationOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Creates the plan's artboards from the catalog's templates, lays them out in rows,
    // selects and focuses the first new screenshot (else header, search results, the
    // first), awaits their first render, and puts the earlier artboards back where they were.
    void apply(const TemplateCreationPlan &plan, const VXTemplateCatalog &catalog);

private:
    VXCanvasViewModel &m_viewModel;
};
