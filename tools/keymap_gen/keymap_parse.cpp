#include "keymap_parse.h"

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>

namespace keymap_gen {
namespace {

constexpr std::array<const char*, 8> kCombinations = {
    "none", "Shift", "Ctrl", "Alt", "Shift+Ctrl", "Shift+Alt", "Ctrl+Alt", "Shift+Ctrl+Alt",
};

constexpr const char* kFretSection = "Fret keys";
constexpr const char* kFamilySection = "String modifiers";
constexpr const char* kBindingSection = "Bindings";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

struct Line {
  int number;
  std::string_view text;
};

struct Table {
  std::vector<std::string> header;
  int headerLine = 0;
  struct Row {
    std::vector<std::string> cells;
    int line;
  };
  std::vector<Row> rows;
};

class Parser {
 public:
  Parser(std::string_view text, std::string fileName) : file_(std::move(fileName)) {
    int number = 1;
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t end = text.find('\n', start);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end;
      lines_.push_back({number++, text.substr(start, stop - start)});
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }

  ParseOutcome run() {
    ParseOutcome out;
    const std::size_t slash = file_.find_last_of("/\\");
    out.tables.generatedFrom = slash == std::string::npos ? file_ : file_.substr(slash + 1);
    if (!readSections()) return fail(out);
    if (!readFrets(out.tables) || !readFamilies(out.tables) || !readBindings(out.tables)) return fail(out);
    if (!crossCheck(out.tables)) return fail(out);
    out.ok = true;
    return out;
  }

 private:
  ParseOutcome fail(ParseOutcome& out) {
    out.ok = false;
    out.error = error_;
    return out;
  }

  bool failAt(int line, const std::string& what) {
    error_ = file_ + ":" + std::to_string(line) + ": " + what;
    return false;
  }
  bool failFile(const std::string& what) {
    error_ = file_ + ": " + what;
    return false;
  }

  // Cells between the outer bars; a bar inside a code span belongs to the cell.
  bool splitRow(const Line& line, std::vector<std::string>& cells) {
    const std::string_view row = trim(line.text);
    if (row.size() < 2 || row.front() != '|' || row.back() != '|') {
      return failAt(line.number, "a table row starts and ends with |");
    }
    cells.clear();
    std::string cell;
    bool inCode = false;
    for (std::size_t i = 1; i + 1 < row.size(); ++i) {
      const char c = row[i];
      if (c == '`') inCode = !inCode;
      if (c == '|' && !inCode) {
        cells.emplace_back(trim(cell));
        cell.clear();
        continue;
      }
      cell += c;
    }
    if (inCode) return failAt(line.number, "a code span is not closed");
    cells.emplace_back(trim(cell));
    return true;
  }

  static bool isSeparator(const std::vector<std::string>& cells) {
    for (const std::string& c : cells) {
      if (c.empty() || c.find_first_not_of("-: ") != std::string::npos || c.find('-') == std::string::npos) {
        return false;
      }
    }
    return true;
  }

  // Finds the three sections and the one table of each.
  bool readSections() {
    std::string section;
    std::map<std::string, int> headings;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const Line& line = lines_[i];
      const std::string_view text = trim(line.text);
      if (text.substr(0, 3) == "## ") {
        section = std::string(trim(text.substr(3)));
        if (headings.count(section) != 0) {
          return failAt(line.number, "the section \"## " + section + "\" is already at line " +
                                         std::to_string(headings[section]));
        }
        headings[section] = line.number;
        continue;
      }
      if (text.empty() || text.front() != '|') continue;
      if (section != kFretSection && section != kFamilySection && section != kBindingSection) {
        return failAt(line.number,
                      "a table outside the sections \"## Fret keys\", \"## String "
                      "modifiers\" and \"## Bindings\"");
      }
      if (tables_.count(section) != 0) {
        return failAt(line.number, "a second table in the section \"## " + section + "\"");
      }
      Table table;
      table.headerLine = line.number;
      if (!splitRow(line, table.header)) return false;
      if (i + 1 >= lines_.size() || trim(lines_[i + 1].text).empty() ||
          trim(lines_[i + 1].text).front() != '|') {
        return failAt(line.number, "the table's header has no separator row (|---|) under it");
      }
      std::vector<std::string> separator;
      if (!splitRow(lines_[i + 1], separator)) return false;
      if (!isSeparator(separator) || separator.size() != table.header.size()) {
        return failAt(lines_[i + 1].number, "the separator row needs one --- cell per column (" +
                                                std::to_string(table.header.size()) + ")");
      }
      i += 2;
      for (; i < lines_.size(); ++i) {
        const std::string_view rowText = trim(lines_[i].text);
        if (rowText.empty() || rowText.front() != '|') break;
        Table::Row row{{}, lines_[i].number};
        if (!splitRow(lines_[i], row.cells)) return false;
        if (row.cells.size() != table.header.size()) {
          return failAt(row.line, "expected " + std::to_string(table.header.size()) + " cells, found " +
                                      std::to_string(row.cells.size()));
        }
        table.rows.push_back(std::move(row));
      }
      --i;  // the line that ended the table is read again as prose or heading
      tables_[section] = std::move(table);
    }
    for (const char* name : {kFretSection, kFamilySection, kBindingSection}) {
      if (headings.count(name) == 0) return failFile(std::string("no \"## ") + name + "\" section");
      if (tables_.count(name) == 0) {
        return failAt(headings[name], std::string("the section \"## ") + name + "\" has no table");
      }
      if (tables_[name].rows.empty()) {
        return failAt(tables_[name].headerLine, std::string("the table of \"## ") + name + "\" has no rows");
      }
    }
    return true;
  }

  bool checkHeader(const Table& table, const std::vector<std::string>& expected, const char* what) {
    if (table.header == expected) return true;
    std::string names;
    for (const std::string& e : expected) names += (names.empty() ? "" : " | ") + e;
    return failAt(table.headerLine,
                  std::string("the ") + what + " table needs the columns \"" + names + "\"");
  }

  // A cell written as one code span: `text`.
  bool codeCell(const std::string& cell, int line, const char* what, const char* example, std::string& out) {
    if (cell.size() < 3 || cell.front() != '`' || cell.back() != '`' ||
        cell.find('`', 1) != cell.size() - 1) {
      return failAt(line, std::string("the ") + what + " must be written as code, like `" + example + "`");
    }
    out = cell.substr(1, cell.size() - 2);
    return true;
  }

  bool keyCode(const std::string& cell, int line, std::string& out) {
    if (!codeCell(cell, line, "key code", "Digit1", out)) return false;
    for (const char c : out) {
      const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      if (!ok) return failAt(line, quoted(out) + " is not a key code (letters and digits only)");
    }
    return true;
  }

  bool fret(const std::string& cell, int line, int& out) {
    if (cell.empty() || cell.size() > 2 || cell.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(cell) > 24) {
      return failAt(line, quoted(cell) + " is not a fret from 0 to 24");
    }
    out = std::stoi(cell);
    return true;
  }

  bool yesNo(const std::string& cell, int line, const char* column, bool& out) {
    if (cell == "yes" || cell == "no") {
      out = cell == "yes";
      return true;
    }
    return failAt(line, quoted(cell) + " in the " + column + " column must be yes or no");
  }

  bool readFrets(KeymapTables& out) {
    const Table& table = tables_[kFretSection];
    if (!checkHeader(table, {"key code", "normal", "caps"}, "fret-key")) return false;
    std::map<std::string, int> seen;
    for (const Table::Row& row : table.rows) {
      FretRow fr;
      fr.line = row.line;
      if (!keyCode(row.cells[0], row.line, fr.code)) return false;
      if (seen.count(fr.code) != 0) {
        return failAt(row.line, fr.code + " is already a fret key at line " + std::to_string(seen[fr.code]));
      }
      seen[fr.code] = row.line;
      if (!fret(row.cells[1], row.line, fr.normal) || !fret(row.cells[2], row.line, fr.caps)) return false;
      out.frets.push_back(std::move(fr));
    }
    return true;
  }

  bool readFamilies(KeymapTables& out) {
    const Table& table = tables_[kFamilySection];
    if (table.header.size() < 2 || table.header[0] != "family") {
      return failAt(table.headerLine,
                    "the string-modifier table needs the columns \"family\" and then modifier combinations");
    }
    for (std::size_t c = 1; c < table.header.size(); ++c) {
      const std::string& name = table.header[c];
      bool known = false;
      for (const char* combination : kCombinations) known = known || name == combination;
      if (!known) {
        return failAt(table.headerLine, quoted(name) +
                                            " is not a modifier combination (none, Shift, Ctrl, Alt, "
                                            "Shift+Ctrl, Shift+Alt, Ctrl+Alt, Shift+Ctrl+Alt)");
      }
      for (std::size_t d = 1; d < c; ++d) {
        if (table.header[d] == name)
          return failAt(table.headerLine, "the combination " + quoted(name) + " has two columns");
      }
    }
    std::map<std::string, int> seen;
    for (const Table::Row& row : table.rows) {
      FamilyRow fr;
      fr.line = row.line;
      fr.family = row.cells[0];
      if (fr.family.empty()) return failAt(row.line, "the family name is empty");
      if (seen.count(fr.family) != 0) {
        return failAt(row.line, "the family " + quoted(fr.family) + " is already listed at line " +
                                    std::to_string(seen[fr.family]));
      }
      seen[fr.family] = row.line;
      for (std::size_t c = 1; c < row.cells.size(); ++c) {
        const std::string& slot = row.cells[c];
        if (slot.empty()) return failAt(row.line, "a slot cell is empty; write - for no string");
        if (slot == "-") continue;
        for (const auto& [combination, other] : fr.slots) {
          if (other == slot) {
            return failAt(row.line, "the slot " + quoted(slot) + " has two combinations in " +
                                        quoted(fr.family) + " (" + combination + " and " + table.header[c] +
                                        ")");
          }
        }
        fr.slots.emplace_back(table.header[c], slot);
      }
      out.families.push_back(std::move(fr));
    }
    return true;
  }

  // "Mod+Shift+Left": the modifier words a label starts with must match the row.
  bool checkKeysLabel(const BindingRow& b) {
    std::string_view rest = b.keys;
    bool mod = false, shift = false, alt = false;
    for (;;) {
      if (rest.substr(0, 4) == "Mod+") {
        mod = true;
        rest.remove_prefix(4);
      } else if (rest.substr(0, 6) == "Shift+") {
        shift = true;
        rest.remove_prefix(6);
      } else if (rest.substr(0, 4) == "Alt+") {
        alt = true;
        rest.remove_prefix(4);
      } else if (rest.substr(0, 5) == "Ctrl+") {
        return failAt(b.line,
                      "the keys " + quoted(b.keys) + " name Ctrl; write Mod for the command modifier");
      } else {
        break;
      }
    }
    if (rest.empty())
      return failAt(b.line, "the keys " + quoted(b.keys) + " name no key after the modifiers");
    const std::tuple<const char*, bool, bool> checks[] = {
        {"Mod", mod, b.mod}, {"Shift", shift, b.shift}, {"Alt", alt, b.alt}};
    for (const auto& [name, named, set] : checks) {
      if (named != set) {
        const std::string column = name == std::string("Mod")     ? "mod"
                                   : name == std::string("Shift") ? "shift"
                                                                  : "alt";
        return failAt(b.line, "the keys " + quoted(b.keys) + (named ? " name " : " don't name ") + name +
                                  ", but " + column + " is " + (set ? "yes" : "no"));
      }
    }
    return true;
  }

  static bool isActionId(const std::string& id) {
    const std::size_t dot = id.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == id.size() ||
        id.find('.', dot + 1) != std::string::npos) {
      return false;
    }
    for (const char c : id) {
      const bool ok = c == '.' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      if (!ok) return false;
    }
    return true;
  }

  bool readBindings(KeymapTables& out) {
    const Table& table = tables_[kBindingSection];
    if (!checkHeader(table, {"#", "action", "keys", "code", "mod", "shift", "alt"}, "binding")) return false;
    std::map<std::string, int> actions;
    int expected = 1;
    for (const Table::Row& row : table.rows) {
      BindingRow b;
      b.line = row.line;
      if (row.cells[0] != std::to_string(expected)) {
        return failAt(row.line, "the row number is " + quoted(row.cells[0]) + " where " +
                                    std::to_string(expected) + " was expected");
      }
      ++expected;
      if (!codeCell(row.cells[1], row.line, "action", "entry.rest", b.action)) return false;
      if (!isActionId(b.action))
        return failAt(row.line, quoted(b.action) + " is not an action id like group.name");
      if (actions.count(b.action) != 0) {
        return failAt(row.line, "the action " + b.action + " is already bound at line " +
                                    std::to_string(actions[b.action]));
      }
      actions[b.action] = row.line;
      if (!codeCell(row.cells[2], row.line, "keys", "Mod+Z", b.keys)) return false;
      if (!keyCode(row.cells[3], row.line, b.code)) return false;
      if (!yesNo(row.cells[4], row.line, "mod", b.mod) || !yesNo(row.cells[5], row.line, "shift", b.shift) ||
          !yesNo(row.cells[6], row.line, "alt", b.alt)) {
        return false;
      }
      if (!checkKeysLabel(b)) return false;
      for (const BindingRow& other : out.bindings) {
        if (other.code == b.code && other.mod == b.mod && other.shift == b.shift && other.alt == b.alt) {
          return failAt(row.line, "the key " + b.keys + " is already bound at line " +
                                      std::to_string(other.line) + " (" + other.action + ")");
        }
      }
      out.bindings.push_back(std::move(b));
    }
    return true;
  }

  bool crossCheck(const KeymapTables& t) {
    for (const BindingRow& b : t.bindings) {
      for (const FretRow& f : t.frets) {
        if (f.code == b.code) {
          return failAt(b.line, b.code + " is a fret key (line " + std::to_string(f.line) +
                                    ") and can't carry a binding");
        }
      }
    }
    return true;
  }

  std::string file_;
  std::vector<Line> lines_;
  std::map<std::string, Table> tables_;
  std::string error_;
};

// A C++ string literal; bytes outside printable ASCII as octal escapes.
std::string literal(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

const char* boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

ParseOutcome parseKeymap(std::string_view text, const std::string& fileName) {
  return Parser(text, fileName).run();
}

std::string tableSource(const KeymapTables& t) {
  std::string out;
  out += "// Generated by tools/keymap_gen from " + t.generatedFrom + ". Do not edit: change " +
         t.generatedFrom + ".\n";
  out += "#include \"editor/keys/keymap.h\"\n\nnamespace brindlet {\n\nconst KeyMap keymap = {\n";
  out += "    " + literal(t.generatedFrom) + ",\n    {\n";
  for (const FretRow& f : t.frets) {
    out += "        {" + literal(f.code) + ", {" + std::to_string(f.normal) + ", " + std::to_string(f.caps) +
           "}},\n";
  }
  out += "    },\n    {\n";
  for (const FamilyRow& fam : t.families) {
    out += "        {" + literal(fam.family) + ", {";
    for (std::size_t i = 0; i < fam.slots.size(); ++i) {
      out += std::string(i == 0 ? "" : ", ") + "{" + literal(fam.slots[i].first) + ", " +
             literal(fam.slots[i].second) + "}";
    }
    out += "}},\n";
  }
  out += "    },\n    {\n";
  for (const BindingRow& b : t.bindings) {
    out += "        {" + literal(b.action) + ", " + literal(b.keys) + ", " + literal(b.code) + ", " +
           boolText(b.mod) + ", " + boolText(b.shift) + ", " + boolText(b.alt) + "},\n";
  }
  out += "    },\n};\n\n}  // namespace brindlet\n";
  return out;
}

}  // namespace keymap_gen
