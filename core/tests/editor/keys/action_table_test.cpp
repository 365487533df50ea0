#include "editor/keys/action_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "editor/engine/engine.h"
#include "editor/entry/modes.h"
#include "tests/builders.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

TEST(ActionTable, EveryRowIsABoundActionOfTheKeyMapAndNamedOnce) {
  // A row whose id no key is bound to, or a second row of one id, is never run.
  std::vector<std::string_view> ids;
  for (const ActionRow& row : actionRows()) {
    bool bound = false;
    for (const KeyBinding& b : keymap.bindings) bound = bound || b.action == row.id;
    EXPECT_TRUE(bound) << row.id;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), row.id), 0) << row.id;
    ids.push_back(row.id);
  }
  EXPECT_GT(ids.size(), 30u);
}

TEST(ActionTable, EveryBoundActionHasAHandler) {
  // The song keys and the technique keys have dispatchers of their own.
  for (const KeyBinding& b : keymap.bindings) {
    if (b.action.starts_with("audio.") || techniqueOf(b.action) != nullptr) continue;
    EXPECT_NE(findAction(b.action), nullptr) << b.action;
  }
}

TEST(ActionTable, TheDispatcherRunsUndoAndRedo) {
  EditorEngine e;
  e.commit([&e] { e.entries().push_back(test::hit(4)); });
  e.action("edit.undo");
  EXPECT_TRUE(e.entries().empty());
  e.action("edit.redo");
  EXPECT_EQ(e.entryCount(), 1);
  e.runInput([&e] { e.action("edit.redo"); });
  EXPECT_EQ(e.notices, std::vector<std::string>{"Nothing to redo"});
}

TEST(ActionTable, AnIdWithoutAHandlerDoesNothing) {
  EditorEngine e(test::startingWith(test::docWith({test::hit(4)})));
  e.runInput([&e] { e.action("no.such"); });
  EXPECT_TRUE(e.notices.empty());
  EXPECT_EQ(e.entryCount(), 1);
  EXPECT_FALSE(e.dirty);
}

}  // namespace
}  // namespace brindlet
