/*
 * Checks PersistentList, a list whose copies share their memory blocks until one of them is
 * written. One test runs random edits beside a plain vector and compares the two at the end, along
 * with the snapshots taken on the way. The others measure the sharing through ownBytes and
 * visitBlocks, and try the range limits of slice and erase.
 */
#include "document/persistent_list.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace brindlet {
namespace {

using List = PersistentList<std::string>;

// Reads the list both by index and by iterator, since the two may walk its blocks differently.
void expectSame(const List& list, const std::vector<std::string>& model) {
  ASSERT_EQ(list.size(), model.size());
  for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(list[i], model[i]) << i;
  std::size_t i = 0;
  for (const std::string& s : list) ASSERT_EQ(s, model[i++]);
  // Catches an iterator that stops early, which the comparisons inside the loop would not notice.
  EXPECT_EQ(i, model.size());
}

// Random edits against a plain vector, with snapshots taken along the way that
// must never change afterwards.
TEST(PersistentList, BehavesLikeAVectorAndSnapshotsStayPut) {
  // A fixed seed makes every run perform the same edits, so a failure can be repeated.
  std::mt19937 rng(7);
  List list;
  std::vector<std::string> model;
  std::vector<std::pair<List, std::vector<std::string>>> snapshots;
  for (int step = 0; step < 6000; ++step) {
    const int op = static_cast<int>(rng() % 10);
    const std::size_t n = model.size();
    const std::string value = "v" + std::to_string(step);
    // An empty list always gets an insert, which also keeps the later branches from computing
    // rng() % 0.
    if (op < 4 || n == 0) {
      const std::size_t at = n == 0 ? 0 : rng() % (n + 1);
      list.insert(at, value);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), value);
    } else if (op < 6) {
      const std::size_t from = rng() % n;
      // Removes 1 to 40 elements, fewer near the end, where the range is cut at n.
      const std::size_t to = std::min(n, from + 1 + rng() % 40);
      list.erase(from, to);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(from),
                  model.begin() + static_cast<std::ptrdiff_t>(to));
    } else if (op < 8) {
      const std::size_t at = rng() % n;
      list.mut(at) += "*";
      model[at] += "*";
    } else if (op < 9) {
      const std::size_t at = rng() % (n + 1);
      // The block may hold 0 to 299 copies, so inserting nothing is covered too.
      std::vector<std::string> many(rng() % 300, value);
      list.insert(at, many);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), many.begin(), many.end());
    } else {
      snapshots.emplace_back(list, model);
    }
  }
  expectSame(list, model);
  for (const auto& [snapshot, expected] : snapshots) expectSame(snapshot, expected);
}

TEST(PersistentList, CopiesShareUntilWritten) {
  List a(std::vector<std::string>(1000, "x"));
  List b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(b.ownBytes(), 0u);  // everything is shared
  b.mut(500) = "y";
  EXPECT_EQ(a[500], "x");
  EXPECT_EQ(b[500], "y");
  EXPECT_NE(a, b);
  // Only the root, one branch, one leaf and one element are b's own now.
  EXPECT_LT(b.ownBytes(), 2500u);
}

TEST(PersistentList, VisitBlocksCountsSharedBlocksOnce) {
  List a(std::vector<std::string>(1000, "x"));
  List b = a;
  b.mut(999) = "y";
  std::set<const void*> seen;
  std::size_t elements = 0;
  const auto visit = [&](const void* block, std::size_t, const std::string* element) {
    // A block already seen returns false and adds to neither count. Blocks are told apart by
    // address, so 1000 equal strings still count as 1000 elements.
    if (!seen.insert(block).second) return false;
    if (element != nullptr) ++elements;
    return true;
  };
  a.visitBlocks(visit);
  EXPECT_EQ(elements, 1000u);
  const std::size_t blocksOfA = seen.size();
  b.visitBlocks(visit);
  // b adds its root, the branch and the leaf it wrote and the element it changed.
  EXPECT_EQ(seen.size(), blocksOfA + 4);
  EXPECT_EQ(elements, 1001u);
}

TEST(PersistentList, SliceEraseAllAndClear) {
  List a({"a", "b", "c", "d"});
  // Ranges include the first index and exclude the second; a reversed range is empty, and erase
  // cuts an end of 99 back to the size, 4.
  EXPECT_EQ(a.slice(1, 3), (std::vector<std::string>{"b", "c"}));
  EXPECT_TRUE(a.slice(3, 1).empty());
  a.erase(0, 99);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.begin(), a.end());
  a.push_back("z");
  EXPECT_EQ(a.back(), "z");
  a.clear();
  EXPECT_EQ(a.size(), 0u);
}

}  // namespace
}  // namespace brindlet
