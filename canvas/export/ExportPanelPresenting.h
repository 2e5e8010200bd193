#pragma once

#include <QString>
#include <functional>
#include <optional>

// The file and folder panels of the export sheet. The views answer with QFileDialog;
// tests answer with a chosen path. An absent answer is a cancelled panel.
class ExportPanelPresenting
{
public:
    struct Request {
        QString title;
        QString message;
        // The folder panels' confirm button; empty for the save panel.
        QString prompt;
        // The save panel's proposed file name; empty for the folder panels.
        QString proposedFileName;
    };
    using Answer = std::function<void(const std::optional<QString> &path)>;

    virtual ~ExportPanelPresenting() = default;
    virtual void chooseFile(const Request &request, Answer answer) = 0;
    virtual void chooseFolder(const Request &request, Answer answer) = 0;
};
