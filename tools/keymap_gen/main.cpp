// keymap_gen <KEYMAP.md> <output.cpp>: writes the program's key-map table from
// the key-map document, or names the first fault in the document and fails.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "keymap_parse.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: keymap_gen <KEYMAP.md> <output.cpp>\n";
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << input << ": cannot be read\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const keymap_gen::ParseOutcome parsed = keymap_gen::parseKeymap(text.str(), input);
  if (!parsed.ok) {
    std::cerr << parsed.error << "\n";
    return 1;
  }
  // Written beside the target and moved over it, so a failed run never
  // leaves half a table for the next build to compile.
  const std::string temporary = output + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << keymap_gen::tableSource(parsed.tables);
    if (!out.flush()) {
      std::cerr << temporary << ": cannot be written\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::cerr << output << ": cannot be written\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
