/*
 * Checks how a page request becomes a served asset: its escapes are decoded, it is matched to a
 * key in the asset store with fallbacks down to the start page, and it gets a content type. The
 * whole path runs against a fixture store first; then the choice of type and the decoding are
 * tried alone.
 */
#include "page_serving.h"

#include <gtest/gtest.h>

namespace brindlet {

// Declared outside the unnamed namespace, which would give it internal linkage and keep it from a
// definition elsewhere.
const AssetRecord& fixtureAssets();

namespace {

TEST(PageServing, RequestsResolveToOneAssetEach) {
  struct Case {
    const char* request;
    const char* key;
    const char* type;
  };
  // /docs finds the index.html of its folder and /about its .html file, while /alphatab falls back
  // to the start page. The type can differ from the asset found: /no/such/thing.js gets the bytes
  // of /index.html but, by its own suffix, text/javascript.
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/assets/index-test.js", "/assets/index-test.js", "text/javascript"},
      {"/assets/index-test.css", "/assets/index-test.css", "text/css"},
      {"/alphatab/alphaTab.core.mjs", "/alphatab/alphaTab.core.mjs", "text/javascript"},
      {"/fonts/licenses/anton%2Etxt", "/fonts/licenses/anton.txt", "text/plain"},
      {"/fonts/licenses/anton%2etxt", "/fonts/licenses/anton.txt", "text/plain"},
      {"/alphatab", "/index.html", "text/html"},
      {"/alphatab/", "/index.html", "text/html"},
      {"/about", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/no/such/thing.js", "/index.html", "text/javascript"},
      {"/alphatab/font/Bravura.woff2", "/alphatab/font/Bravura.woff2", "font/woff2"},
      {"/alphatab/font/Bravura.svg", "/alphatab/font/Bravura.svg", "image/svg+xml"},
      {"/core/brindlet-core.wasm", "/core/brindlet-core.wasm", "application/wasm"},
      {"/random.bin", "/random.bin", "application/octet-stream"},
      {"/empty.txt", "/empty.txt", "text/plain"},
      {"/assets\\index-test.js", "/assets/index-test.js", "text/javascript"},
  };
  AssetStore store(fixtureAssets());
  for (const Case& c : cases) {
    std::optional<ServedAsset> served = serveAssetRequest(store, c.request);
    ASSERT_TRUE(served) << c.request;
    EXPECT_EQ(served->key, c.key) << c.request;
    EXPECT_EQ(served->contentType, c.type) << c.request;
    EXPECT_EQ(served->bytes, *store.get(c.key)) << c.request;
  }
}

TEST(PageServing, ContentDecidesBeforeTheSuffix) {
  using namespace std::string_view_literals;
  struct Case {
    const char* path;
    std::string_view bytes;
    const char* type;
  };
  // The sv literals keep their full length past a NUL; read as a C string, the wasm bytes would be
  // empty. RIFF alone does not settle the type: followed by WAVE it is audio, followed by sfbk it
  // ends as text/html. Suffixes are matched by case, so a.MJS is text/html as well.
  const Case cases[] = {
      {"font.woff2", "wOF2\0\1"sv, "font/woff2"},
      {"font.woff", "wOFF\0\1"sv, "font/woff"},
      {"Bravura.otf", "OTTO\0\x0b"sv, "font/otf"},
      {"data.txt", "wOF2\0\1"sv, "font/woff2"},
      {"m.wasm", "\0asm\1\0\0\0"sv, "application/wasm"},
      {"pic.png", "\x89PNG\r\n\x1a\n...."sv, "image/png"},
      {"song.mp3", "ID3\x04\0"sv, "audio/mpeg"},
      {"song.wav", "RIFF\0\0\0\0WAVEfmt "sv, "audio/x-wav"},
      {"sonivox.sf2", "RIFF\0\0\0\0sfbkLIST"sv, "text/html"},
      {"x.svg", "wOF2"sv, "image/svg+xml"},
      {"x.json", "{}"sv, "application/json"},
      {"x.jsonld", "{}"sv, "application/ld+json"},
      {"a.less", ""sv, "text/css"},
      {"a.csv", "a,b"sv, "text/csv"},
      {"a.ico", "..."sv, "image/vnd.microsoft.icon"},
      {"a.rtf", "{\\rtf"sv, "application/rtf"},
      {"a.mp4", "...."sv, "video/mp4"},
      {"README.md", "# notes"sv, "text/html"},
      {"LICENSE", "text"sv, "text/html"},
      {"a.MJS", "x"sv, "text/html"},
  };
  for (const Case& c : cases) EXPECT_EQ(contentTypeFor(c.path, c.bytes), c.type) << c.path;
}

TEST(PageServing, PercentDecodingLeavesBrokenEscapesAlone) {
  EXPECT_EQ(percentDecode("/a%20b%2Fc"), "/a b/c");
  EXPECT_EQ(percentDecode("%"), "%");
  EXPECT_EQ(percentDecode("%4"), "%4");
  // A broken escape passes through unchanged and decoding goes on after it, so %41 still becomes
  // A.
  EXPECT_EQ(percentDecode("%zz%41"), "%zzA");
  EXPECT_EQ(percentDecode("%E2%80%94"), "\xE2\x80\x94");
}

}  // namespace
}  // namespace brindlet
