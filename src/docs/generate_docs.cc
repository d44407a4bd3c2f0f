// Writes runner.1 and the bash, zsh and fish completions into the folder given, at
// build time, so that none of them can drift from the option table.

#include <fstream>
#include <iostream>
#include <string>

#include "docs/completions.h"
#include "docs/man_page.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: generate_docs OUTPUT_DIR VERSION\n";
    return 2;
  }
  const std::string folder = argv[1];
  const std::pair<const char*, std::string> files[] = {
      {"runner.1", man_page(argv[2])},
      {"runner.bash", bash_completion()},
      {"_runner", zsh_completion()},
      {"runner.fish", fish_completion()},
  };
  for (const auto& [name, content] : files) {
    const std::string path = folder + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out << content;
    out.close();
    if (!out) {
      std::cerr << "generate_docs: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
