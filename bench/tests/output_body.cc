/*
 * Two blocks of 64-byte lines are built on the first call and kept for the life of the process, so
 * later calls only write them.
 */
#include "output_body.h"

#include <runner/test.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

std::size_t bytes_per_test() {
  const char* text = std::getenv("BENCH_TEST_OUTPUT_BYTES");
  return text == nullptr ? 10240 : std::strtoul(text, nullptr, 10);
}

// Lines of 64 bytes, so the output looks like a log rather than one long line.
std::string make_block(std::size_t size) {
  std::string line(63, 'x');
  line += '\n';
  std::string block;
  while (block.size() + line.size() <= size) block += line;
  // Fills the rest with the start of one more line: size 100 gives one full line and 36 x's.
  block.append(line, 0, size - block.size());
  return block;
}

}  // namespace

bool write_passing_output(int test) {
  static const std::size_t total = bytes_per_test();
  static const std::string cout_half = make_block(total / 2);
  static const std::string print_half = make_block(total - total / 2);
  std::cout << "test " << test << '\n' << cout_half;
  runner::print(print_half);
  return static_cast<bool>(std::cout);
}
