#pragma once

#include "canvas/export/ExportPanelPresenting.h"

// The export sheet's panels as QFileDialogs, opened without a parent window and
// answering when they close.
class FileDialogExportPanels final : public ExportPanelPresenting
{
public:
    void chooseFile(const Request &request, Answer answer) override;
    void chooseFolder(const Request &request, Answer answer) override;
};
