#include "bench/fixtures.h"

namespace brindlet::bench {

TabDocument eighthNoteDocument(int bars) {
  TabDocument doc = newDocument();
  std::vector<TabEntry> entries;
  entries.reserve(static_cast<std::size_t>(bars) * 8);
  // Per bar: seven 8ths' worth of eighths, then a quarter whose second half
  // lies in the next bar (where it stands in for the first eighth).
  for (int bar = 0; bar < bars; ++bar) {
    for (int i = 0; i < 7; ++i) {
      TabEntry e;
      e.duration = 8;
      TabNote n;
      n.string = (bar + i) % 4;
      n.fret = (bar * 3 + i) % 13;
      e.notes.push_back(n);
      if (i == 0 && bar > 0) continue;  // the previous bar's tie fills this 8th
      entries.push_back(std::move(e));
    }
    TabEntry tied;
    tied.duration = 4;
    TabNote n;
    n.string = bar % 4;
    n.fret = 5;
    tied.notes.push_back(n);
    entries.push_back(std::move(tied));
  }
  doc.tracks[0].entries.assign(std::move(entries));
  return doc;
}

TabDocument fingeredDocument(int bars) {
  TabDocument doc = eighthNoteDocument(bars);
  EntryList& entries = doc.tracks[0].entries;
  for (std::size_t i = 0; i < entries.size(); i += 3) {
    TabNote& n = entries.mut(i).notes[0];
    n.lf = 1 + static_cast<int>(i % 4);
    n.rf = "i";
  }
  return doc;
}

}  // namespace brindlet::bench
