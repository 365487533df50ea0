// Plain-text tablature for forums and messages: a header line, then systems
// of bars at most 80 columns wide with one row per string, a caption row for
// sections, endings, changes and repeat counts, finger rows and a technique
// row. Widths count UTF-16 code units, as the page's strings do.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "document/layout.h"
#include "document/model.h"

namespace brindlet {

inline constexpr std::size_t textTabWidth = 80;

// Extra columns after a piece, by note value (whole 8 … 32nd 1).
std::size_t valuePadding(int noteValue);

// The whole text, ending in one line feed. A track index past the document's
// tracks gives an empty text.
std::string textTab(const TabDocument& doc, std::size_t track = 0);

// "Bass EADG (E A D G) · 4/4 · 120 bpm", with key and capo when set.
std::string textTabHeader(const TabDocument& doc, std::size_t track = 0);

// The ending caption of a bar ("1.", "1.-2.", "3."), empty when it has none.
std::string endingLabel(const std::vector<LayoutBar>& bars, int bar);

}  // namespace brindlet
