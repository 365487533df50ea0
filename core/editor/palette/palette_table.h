// The palette's fixed command table and its search. Everything that has no
// key of its own is reached here: the palette window lists these rows, the
// engine runs them by id.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brindlet {

// One argument box of a command.
struct PaletteArg {
  std::string_view name;  // the member name in CommandArgs
  std::string_view label;
  std::string_view placeholder;
  bool optional = false;  // the box may stay empty
};

struct PaletteCommand {
  std::string_view id;
  // A title ending in "…" asks for arguments or opens a dialog.
  std::string_view title;
  // Extra search words separated by blanks.
  std::optional<std::string_view> keywords = std::nullopt;
  // In the order of their boxes; empty for a command without arguments.
  std::span<const PaletteArg> args = {};
  // A key-map action id: the row runs that key action.
  std::optional<std::string_view> action = std::nullopt;
};

// The thirty commands in the order the palette lists them.
extern const std::array<PaletteCommand, 30> paletteCommands;

// The row with that id, or null.
const PaletteCommand* findCommand(std::string_view id);

// The matching rows in table order: every word of the query must begin one of
// the row's words (its title and keywords, split at everything but a–z, 0–9
// and "/"). An empty or blank query matches every row.
std::vector<const PaletteCommand*> searchCommands(std::string_view query);

// The texts typed for one command, by argument name. The palette window gives
// every box (an empty text for an empty one), the self-test fewer or none.
struct CommandArgs {
  std::map<std::string, std::string, std::less<>> texts;

  // A missing member reads as an empty text.
  std::string_view text(std::string_view name) const;
  void set(std::string_view name, std::string text);
};

}  // namespace brindlet
