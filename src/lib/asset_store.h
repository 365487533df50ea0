// The page's files compiled into the executable: every file Brotli-compressed,
// found by a perfect hash with one hash and at most one key comparison, and
// decoded afresh on every request (nothing is cached).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace brindlet {

struct AssetDisplacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

struct AssetEntry {
  // The URL path, beginning with "/".
  std::string_view key;
  // The Brotli stream of the file's bytes.
  const unsigned char* data;
  std::size_t size;
  std::size_t decodedSize;
};

// The generated table; entries stand in the order of their hash slots.
struct AssetRecord {
  std::uint64_t hashKey;
  std::span<const AssetDisplacement> displacements;
  std::span<const AssetEntry> entries;
  // "'sha256-<Base64>'" of every decoded .js and .mjs file, ascending.
  std::span<const std::string_view> scriptHashes;
};

class AssetStore {
 public:
  explicit AssetStore(const AssetRecord& record) : record_(record) {}

  // The decoded bytes of the asset with this key, or nothing.
  std::optional<std::string> get(std::string_view key) const;
  // Every entry with its encoded data.
  std::span<const AssetEntry> entries() const { return record_.entries; }
  std::span<const std::string_view> scriptHashes() const { return record_.scriptHashes; }
  // Inline script and style hashes per page: none, since no page carries a
  // content security policy.
  std::span<const std::pair<std::string_view, std::string_view>> pageHashes() const { return {}; }

  // The entry of a key without decoding it, or null.
  const AssetEntry* find(std::string_view key) const;

 private:
  AssetRecord record_;
};

// Decodes one entry; nothing when its stream is damaged.
std::optional<std::string> decodeAsset(const AssetEntry& entry);

// Defined by the generated store linked into each executable.
const AssetRecord& embeddedAssets();

}  // namespace brindlet
