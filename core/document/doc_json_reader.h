// The document tree read straight from JSON text, member by member into the
// model, with the checks of readDocumentJson: the file reader takes a large
// document this way without building a Json tree first. A member given twice
// counts with its last value, as JSON.parse keeps it.
#pragma once

#include <optional>

#include "document/model.h"
#include "json/json_reader.h"

namespace brindlet {

struct DocumentReading {
  // The document; its `pickupTicks` is set by `takePickup`.
  TabDocument doc;
  // Every member but `pickupTicks` passed its checks.
  bool ok = false;
  // The member `pickupTicks` as the text holds it (none when absent): how it
  // is taken depends on the file's format version, which may stand after the
  // document in the text.
  std::optional<JsonReader::Kind> pickupKind;
  double pickupNumber = 0;

  // Sets the document's pickup and answers whether it passes. With a factor
  // (a file that counted ticks otherwise) the stored count is multiplied by
  // it and a missing or null member counts as 0; without one the member is
  // taken as it stands, a missing one staying absent.
  bool takePickup(std::optional<double> factor);
};

// Reads the next value as the document; a value that fails is read to its
// end all the same, so that the reader stays in step with the text.
DocumentReading readDocumentText(JsonReader& r);

}  // namespace brindlet
