#pragma once

// The defaults every program of ours applies once its application object exists: the
// application, its test programs, benchmarks and fuzz programs, so that the suite draws,
// stores and names things in the environment users run.
//
// Nothing here changes how Qt draws: a setting that alters its raster engine once made
// every glyph above 64 pixels vanish, in the program only, never in its tests.
void applyProcessDefaults();
