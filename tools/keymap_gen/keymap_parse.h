// Reads the key-map document (KEYMAP.md) and writes the C++ source of the
// program's key-map constant from it. Every fault in the document is reported
// as "<file>:<line>: <what is wrong>" so that the build names the place.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keymap_gen {

struct FretRow {
  std::string code;
  int normal = 0;
  int caps = 0;
  int line = 0;
};

struct FamilyRow {
  std::string family;
  // Combination and slot, in column order; absent combinations are left out.
  std::vector<std::pair<std::string, std::string>> slots;
  int line = 0;
};

struct BindingRow {
  std::string action;
  std::string keys;
  std::string code;
  bool mod = false;
  bool shift = false;
  bool alt = false;
  int line = 0;
};

struct KeymapTables {
  std::string generatedFrom;
  std::vector<FretRow> frets;
  std::vector<FamilyRow> families;
  std::vector<BindingRow> bindings;
};

struct ParseOutcome {
  bool ok = false;
  KeymapTables tables;
  std::string error;
};

// `fileName` is used in messages and, without its folders, as `generatedFrom`.
ParseOutcome parseKeymap(std::string_view text, const std::string& fileName);

// The C++ source that defines `brindlet::keymap`.
std::string tableSource(const KeymapTables& tables);

}  // namespace keymap_gen
