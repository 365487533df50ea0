// SHA-256 and Base64 for the store's script hashes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brindlet::assetpack {

std::array<std::uint8_t, 32> sha256(std::string_view bytes);
std::string base64(std::string_view bytes);
// "'sha256-<Base64 of the digest>'", the form a content security policy takes.
std::string scriptHash(std::string_view bytes);

}  // namespace brindlet::assetpack
