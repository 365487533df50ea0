// A list with value semantics whose copies share their elements. Copying is
// O(1); the first change after a copy copies only the spine (one pointer per
// leaf), the one leaf it touches (one pointer per element) and the element it
// changes. The undo history keeps whole-document copies, so one undo step
// costs memory in proportion to what the edit touched, not to the document.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace brindlet {

template <class T>
class PersistentList {
  struct Leaf {
    std::vector<std::shared_ptr<T>> items;
  };
  struct Spine {
    std::vector<std::shared_ptr<Leaf>> leaves;
    // ends[k]: the number of elements in leaves 0..k.
    std::vector<std::size_t> ends;
  };

 public:
  static constexpr std::size_t kLeafMax = 128;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    reference operator*() const { return *spine_->leaves[leaf_]->items[offset_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++offset_ == spine_->leaves[leaf_]->items.size()) {
        ++leaf_;
        offset_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.leaf_ == b.leaf_ && a.offset_ == b.offset_;
    }

   private:
    friend class PersistentList;
    const_iterator(const Spine* spine, std::size_t leaf, std::size_t offset)
        : spine_(spine), leaf_(leaf), offset_(offset) {}
    const Spine* spine_ = nullptr;
    std::size_t leaf_ = 0;
    std::size_t offset_ = 0;
  };

  PersistentList() = default;
  PersistentList(std::initializer_list<T> items) { assign(std::vector<T>(items)); }
  explicit PersistentList(std::vector<T> items) { assign(std::move(items)); }

  std::size_t size() const { return spine_ && !spine_->ends.empty() ? spine_->ends.back() : 0; }
  bool empty() const { return size() == 0; }

  const T& operator[](std::size_t i) const {
    const auto [leaf, offset] = locate(i);
    return *spine_->leaves[leaf]->items[offset];
  }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size() - 1]; }

  const_iterator begin() const { return const_iterator(spine_.get(), 0, 0); }
  const_iterator end() const { return const_iterator(spine_.get(), spine_ ? spine_->leaves.size() : 0, 0); }

  // A writable element: copied first when another list still shares it.
  T& mut(std::size_t i) {
    Spine& spine = ownSpine();
    const auto [leaf, offset] = locate(i);
    Leaf& l = ownLeaf(spine, leaf);
    std::shared_ptr<T>& item = l.items[offset];
    if (item.use_count() > 1) item = std::make_shared<T>(*item);
    return *item;
  }

  void set(std::size_t i, T value) {
    Spine& spine = ownSpine();
    const auto [leaf, offset] = locate(i);
    ownLeaf(spine, leaf).items[offset] = std::make_shared<T>(std::move(value));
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
    Spine& spine = ownSpine();
    if (spine.leaves.empty()) {
      spine.leaves.push_back(std::make_shared<Leaf>());
      spine.ends.push_back(0);
    }
    std::size_t leaf = 0;
    std::size_t offset = 0;
    if (at >= size()) {
      leaf = spine.leaves.size() - 1;
      offset = spine.leaves[leaf]->items.size();
    } else {
      std::tie(leaf, offset) = locate(at);
    }
    Leaf& l = ownLeaf(spine, leaf);
    std::vector<std::shared_ptr<T>> fresh;
    fresh.reserve(values.size());
    for (T& v : values) fresh.push_back(std::make_shared<T>(std::move(v)));
    l.items.insert(l.items.begin() + static_cast<std::ptrdiff_t>(offset),
                   std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    if (l.items.size() > kLeafMax) splitLeaf(spine, leaf);
    recount(spine, leaf);
  }

  void erase(std::size_t i) { erase(i, i + 1); }

  // Removes the elements [from, to).
  void erase(std::size_t from, std::size_t to) {
    to = std::min(to, size());
    if (from >= to) return;
    Spine& spine = ownSpine();
    std::size_t remaining = to - from;
    auto [leaf, offset] = locate(from);
    const std::size_t firstLeaf = leaf;
    while (remaining > 0) {
      Leaf& l = ownLeaf(spine, leaf);
      const std::size_t take = std::min(remaining, l.items.size() - offset);
      l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(offset),
                    l.items.begin() + static_cast<std::ptrdiff_t>(offset + take));
      remaining -= take;
      ++leaf;
      offset = 0;
    }
    // Drop emptied leaves and join small neighbours so that repeated
    // deletions never leave a long spine of tiny leaves.
    std::vector<std::shared_ptr<Leaf>> kept;
    kept.reserve(spine.leaves.size());
    for (std::size_t k = 0; k < spine.leaves.size(); ++k) {
      std::shared_ptr<Leaf>& current = spine.leaves[k];
      if (current->items.empty()) continue;
      if (k >= firstLeaf && k <= leaf && !kept.empty() &&
          kept.back()->items.size() + current->items.size() <= kLeafMax / 2) {
        if (kept.back().use_count() > 1) kept.back() = std::make_shared<Leaf>(*kept.back());
        auto& dst = kept.back()->items;
        dst.insert(dst.end(), current->items.begin(), current->items.end());
        continue;
      }
      kept.push_back(std::move(current));
    }
    spine.leaves = std::move(kept);
    recount(spine, 0);
    if (spine.leaves.empty()) spine_.reset();
  }

  void clear() { spine_.reset(); }

  void assign(std::vector<T> values) {
    spine_.reset();
    if (values.empty()) return;
    auto spine = std::make_shared<Spine>();
    const std::size_t chunk = kLeafMax / 2;
    for (std::size_t i = 0; i < values.size(); i += chunk) {
      auto leaf = std::make_shared<Leaf>();
      const std::size_t n = std::min(chunk, values.size() - i);
      leaf->items.reserve(n);
      for (std::size_t j = i; j < i + n; ++j)
        leaf->items.push_back(std::make_shared<T>(std::move(values[j])));
      spine->leaves.push_back(std::move(leaf));
    }
    spine_ = std::move(spine);
    recount(*spine_, 0);
  }

  std::vector<T> slice(std::size_t from, std::size_t to) const {
    std::vector<T> out;
    to = std::min(to, size());
    if (from >= to) return out;
    out.reserve(to - from);
    auto [leaf, offset] = locate(from);
    for (std::size_t i = from; i < to; ++i) {
      out.push_back(*spine_->leaves[leaf]->items[offset]);
      if (++offset == spine_->leaves[leaf]->items.size()) {
        ++leaf;
        offset = 0;
      }
    }
    return out;
  }
  std::vector<T> toVector() const { return slice(0, size()); }

  // The heap bytes this list holds that no other list shares with it, for
  // memory figures: spine, unshared leaves and unshared elements (shallow).
  std::size_t ownBytes() const {
    if (!spine_ || spine_.use_count() > 1) return 0;
    std::size_t bytes = sizeof(Spine) + spine_->leaves.capacity() * sizeof(std::shared_ptr<Leaf>) +
                        spine_->ends.capacity() * sizeof(std::size_t);
    for (const auto& leaf : spine_->leaves) {
      if (leaf.use_count() != 1) continue;
      bytes += sizeof(Leaf) + leaf->items.capacity() * sizeof(std::shared_ptr<T>);
      for (const auto& item : leaf->items) {
        if (item.use_count() == 1) bytes += sizeof(T) + 16;
      }
    }
    return bytes;
  }

  // Visits the blocks (spine, leaves, elements) this list reaches, for
  // measuring what a set of lists holds together: visit(block, bytes, element)
  // with the element for an element block and null otherwise. A visit that
  // answers false (a block counted before) skips what the block holds: shared
  // blocks are shared whole, so their parts were visited with them.
  template <class Visit>
  void visitBlocks(Visit&& visit) const {
    if (!spine_) return;
    const T* none = nullptr;
    if (!visit(static_cast<const void*>(spine_.get()),
               sizeof(Spine) + spine_->leaves.capacity() * sizeof(std::shared_ptr<Leaf>) +
                   spine_->ends.capacity() * sizeof(std::size_t),
               none))
      return;
    for (const auto& leaf : spine_->leaves) {
      if (!visit(static_cast<const void*>(leaf.get()),
                 sizeof(Leaf) + leaf->items.capacity() * sizeof(std::shared_ptr<T>), none))
        continue;
      // An element lives with its shared_ptr control block.
      for (const auto& item : leaf->items)
        visit(static_cast<const void*>(item.get()), sizeof(T) + 16, static_cast<const T*>(item.get()));
    }
  }

  friend bool operator==(const PersistentList& a, const PersistentList& b) {
    if (a.spine_ == b.spine_) return true;
    if (a.size() != b.size()) return false;
    return std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  std::pair<std::size_t, std::size_t> locate(std::size_t i) const {
    const auto& ends = spine_->ends;
    const std::size_t leaf =
        static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), i) - ends.begin());
    return {leaf, i - (leaf == 0 ? 0 : ends[leaf - 1])};
  }

  Spine& ownSpine() {
    if (!spine_) {
      spine_ = std::make_shared<Spine>();
    } else if (spine_.use_count() > 1) {
      spine_ = std::make_shared<Spine>(*spine_);
    }
    return *spine_;
  }

  static Leaf& ownLeaf(Spine& spine, std::size_t leaf) {
    std::shared_ptr<Leaf>& l = spine.leaves[leaf];
    if (l.use_count() > 1) l = std::make_shared<Leaf>(*l);
    return *l;
  }

  static void splitLeaf(Spine& spine, std::size_t leaf) {
    auto& items = spine.leaves[leaf]->items;
    std::vector<std::shared_ptr<Leaf>> parts;
    const std::size_t chunk = kLeafMax / 2;
    for (std::size_t i = chunk; i < items.size(); i += chunk) {
      auto part = std::make_shared<Leaf>();
      const std::size_t n = std::min(chunk, items.size() - i);
      part->items.assign(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(i)),
                         std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(i + n)));
      parts.push_back(std::move(part));
    }
    items.resize(chunk);
    spine.leaves.insert(spine.leaves.begin() + static_cast<std::ptrdiff_t>(leaf + 1),
                        std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
  }

  static void recount(Spine& spine, std::size_t from) {
    spine.ends.resize(spine.leaves.size());
    std::size_t total = from == 0 ? 0 : spine.ends[from - 1];
    for (std::size_t k = from; k < spine.leaves.size(); ++k) {
      total += spine.leaves[k]->items.size();
      spine.ends[k] = total;
    }
  }

  std::shared_ptr<Spine> spine_;
};

}  // namespace brindlet
