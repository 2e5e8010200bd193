#pragma once

#include <QString>
#include <functional>
#include <memory>

class RenderEngineAPI;

// What the render area reaches that the application supplies. AppServices installs it
// at start-up; a default-constructed value is what runs with nothing installed.
struct RenderServices {
    using EngineFactory = std::function<std::shared_ptr<RenderEngineAPI>(bool adoptParked)>;

    // The front end a document gets its engine from. adoptParked: true for a document read
    // from disk, which takes the parked engine when there is one; false for a new document.
    // None: no engine is made and documents run without one.
    EngineFactory makeEngine;
    // The user notification after an export that asked for one. None: nothing is shown.
    std::function<void(int fileCount, const QString &folder)> postExportComplete;

    [[nodiscard]] static const RenderServices &current();
    // Makes `services` current; returns the ones it replaces.
    static RenderServices install(RenderServices services);
    // Back to the defaults.
    static void reset();
};
