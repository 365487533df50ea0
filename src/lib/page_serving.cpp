/*
 * Turns a request path into an asset's bytes and content type. serveAssetRequest normalises the
 * path, tries a short list of store keys with the start page last, decodes the first asset found
 * and has contentTypeFor type it. That looks for a known signature in the bytes before it falls
 * back on the suffix of the requested path, not of the key that was found.
 */
#include "page_serving.h"

#include <algorithm>
#include <array>

namespace brindlet {
namespace {

using namespace std::string_view_literals;

// The table writes its magics with the sv suffix because some contain NUL bytes: a view built from
// a plain literal would end at the first NUL, leaving "\0asm" empty and matching every file.
struct Signature {
  std::size_t offset;
  std::string_view magic;
  std::string_view type;
};

// Checked in order; the first match decides.
constexpr std::array<Signature, 19> signatures{{
    {0, "\0asm"sv, "application/wasm"},
    {0, "wOF2"sv, "font/woff2"},
    {0, "wOFF"sv, "font/woff"},
    {0, "OTTO"sv, "font/otf"},
    {0, "\0\1\0\0\0"sv, "font/ttf"},
    {0, "\x89PNG\r\n\x1a\n"sv, "image/png"},
    {0, "\xff\xd8\xff"sv, "image/jpeg"},
    {0, "GIF8"sv, "image/gif"},
    {8, "WEBP"sv, "image/webp"},
    {8, "WAVE"sv, "audio/x-wav"},
    {8, "AIFF"sv, "audio/aiff"},
    {0, "ID3"sv, "audio/mpeg"},
    {0, "OggS"sv, "audio/ogg"},
    {0, "fLaC"sv, "audio/x-flac"},
    {4, "ftypM4A"sv, "audio/m4a"},
    {4, "ftyp"sv, "video/mp4"},
    {0, "%PDF-"sv, "application/pdf"},
    {0, "PK\x03\x04"sv, "application/zip"},
    {0, "\x1f\x8b"sv, "application/gzip"},
}};

struct SuffixType {
  std::string_view suffix;
  std::string_view type;
};

constexpr std::array<SuffixType, 16> suffixTypes{{
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
    {"bin", "application/octet-stream"},
}};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie within the text, so a "%" cut off at the end, like one before non-hex
    // characters, is copied as it stands. "%20" gives 2 * 16 + 0 = 32, a space.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Table order matters where one magic begins another: "ftypM4A" stands before "ftyp", or M4A audio
// would be typed as video/mp4.
std::optional<std::string_view> sniffContentType(std::string_view bytes) {
  for (const Signature& s : signatures) {
    // The size test comes first because substr throws when the offset lies past the end of a short
    // file.
    if (bytes.size() >= s.offset + s.magic.size() && bytes.substr(s.offset, s.magic.size()) == s.magic)
      return s.type;
  }
  return std::nullopt;
}

std::string contentTypeFor(std::string_view path, std::string_view bytes) {
  if (!endsWith(path, ".svg")) {
    std::optional<std::string_view> sniffed = sniffContentType(bytes);
    if (sniffed && *sniffed != "text/plain") return std::string(*sniffed);
  }
  std::size_t dot = path.rfind('.');
  // A path without a dot is compared whole, so "settings" normally matches no suffix and ends as
  // text/html.
  std::string_view suffix = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const SuffixType& s : suffixTypes)
    if (s.suffix == suffix) return std::string(s.type);
  return "text/html";
}

std::optional<ServedAsset> serveAssetRequest(const AssetStore& store, std::string_view requestPath) {
  std::string_view raw = requestPath;
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  // Decoding happens once, after the trailing slash is cut and before the leading one is, so an
  // encoded slash at the end stays in the path.
  std::string path = percentDecode(raw);
  if (path.empty())
    path = "index.html";
  else if (path.front() == '/')
    path.erase(0, 1);
  // Runs after decoding so that "%5C" becomes a slash as well.
  std::replace(path.begin(), path.end(), '\\', '/');

  // For "help" these are "/help", "/help.html", "/help/index.html" and then the start page, which
  // answers any path that matches nothing else.
  const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                    "/index.html"};
  for (const std::string& key : candidates) {
    const AssetEntry* entry = store.find(key);
    if (!entry) continue;
    std::optional<std::string> bytes = decodeAsset(*entry);
    // An asset that is found but can't be decoded ends the request; later candidates are not
    // tried.
    if (!bytes) return std::nullopt;
    // The type has to be worked out before the bytes are moved into the result.
    std::string type = contentTypeFor(path, *bytes);
    return ServedAsset{key, std::move(*bytes), std::move(type)};
  }
  return std::nullopt;
}

}  // namespace brindlet
