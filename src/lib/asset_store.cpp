/*
 * Turns a key into the bytes of an asset: the hash picks a displacement pair, the pair picks a
 * slot, and the entry there is decoded into a new string.
 */
#include "asset_store.h"

#include <brotli/decode.h>

#include "asset_hash.h"

namespace brindlet {

const AssetEntry* AssetStore::find(std::string_view key) const {
  // Both sizes serve as divisors of a remainder below, so neither may be zero.
  if (record_.entries.empty() || record_.displacements.empty()) return nullptr;
  AssetHash h = assetHash(record_.hashKey, key);
  const AssetDisplacement& d = record_.displacements[h.bucket % record_.displacements.size()];
  const AssetEntry& entry = record_.entries[assetSlot(h, d.d1, d.d2, record_.entries.size())];
  // An unknown key lands on some slot too; only this comparison tells it apart.
  return entry.key == key ? &entry : nullptr;
}

std::optional<std::string> AssetStore::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (!entry) return std::nullopt;
  return decodeAsset(*entry);
}

std::optional<std::string> decodeAsset(const AssetEntry& entry) {
  std::string out(entry.decodedSize, '\0');
  std::size_t size = out.size();
  BrotliDecoderResult result =
      BrotliDecoderDecompress(entry.size, entry.data, &size, reinterpret_cast<std::uint8_t*>(out.data()));
  // A stream that decodes to fewer bytes than recorded is refused as well.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != entry.decodedSize) return std::nullopt;
  return out;
}

}  // namespace brindlet
