/*
 * Gathers what the score view needs from one bar layout, which feeds both the score text and the
 * line breaks, so the two agree. A second pass over the first track's entries then collects finger
 * marks and the tallest stack of each kind.
 */
#include "document/view_model.h"

#include <algorithm>

#include "document/layout.h"

namespace brindlet {

ScoreViewModel buildViewModel(const TabDocument& doc) {
  ScoreViewModel model;
  const TrackLayout layout = layoutBars(doc);
  TexBody body = texBody(doc, layout);
  model.tex = texHeader(doc);
  model.tex.reserve(model.tex.size() + body.bars.size() + 1);
  model.tex += body.bars;
  model.tex += '\n';
  model.lineBreaks = lineBreakBars(layout);
  model.beats = std::move(body.beats);
  if (doc.tracks.empty()) return model;

  std::size_t i = 0;
  for (const TabEntry& e : doc.tracks[0].entries) {
    // Relies on texBody giving one beat per entry, in entry order.
    const BeatRef& ref = model.beats[i++];
    int fretting = 0;
    int plucking = 0;
    for (const TabNote& n : e.notes) {
      if (!n.lf && !n.rf) continue;
      model.fingers.push_back(FingerMark{ref, n.string, n.lf, n.rf});
      fretting += n.lf ? 1 : 0;
      plucking += n.rf ? 1 : 0;
    }
    model.fingerStack.above = std::max(model.fingerStack.above, fretting);
    model.fingerStack.below = std::max(model.fingerStack.below, plucking);
  }
  return model;
}

}  // namespace brindlet
