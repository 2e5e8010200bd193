#pragma once

#include <cstddef>

// libpng's five row filters and its choice among them, for the writer's scanlines: the
// filter whose bytes, read as signed, sum to the least. The choice is made 32 bytes at a
// time where the processor has AVX2, byte by byte elsewhere, to the same bytes.
namespace PngRowFilters {

// In the order of their filter bytes.
enum class RowFilter { none, sub, up, average, paeth };

// `row` under `filter` after its filter byte, into `line` (rowBytes + 1 bytes); `up` is the
// row above, zeros above the first.
void writeLine(RowFilter filter, const unsigned char *row, const unsigned char *up, size_t rowBytes, size_t pixelBytes,
    unsigned char *line);
[[nodiscard]] RowFilter chosenFilter(
    const unsigned char *row, const unsigned char *up, size_t rowBytes, size_t pixelBytes);
// writeLine with the filter libpng would choose for this row.
void filterRow(
    const unsigned char *row, const unsigned char *up, size_t rowBytes, size_t pixelBytes, unsigned char *line);

} // namespace PngRowFilters
