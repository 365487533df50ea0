// A list with value semantics whose copies share their elements. Copying is
// O(1). The elements sit in a three-level tree (root → branches → leaves →
// elements); the first change after a copy copies only the path to what it
// changes: the root (one pointer per branch), one branch (one pointer per
// leaf), one leaf (one pointer per element) and the element itself. The undo
// history keeps whole-document copies, so one undo step costs memory in
// proportion to what the edit touched, not to the document.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace brindlet {

template <class T>
class PersistentList {
  using Item = std::shared_ptr<T>;
  struct Leaf {
    std::vector<Item> items;
  };
  struct Branch {
    std::vector<std::shared_ptr<Leaf>> leaves;
    // ends[k]: the number of elements in leaves 0..k of this branch.
    std::vector<std::uint32_t> ends;
    std::size_t size() const { return ends.empty() ? 0 : ends.back(); }
  };
  struct Root {
    std::vector<std::shared_ptr<Branch>> branches;
    // ends[k]: the number of elements in branches 0..k.
    std::vector<std::size_t> ends;
  };

  // Where an element stands: branch, leaf within the branch, offset in the leaf.
  struct Place {
    std::size_t branch = 0;
    std::size_t leaf = 0;
    std::size_t offset = 0;
  };

 public:
  static constexpr std::size_t kLeafMax = 64;
  static constexpr std::size_t kBranchMax = 32;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    reference operator*() const { return *leaf_->items[at_.offset]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++at_.offset < leaf_->items.size()) return *this;
      at_.offset = 0;
      const Branch* branch = root_->branches[at_.branch].get();
      if (++at_.leaf == branch->leaves.size()) {
        at_.leaf = 0;
        ++at_.branch;
      }
      leaf_ =
          at_.branch < root_->branches.size() ? root_->branches[at_.branch]->leaves[at_.leaf].get() : nullptr;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.at_.branch == b.at_.branch && a.at_.leaf == b.at_.leaf && a.at_.offset == b.at_.offset;
    }

   private:
    friend class PersistentList;
    const_iterator(const Root* root, Place at) : root_(root), at_(at) {
      if (root_ != nullptr && at_.branch < root_->branches.size()) {
        leaf_ = root_->branches[at_.branch]->leaves[at_.leaf].get();
      }
    }
    const Root* root_ = nullptr;
    const Leaf* leaf_ = nullptr;
    Place at_;
  };

  PersistentList() = default;
  PersistentList(std::initializer_list<T> items) { assign(std::vector<T>(items)); }
  explicit PersistentList(std::vector<T> items) { assign(std::move(items)); }

  std::size_t size() const { return root_ && !root_->ends.empty() ? root_->ends.back() : 0; }
  bool empty() const { return size() == 0; }

  const T& operator[](std::size_t i) const { return *itemAt(locate(i)); }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size() - 1]; }

  const_iterator begin() const { return const_iterator(root_.get(), Place{}); }
  const_iterator end() const {
    return const_iterator(root_.get(), Place{root_ ? root_->branches.size() : 0, 0, 0});
  }

  // A writable element: copied first when another list still shares it.
  T& mut(std::size_t i) {
    const Place at = locate(i);
    Item& item = ownLeaf(ownBranch(ownRoot(), at.branch), at.leaf).items[at.offset];
    if (item.use_count() > 1) item = std::make_shared<T>(*item);
    return *item;
  }

  void set(std::size_t i, T value) {
    const Place at = locate(i);
    ownLeaf(ownBranch(ownRoot(), at.branch), at.leaf).items[at.offset] =
        std::make_shared<T>(std::move(value));
  }

  void push_back(T value) { insert(size(), std::move(value)); }

  void insert(std::size_t at, T value) {
    std::vector<T> one;
    one.push_back(std::move(value));
    insert(at, std::move(one));
  }

  // Inserts the values in order before position `at` (0 to size()).
  void insert(std::size_t at, std::vector<T> values) {
    if (values.empty()) return;
    Root& root = ownRoot();
    if (root.branches.empty()) {
      auto branch = std::make_shared<Branch>();
      branch->leaves.push_back(std::make_shared<Leaf>());
      branch->ends.push_back(0);
      root.branches.push_back(std::move(branch));
      root.ends.push_back(0);
    }
    Place place;
    if (at >= size()) {
      place.branch = root.branches.size() - 1;
      place.leaf = root.branches[place.branch]->leaves.size() - 1;
      place.offset = root.branches[place.branch]->leaves[place.leaf]->items.size();
    } else {
      place = locate(at);
    }
    Branch& branch = ownBranch(root, place.branch);
    Leaf& leaf = ownLeaf(branch, place.leaf);
    std::vector<Item> fresh;
    fresh.reserve(values.size());
    for (T& v : values) fresh.push_back(std::make_shared<T>(std::move(v)));
    leaf.items.insert(leaf.items.begin() + static_cast<std::ptrdiff_t>(place.offset),
                      std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    if (leaf.items.size() > kLeafMax) splitLeaf(branch, place.leaf);
    recount(branch);
    if (branch.leaves.size() > kBranchMax) splitBranch(root, place.branch);
    recount(root, place.branch);
  }

  void erase(std::size_t i) { erase(i, i + 1); }

  // Removes the elements [from, to).
  void erase(std::size_t from, std::size_t to) {
    to = std::min(to, size());
    if (from >= to) return;
    Root& root = ownRoot();
    std::size_t remaining = to - from;
    Place at = locate(from);
    const std::size_t firstBranch = at.branch;
    std::size_t lastBranch = at.branch;
    while (remaining > 0) {
      Branch& branch = ownBranch(root, at.branch);
      lastBranch = at.branch;
      std::size_t leafIndex = at.leaf;
      std::size_t offset = at.offset;
      while (remaining > 0 && leafIndex < branch.leaves.size()) {
        Leaf& leaf = ownLeaf(branch, leafIndex);
        const std::size_t take = std::min(remaining, leaf.items.size() - offset);
        leaf.items.erase(leaf.items.begin() + static_cast<std::ptrdiff_t>(offset),
                         leaf.items.begin() + static_cast<std::ptrdiff_t>(offset + take));
        remaining -= take;
        ++leafIndex;
        offset = 0;
      }
      tidyBranch(branch);
      at = Place{at.branch + 1, 0, 0};
    }
    tidyRoot(root, firstBranch, lastBranch);
    if (root.branches.empty()) root_.reset();
  }

  void clear() { root_.reset(); }

  void assign(std::vector<T> values) {
    root_.reset();
    if (values.empty()) return;
    auto root = std::make_shared<Root>();
    const std::size_t leafFill = kLeafMax * 3 / 4;
    const std::size_t branchFill = kBranchMax * 3 / 4;
    std::shared_ptr<Branch> branch;
    for (std::size_t i = 0; i < values.size(); i += leafFill) {
      if (!branch || branch->leaves.size() == branchFill) {
        branch = std::make_shared<Branch>();
        root->branches.push_back(branch);
      }
      auto leaf = std::make_shared<Leaf>();
      const std::size_t n = std::min(leafFill, values.size() - i);
      leaf->items.reserve(n);
      for (std::size_t j = i; j < i + n; ++j)
        leaf->items.push_back(std::make_shared<T>(std::move(values[j])));
      branch->leaves.push_back(std::move(leaf));
    }
    for (auto& b : root->branches) recount(*b);
    recount(*root, 0);
    root_ = std::move(root);
  }

  std::vector<T> slice(std::size_t from, std::size_t to) const {
    std::vector<T> out;
    to = std::min(to, size());
    if (from >= to) return out;
    out.reserve(to - from);
    const_iterator it(root_.get(), locate(from));
    for (std::size_t i = from; i < to; ++i, ++it) out.push_back(*it);
    return out;
  }
  std::vector<T> toVector() const { return slice(0, size()); }

  // The heap bytes this list holds that no other list shares with it, for
  // memory figures: the root, unshared branches and leaves, unshared
  // elements (shallow).
  std::size_t ownBytes() const {
    if (!root_ || root_.use_count() > 1) return 0;
    std::size_t bytes = rootBytes(*root_);
    for (const auto& branch : root_->branches) {
      if (branch.use_count() != 1) continue;
      bytes += branchBytes(*branch);
      for (const auto& leaf : branch->leaves) {
        if (leaf.use_count() != 1) continue;
        bytes += leafBytes(*leaf);
        for (const auto& item : leaf->items) {
          if (item.use_count() == 1) bytes += sizeof(T) + 16;
        }
      }
    }
    return bytes;
  }

  // Visits the blocks (root, branches, leaves, elements) this list reaches,
  // for measuring what a set of lists holds together: visit(block, bytes,
  // element) with the element for an element block and null otherwise. A
  // visit that answers false (a block counted before) skips what the block
  // holds: shared blocks are shared whole, so their parts were visited with them.
  template <class Visit>
  void visitBlocks(Visit&& visit) const {
    if (!root_) return;
    const T* none = nullptr;
    if (!visit(static_cast<const void*>(root_.get()), rootBytes(*root_), none)) return;
    for (const auto& branch : root_->branches) {
      if (!visit(static_cast<const void*>(branch.get()), branchBytes(*branch), none)) continue;
      for (const auto& leaf : branch->leaves) {
        if (!visit(static_cast<const void*>(leaf.get()), leafBytes(*leaf), none)) continue;
        // An element lives with its shared_ptr control block.
        for (const auto& item : leaf->items)
          visit(static_cast<const void*>(item.get()), sizeof(T) + 16, static_cast<const T*>(item.get()));
      }
    }
  }

  friend bool operator==(const PersistentList& a, const PersistentList& b) {
    if (a.root_ == b.root_) return true;
    if (a.size() != b.size()) return false;
    return std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  static std::size_t rootBytes(const Root& r) {
    return sizeof(Root) + r.branches.capacity() * sizeof(std::shared_ptr<Branch>) +
           r.ends.capacity() * sizeof(std::size_t);
  }
  static std::size_t branchBytes(const Branch& b) {
    return sizeof(Branch) + b.leaves.capacity() * sizeof(std::shared_ptr<Leaf>) +
           b.ends.capacity() * sizeof(std::uint32_t);
  }
  static std::size_t leafBytes(const Leaf& l) { return sizeof(Leaf) + l.items.capacity() * sizeof(Item); }

  const Item& itemAt(const Place& at) const {
    return root_->branches[at.branch]->leaves[at.leaf]->items[at.offset];
  }

  Place locate(std::size_t i) const {
    const auto& rootEnds = root_->ends;
    Place at;
    at.branch =
        static_cast<std::size_t>(std::upper_bound(rootEnds.begin(), rootEnds.end(), i) - rootEnds.begin());
    const std::size_t local = i - (at.branch == 0 ? 0 : rootEnds[at.branch - 1]);
    const auto& ends = root_->branches[at.branch]->ends;
    at.leaf = static_cast<std::size_t>(
        std::upper_bound(ends.begin(), ends.end(), static_cast<std::uint32_t>(local)) - ends.begin());
    at.offset = local - (at.leaf == 0 ? 0 : ends[at.leaf - 1]);
    return at;
  }

  Root& ownRoot() {
    if (!root_) {
      root_ = std::make_shared<Root>();
    } else if (root_.use_count() > 1) {
      root_ = std::make_shared<Root>(*root_);
    }
    return *root_;
  }

  static Branch& ownBranch(Root& root, std::size_t index) {
    std::shared_ptr<Branch>& b = root.branches[index];
    if (b.use_count() > 1) b = std::make_shared<Branch>(*b);
    return *b;
  }

  static Leaf& ownLeaf(Branch& branch, std::size_t index) {
    std::shared_ptr<Leaf>& l = branch.leaves[index];
    if (l.use_count() > 1) l = std::make_shared<Leaf>(*l);
    return *l;
  }

  // Splits a parent's overfull child into pieces of half the maximum.
  template <class Child, class Part, class Make>
  static void splitInto(std::vector<std::shared_ptr<Child>>& children, std::size_t index,
                        std::vector<Part>& parts, std::size_t max, Make make) {
    std::vector<std::shared_ptr<Child>> pieces;
    const std::size_t chunk = max / 2;
    for (std::size_t i = chunk; i < parts.size(); i += chunk) {
      const std::size_t n = std::min(chunk, parts.size() - i);
      pieces.push_back(make(std::make_move_iterator(parts.begin() + static_cast<std::ptrdiff_t>(i)),
                            std::make_move_iterator(parts.begin() + static_cast<std::ptrdiff_t>(i + n))));
    }
    parts.resize(chunk);
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(index + 1),
                    std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
  }

  static void splitLeaf(Branch& branch, std::size_t index) {
    splitInto(branch.leaves, index, branch.leaves[index]->items, kLeafMax, [](auto first, auto last) {
      auto leaf = std::make_shared<Leaf>();
      leaf->items.assign(first, last);
      return leaf;
    });
  }

  static void splitBranch(Root& root, std::size_t index) {
    splitInto(root.branches, index, root.branches[index]->leaves, kBranchMax, [](auto first, auto last) {
      auto branch = std::make_shared<Branch>();
      branch->leaves.assign(first, last);
      recount(*branch);
      return branch;
    });
    recount(*root.branches[index]);
  }

  // After an erase inside a branch: drop emptied leaves and join small
  // neighbours, so that repeated deletions never leave long runs of tiny leaves.
  static void tidyBranch(Branch& branch) {
    std::vector<std::shared_ptr<Leaf>> kept;
    kept.reserve(branch.leaves.size());
    for (std::shared_ptr<Leaf>& leaf : branch.leaves) {
      if (leaf->items.empty()) continue;
      if (!kept.empty() && kept.back()->items.size() + leaf->items.size() <= kLeafMax / 2) {
        if (kept.back().use_count() > 1) kept.back() = std::make_shared<Leaf>(*kept.back());
        auto& dst = kept.back()->items;
        dst.insert(dst.end(), leaf->items.begin(), leaf->items.end());
        continue;
      }
      kept.push_back(std::move(leaf));
    }
    branch.leaves = std::move(kept);
    recount(branch);
  }

  // The same one level up, over the branches an erase touched (and the one
  // after them, which a small last branch may join).
  static void tidyRoot(Root& root, std::size_t first, std::size_t last) {
    std::vector<std::shared_ptr<Branch>> kept;
    kept.reserve(root.branches.size());
    for (std::size_t k = 0; k < root.branches.size(); ++k) {
      std::shared_ptr<Branch>& branch = root.branches[k];
      if (branch->leaves.empty()) continue;
      if (k >= first && k <= last + 1 && !kept.empty() &&
          kept.back()->leaves.size() + branch->leaves.size() <= kBranchMax / 2) {
        if (kept.back().use_count() > 1) kept.back() = std::make_shared<Branch>(*kept.back());
        auto& dst = kept.back()->leaves;
        dst.insert(dst.end(), branch->leaves.begin(), branch->leaves.end());
        recount(*kept.back());
        continue;
      }
      kept.push_back(std::move(branch));
    }
    root.branches = std::move(kept);
    recount(root, 0);
  }

  static void recount(Branch& branch) {
    branch.ends.resize(branch.leaves.size());
    std::uint32_t total = 0;
    for (std::size_t k = 0; k < branch.leaves.size(); ++k) {
      total += static_cast<std::uint32_t>(branch.leaves[k]->items.size());
      branch.ends[k] = total;
    }
  }

  static void recount(Root& root, std::size_t from) {
    root.ends.resize(root.branches.size());
    std::size_t total = from == 0 ? 0 : root.ends[from - 1];
    for (std::size_t k = from; k < root.branches.size(); ++k) {
      total += root.branches[k]->size();
      root.ends[k] = total;
    }
  }

  std::shared_ptr<Root> root_;
};

}  // namespace brindlet
