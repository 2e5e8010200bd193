#pragma once

// What the export pipeline asks of the front end that owns it: to keep its engine drawing
// while a run or a preview chunk needs frames, whether or not its window is active. The
// front end implements it, so the pipeline needs nothing above render/export/.
class LiveExportFrontEnd
{
public:
    virtual void beginTemporaryResume() = 0;
    virtual void endTemporaryResume() = 0;

protected:
    LiveExportFrontEnd() = default;
    virtual ~LiveExportFrontEnd() = default;
    LiveExportFrontEnd(const LiveExportFrontEnd &) = delete;
    LiveExportFrontEnd &operator=(const LiveExportFrontEnd &) = delete;
};
