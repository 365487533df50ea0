/*
 * Searches for a hash that sends n distinct keys to n slots without a collision. buildPerfectHash
 * supplies one hash key after another, and tryKey spreads the keys over buckets and looks for a
 * displacement pair for each bucket. The first hash key under which all buckets can be placed
 * wins.
 */
#include "perfect_hash.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "asset_hash.h"

namespace brindlet::assetpack {
namespace {

constexpr std::size_t keysPerBucket = 5;

std::optional<PerfectHash> tryKey(const std::vector<std::string>& keys, std::uint64_t hashKey) {
  const std::size_t n = keys.size();
  // Rounds up, so 11 keys get 3 buckets.
  const std::size_t bucketCount = std::max<std::size_t>(1, (n + keysPerBucket - 1) / keysPerBucket);
  std::vector<AssetHash> hashes;
  std::vector<std::vector<std::size_t>> buckets(bucketCount);
  for (std::size_t i = 0; i < n; ++i) {
    hashes.push_back(assetHash(hashKey, keys[i]));
    buckets[hashes[i].bucket % bucketCount].push_back(i);
  }
  std::vector<std::size_t> order(bucketCount);
  std::iota(order.begin(), order.end(), 0);
  // Large buckets are the hardest to fit, so they go first while most slots are free. The stable
  // sort keeps equal sizes in index order, so the same keys give the same result.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  PerfectHash out{hashKey, std::vector<AssetDisplacement>(bucketCount, {0, 0}),
                  std::vector<std::size_t>(n, 0)};
  std::vector<bool> taken(n, false);
  for (std::size_t b : order) {
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        std::vector<std::size_t> slots;
        bool fits = true;
        for (std::size_t i : buckets[b]) {
          std::size_t s = static_cast<std::size_t>(assetSlot(hashes[i], d1, d2, n));
          // A slot may be held by an earlier bucket (taken) or by another key of this one (slots).
          // Slots are marked taken only once the whole bucket fits, so a failed pair leaves
          // nothing to undo.
          if (taken[s] || std::find(slots.begin(), slots.end(), s) != slots.end()) {
            fits = false;
            break;
          }
          slots.push_back(s);
        }
        if (!fits) continue;
        for (std::size_t j = 0; j < slots.size(); ++j) {
          taken[slots[j]] = true;
          out.slotOf[buckets[b][j]] = slots[j];
        }
        out.displacements[b] = {d1, d2};
        placed = true;
      }
    }
    // One bucket that fits nowhere ends the attempt; the caller starts over with another hash key.
    if (!placed) return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<PerfectHash> buildPerfectHash(const std::vector<std::string>& keys) {
  // Equal keys land in the same slot under every hash key, so searching would be pointless.
  if (std::set<std::string>(keys.begin(), keys.end()).size() != keys.size()) return std::nullopt;
  std::uint64_t hashKey = 0x5eed0b7a1dc0ffeeULL;
  for (int attempt = 0; attempt < 10000; ++attempt) {
    if (auto found = tryKey(keys, hashKey)) return found;
    hashKey = assetMix(hashKey + 1);
  }
  return std::nullopt;
}

}  // namespace brindlet::assetpack
