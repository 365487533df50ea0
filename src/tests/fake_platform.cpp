/*
 * Dispatches host commands for tests and keeps their answers in the order they arrive, and gives
 * tests a throwaway folder with small helpers for its files. Arguments given as JSON text pass
 * through parse and then the same call as ready-made ones, so both kinds end in the one answers
 * list.
 */
#include "fake_platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "commands.h"

namespace brindlet::testing {

bool FakeHost::call(std::string_view name, const Json& args) {
  // The callback holds this, so the host must outlive an answer still to come.
  return dispatch_command(ctx, name, args, [this](Answer a) { answers.push_back(std::move(a)); });
}

bool FakeHost::callJson(std::string_view name, std::string_view argsJson) {
  return call(name, parse(argsJson));
}

Json parse(std::string_view text) {
  Json out;
  std::string error;
  // ASSERT can't be used in a function that returns a value, so bad text fails the test but lets
  // it go on.
  EXPECT_TRUE(parseJson(text, out, &error)) << error << " in " << text;
  return out;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brindlet-host-XXXXXX").string();
  // mkdtemp writes the name it chose into pattern itself, which path_ then takes.
  char* made = ::mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Folders a test made read-only must be writable again to be removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ec);
  // The iterator enters a folder only on advancing, after the body has opened it up.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
    if (entry.is_directory(ec) && !entry.is_symlink(ec))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string readFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileText(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace brindlet::testing
