// What the score view shows of a document on every refresh: the score text,
// the bars that start a line, one beat reference per entry and the finger
// marks with the room their rows need above and below the tab.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "document/model.h"
#include "document/score_text.h"

namespace brindlet {

// One fingered note: the beat of its entry, its string and its fingers.
struct FingerMark {
  BeatRef ref;
  int string = 0;
  std::optional<int> lf;          // fretting finger 1 to 4
  std::optional<std::string> rf;  // plucking finger p, i, m, a or c
  friend bool operator==(const FingerMark&, const FingerMark&) = default;
};

// The most fretting-finger marks (above) and plucking-finger marks (below)
// on any one entry; 0 when no note has one.
struct FingerStack {
  int above = 0;
  int below = 0;
  friend bool operator==(const FingerStack&, const FingerStack&) = default;
};

struct ScoreViewModel {
  std::string tex;
  std::vector<int> lineBreaks;
  std::vector<BeatRef> beats;       // one per entry of the first track
  std::vector<FingerMark> fingers;  // in entry order, then note order
  FingerStack fingerStack;
  friend bool operator==(const ScoreViewModel&, const ScoreViewModel&) = default;
};

// The view model of the document's first track, from one layout of it.
ScoreViewModel buildViewModel(const TabDocument& doc);

}  // namespace brindlet
