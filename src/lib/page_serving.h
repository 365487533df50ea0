// How a request of the web view is answered from the asset store: the path is
// resolved to one asset (every path of the page's origin finds one) and typed
// from its content first, then from its suffix.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "asset_store.h"

namespace brindlet {

// The path under the page's origin that carries host calls whose answer is raw
// bytes (a POST whose body is the call's JSON).
inline constexpr std::string_view hostCallPath = "/__host/call";

struct ServedAsset {
  std::string key;
  std::string bytes;
  std::string contentType;
};

// Nothing only when the asset's stream can't be decoded.
std::optional<ServedAsset> serveAssetRequest(const AssetStore& store, std::string_view requestPath);

// The content type for the decoded bytes of a requested path.
std::string contentTypeFor(std::string_view path, std::string_view bytes);

// A type recognised from the file's first bytes, or nothing.
std::optional<std::string_view> sniffContentType(std::string_view bytes);

std::string percentDecode(std::string_view text);

}  // namespace brindlet
