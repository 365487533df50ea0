// Generated documents for the benchmarks.
#pragma once

#include "document/model.h"

namespace brindlet::bench {

// `bars` bars of 4/4 in eighth notes, with a quarter at the end of each bar
// that runs over the barline (so a tie crosses every barline).
TabDocument eighthNoteDocument(int bars);

// The same with a fretting and a plucking finger on every third entry, as the
// finger marks of a refresh see them.
TabDocument fingeredDocument(int bars);

}  // namespace brindlet::bench
