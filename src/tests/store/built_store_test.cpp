// The store linked into the program holds every file of the built page and
// decodes each byte-identical to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "asset_store.h"
#include "page_serving.h"

namespace brindlet {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings untranslated, which a byte comparison needs. A file that can't be
// opened reads as an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(BuiltStore, EveryFileOfThePageDecodesByteIdentical) {
  AssetStore store(embeddedAssets());
  std::set<std::string> keys;
  for (auto& e : fs::recursive_directory_iterator(BRINDLET_STORE_FOLDER)) {
    if (!e.is_regular_file()) continue;
    // Store keys are absolute, with forward slashes on every platform: alphatab/font/Bravura.otf
    // below the folder becomes /alphatab/font/Bravura.otf.
    std::string key = "/" + fs::relative(e.path(), BRINDLET_STORE_FOLDER).generic_string();
    keys.insert(key);
    std::optional<std::string> bytes = store.get(key);
    ASSERT_TRUE(bytes) << key;
    // Comparing inside EXPECT_TRUE makes a failure print the key instead of two whole binary
    // files.
    EXPECT_TRUE(*bytes == readFile(e.path())) << key;
  }
  // The loop shows that each file on disk is in the store; equal counts then show that the store
  // has no entries beyond them.
  EXPECT_EQ(keys.size(), store.entries().size());
}

TEST(BuiltStore, TheStartPageAndTheLibraryAreServedWithTheirTypes) {
  AssetStore store(embeddedAssets());
  struct Case {
    const char* request;
    const char* type;
  };
  // The last case, /alphatab, names a folder and not a file, and is answered with HTML like the
  // start page.
  const Case cases[] = {
      {"/", "text/html"},
      {"/alphatab/alphaTab.mjs", "text/javascript"},
      {"/alphatab/alphaTab.core.mjs", "text/javascript"},
      {"/alphatab/alphaTab.worker.mjs", "text/javascript"},
      {"/alphatab/alphaTab.worklet.mjs", "text/javascript"},
      {"/alphatab/font/Bravura.woff2", "font/woff2"},
      {"/alphatab/font/Bravura.woff", "font/woff"},
      {"/alphatab/font/Bravura.otf", "font/otf"},
      {"/core/brindlet-core.mjs", "text/javascript"},
      {"/core/brindlet-core.wasm", "application/wasm"},
      {"/alphatab", "text/html"},
  };
  for (const Case& c : cases) {
    std::optional<ServedAsset> served = serveAssetRequest(store, c.request);
    ASSERT_TRUE(served) << c.request;
    EXPECT_EQ(served->contentType, c.type) << c.request;
  }
  // The cases above look only at the type; this one follows the content through the serving path
  // too.
  EXPECT_EQ(serveAssetRequest(store, "/alphatab/soundfont/sonivox.sf2")->bytes,
            readFile(fs::path(BRINDLET_STORE_FOLDER) / "alphatab/soundfont/sonivox.sf2"));
}

}  // namespace
}  // namespace brindlet
