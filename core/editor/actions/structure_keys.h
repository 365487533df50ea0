// The structure keys: an ending on the target bars and a bar-repeat sign
// after them.
#pragma once

namespace brindlet {

class EditorEngine;

void endingOnTarget(EditorEngine& e);
void barRepeatAfterTarget(EditorEngine& e);

}  // namespace brindlet
