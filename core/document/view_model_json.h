// The score view model as JSON, for the page: beat references as {bar, beat}
// with a null beat for a bar-repeat sign, a finger mark's lf and rf only
// where the note has them.
#pragma once

#include "document/view_model.h"
#include "json/json.h"

namespace brindlet {

void writeBeatRefJson(JsonWriter& w, const BeatRef& ref);
void writeViewModelJson(JsonWriter& w, const ScoreViewModel& model);

}  // namespace brindlet
