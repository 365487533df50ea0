// The bar layout as JSON, for the page and its tests.
#pragma once

#include <string>

#include "document/layout.h"
#include "json/json.h"

namespace brindlet {

void writeLayoutJson(JsonWriter& w, const TrackLayout& layout);
void writeRepeatsJson(JsonWriter& w, const std::vector<RepeatSpan>& repeats);

}  // namespace brindlet
