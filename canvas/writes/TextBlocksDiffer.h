#pragma once

class VXArtboard;

// Whether a language variant still lacks a translation for one of its base's texts:
// each translatable base block (not marked do-not-translate, with a source text that is
// not blank) needs a variant block at the same position with a translation that is not
// blank. Blocks are matched by position; the translation is never compared with the source.
[[nodiscard]] bool textBlocksDiffer(const VXArtboard &base, const VXArtboard &variant);
