// The page's word on whether the open document has unsaved changes. Written by
// set_dirty and force_quit, read by the close guards; never persisted.
#pragma once

#include <atomic>

namespace brindlet {

struct Dirty {
  std::atomic<bool> value{false};

  bool get() const { return value.load(); }
  void set(bool v) { value.exchange(v); }
};

}  // namespace brindlet
