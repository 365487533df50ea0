/*
 * Compares an AssetStore over fixtureAssets() with the files under BRINDLET_FIXTURE_ASSETS, read
 * from disk while the tests run, then checks the hashing helpers by themselves. A key is a file's
 * path below that folder with a slash in front, so the record and the folder must hold the same
 * files.
 */
#include "asset_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "fake_platform.h"
#include "perfect_hash.h"
#include "sha256.h"

namespace brindlet {

// Declared outside the unnamed namespace to keep external linkage; inside, it would name another
// function, local to these tests.
const AssetRecord& fixtureAssets();

namespace {

namespace fs = std::filesystem;

TEST(AssetStore, EveryFileDecodesByteIdenticalOnEveryLookup) {
  AssetStore store(fixtureAssets());
  std::set<std::string> keys;
  for (auto& e : fs::recursive_directory_iterator(BRINDLET_FIXTURE_ASSETS)) {
    if (!e.is_regular_file()) continue;
    std::string key = "/" + fs::relative(e.path(), BRINDLET_FIXTURE_ASSETS).generic_string();
    keys.insert(key);
    std::string expected = testing::readFileText(e.path());
    // The second round catches a lookup that alters or gives away the stored data on first use.
    for (int round = 0; round < 2; ++round) {
      std::optional<std::string> bytes = store.get(key);
      ASSERT_TRUE(bytes) << key;
      EXPECT_EQ(*bytes, expected) << key;
    }
  }
  // The loop shows that each file is stored; comparing the sets also shows that no key is stored
  // without a file.
  std::set<std::string> stored;
  for (const AssetEntry& e : store.entries()) stored.insert(std::string(e.key));
  EXPECT_EQ(stored, keys);
}

TEST(AssetStore, AbsentKeysFindNothing) {
  AssetStore store(fixtureAssets());
  for (const char* key :
       {"", "/", "index.html", "/index.htm", "/index.html/", "/INDEX.HTML", "/assets", "/nothing/here.js"})
    EXPECT_FALSE(store.get(key)) << key;
}

TEST(AssetStore, ScriptHashesCoverEveryScriptInAscendingOrder) {
  AssetStore store(fixtureAssets());
  std::vector<std::string> expected = {
      assetpack::scriptHash(
          testing::readFileText(std::string(BRINDLET_FIXTURE_ASSETS) + "/assets/index-test.js")),
      assetpack::scriptHash(
          testing::readFileText(std::string(BRINDLET_FIXTURE_ASSETS) + "/alphatab/alphaTab.core.mjs")),
  };
  // Only the expected list is sorted. The store's own list is taken as it comes, so the comparison
  // tests its order too.
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> got(store.scriptHashes().begin(), store.scriptHashes().end());
  EXPECT_EQ(got, expected);
  // The opening quote and "sha256-" take 8 characters, the base64 of a 32-byte digest 44 and the
  // closing quote 1.
  for (const std::string& h : got) EXPECT_EQ(h.size(), 53u);
  EXPECT_TRUE(store.pageHashes().empty());
}

TEST(AssetStore, ADamagedStreamDecodesToNothing) {
  static const unsigned char garbage[] = {0xff, 0xff, 0xff, 0xff};
  EXPECT_FALSE(decodeAsset(AssetEntry{"/x", garbage, sizeof garbage, 10}));
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(assetpack::scriptHash(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(assetpack::scriptHash("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // A million bytes fill exactly 15625 blocks of 64, so the padding needs a block of its own.
  std::string million(1000000, 'a');
  EXPECT_EQ(assetpack::scriptHash(million), "'sha256-zcduXJkU+5KBocfihNc+Z/GAmkiklyAOBG05zMcRLNA='");
  EXPECT_EQ(assetpack::base64("ab"), "YWI=");
  EXPECT_EQ(assetpack::base64("a"), "YQ==");
}

TEST(PerfectHash, PlacesEveryKeyInItsOwnSlot) {
  for (std::size_t n : {1u, 2u, 29u, 300u}) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < n; ++i) keys.push_back("/assets/file-" + std::to_string(i) + ".js");
    std::optional<assetpack::PerfectHash> hash = assetpack::buildPerfectHash(keys);
    ASSERT_TRUE(hash) << n;
    // This is n / 5 rounded up: 1 and 2 keys give 1, 29 give 6 and 300 give 60.
    EXPECT_EQ(hash->displacements.size(), (n + 4) / 5);
    std::set<std::size_t> slots(hash->slotOf.begin(), hash->slotOf.end());
    // With n different slots and the largest below n, the slots 0 to n - 1 are each used once.
    EXPECT_EQ(slots.size(), n);
    EXPECT_LT(*slots.rbegin(), n);
  }
  // Equal keys hash alike under any displacement, so no table can part them.
  EXPECT_FALSE(assetpack::buildPerfectHash({"/a", "/a"}));
}

}  // namespace
}  // namespace brindlet
