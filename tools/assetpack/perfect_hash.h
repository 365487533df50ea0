// Builds the store's perfect hash: keys are spread over buckets of about five,
// and each bucket gets the displacement pair that puts all its keys into free
// slots, so a lookup costs one hash and one key comparison.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "asset_store.h"

namespace brindlet::assetpack {

struct PerfectHash {
  std::uint64_t hashKey = 0;
  std::vector<AssetDisplacement> displacements;
  // slotOf[i]: the slot of keys[i].
  std::vector<std::size_t> slotOf;
};

// Nothing only for duplicate keys.
std::optional<PerfectHash> buildPerfectHash(const std::vector<std::string>& keys);

}  // namespace brindlet::assetpack
