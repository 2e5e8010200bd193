#pragma once

// The defaults every program of ours applies once its application object exists: the
// application, its test programs, benchmarks and fuzz programs, so that the suite draws,
// stores and names things in the environment users run.
//
// Nothing here changes how Qt draws: a setting that alters its raster engine once made
// every glyph above 64 pixels vanish, in the program only, never in its tests.
void applyProcessDefaults();

// The part that must be in place before the application object is made (the
// environment that libraries read while it is built), called first thing in main().
void applyProcessDefaultsBeforeApplication();

// The cores this process may run on, less one kept for the main thread (at least two):
// how many threads rasterise in software and how many Qt's pool runs at once, so that
// an export never leaves the main thread waiting for a core.
[[nodiscard]] int backgroundThreadLimit();
