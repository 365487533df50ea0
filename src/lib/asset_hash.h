// The perfect hash of the asset store, shared by the generator and the
// lookup: one pass over the key yields the bucket and the two slot factors.
#pragma once

#include <cstdint>
#include <string_view>

namespace brindlet {

struct AssetHash {
  std::uint32_t bucket;
  std::uint32_t f1;
  std::uint32_t f2;
};

inline std::uint64_t assetMix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

inline AssetHash assetHash(std::uint64_t hashKey, std::string_view key) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ hashKey;
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  std::uint64_t a = assetMix(h);
  std::uint64_t b = assetMix(a ^ 0x9e3779b97f4a7c15ULL);
  return {static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)};
}

// The slot of a key given its bucket's displacement pair.
inline std::uint64_t assetSlot(const AssetHash& h, std::uint32_t d1, std::uint32_t d2, std::uint64_t slots) {
  return (static_cast<std::uint64_t>(h.f1) + static_cast<std::uint64_t>(d1) * h.f2 + d2) % slots;
}

}  // namespace brindlet
